/*
 * Redacts the ERP client's debug lines and sends them either to a test sink or to DebugOutput. The
 * sink is the one shared state, guarded by a mutex; when set, it receives the output whether or
 * not a console or debugger listens.
 */
#include "erp/velnor_console.h"

#include "core/log/debug_output.h"
#include "core/net/http_redaction.h"

#include <QRegularExpression>

#include <mutex>

namespace corvane {

namespace {

std::mutex g_mutex;
VelnorConsole::Sink g_sink;

// Returns a copy, so the sink runs after the lock is released and may itself print without a
// deadlock.
VelnorConsole::Sink currentSink() {
    std::lock_guard lock(g_mutex);
    return g_sink;
}

} // namespace

QString VelnorConsole::redact(const QString &text) {
    static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]*)"));
    QString out = HttpRedaction::redactText(text);
    // Second pass, for tokens standing free in the text: three dotted parts, the last possibly
    // empty.
    out.replace(jwt, HttpRedaction::mask);
    return out;
}

void VelnorConsole::print(const QString &line) {
    if (const Sink sink = currentSink()) {
        sink(redact(line));
        return;
    }
    // Asked first to save the redaction work when nobody listens.
    if (DebugOutput::consoleListens())
        DebugOutput::print(redact(line));
}

void VelnorConsole::diagnostic(const QString &name, int level, const QString &message, const QString &failure) {
    if (const Sink sink = currentSink()) {
        QString text = QStringLiteral("[%1] %2").arg(name, redact(message));
        if (!failure.isEmpty())
            text += QStringLiteral(" | ") + redact(failure);
        sink(text);
        return;
    }
    if (DebugOutput::diagnosticsListen())
        DebugOutput::diagnostic(redact(message), name, level, redact(failure));
}

bool VelnorConsole::diagnosticsWanted() {
    if (currentSink())
        return true;
    return DebugOutput::diagnosticsListen();
}

void VelnorConsole::setSinkForTests(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

} // namespace corvane
