#pragma once

#include <QString>

#include <functional>

namespace corvane {

// The ERP client's debug output: plain lines on the standard output and diagnostic entries
// for an attached debugger, through the program's DebugOutput. Neither reaches the log files or
// the screens. Every line is redacted first (bearer tokens, JWTs, members and pairs named like
// a secret become "***").
class VelnorConsole {
public:
    using Sink = std::function<void(const QString &line)>;

    static void print(const QString &line);
    // A diagnostic entry: name, severity (1000 for failures), message and the failure's text.
    static void diagnostic(const QString &name, int level, const QString &message, const QString &failure = {});

    // False when no diagnostic would be seen (lets callers skip building large texts).
    static bool diagnosticsWanted();

    // The text as it would be printed.
    static QString redact(const QString &text);

    // Tests: every printed line and diagnostic (as "[name] message | failure") of the ERP client
    // goes to the sink instead; an empty sink restores DebugOutput.
    static void setSinkForTests(Sink sink);
};

} // namespace corvane
