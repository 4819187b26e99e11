#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// A developer's diagnostic entry: message, name, severity (1000 for unexpected errors) and the
// text of the attached failure.
struct DiagnosticEntry {
    QString message;
    QString name;
    int severity = 0;
    QString failure;
};

// The cloud clients' output besides the application log: plain debug lines on the console and
// diagnostic entries for an attached debugger. Neither reaches the log files or the screens.
// Both are passed through HttpRedaction first, so a token or password never gets printed.
class DebugOutput {
public:
    // One plain line on the standard output.
    static void print(const QString &line);
    // One diagnostic entry (Qt debug message category "corvane.diagnostic").
    static void diagnostic(const QString &message, const QString &name, int severity, const QString &failure = {});

    // True when a printed line would be seen: a sink is set, or the program has a standard
    // output (a windowed program started without a console has none). Callers skip building
    // large texts when it is false; print() itself then does no work (no redaction).
    static bool consoleListens();
    // True when a diagnostic entry would be seen (a sink, or the category's debug output on).
    static bool diagnosticsListen();
    // Benchmarks and tests: pretend the standard output is (or is not) there; none restores
    // what the process really has.
    static void setConsoleAttachedForTests(std::optional<bool> attached);

    // Tests: receive every printed line / diagnostic entry (after redaction) instead of the
    // console. An empty function restores the console.
    static void setPrintSinkForTests(std::function<void(const QString &)> sink);
    static void setDiagnosticSinkForTests(std::function<void(const DiagnosticEntry &)> sink);
};

} // namespace corvane
