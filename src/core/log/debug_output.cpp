/*
 * Carries plain debug lines and diagnostic entries to standard output or Qt's message log, unless
 * a test has set a sink to receive them. Both routes first ask whether somebody listens, then
 * redact the text, then copy the sink under the mutex and call it once the lock is gone. The sinks
 * and the two atomics are process-wide state shared by the static functions.
 */
#include "core/log/debug_output.h"

#include "core/net/http_redaction.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#endif

namespace corvane {

namespace {

// The threshold is warning, so debug output of this category is off until logging rules turn it
// on.
Q_LOGGING_CATEGORY(diagnosticCategory, "corvane.diagnostic", QtWarningMsg)

struct Sinks {
    QMutex mutex;
    std::function<void(const QString &)> print;
    std::function<void(const DiagnosticEntry &)> diagnostic;
};

Sinks &sinks() {
    static Sinks s;
    return s;
}

bool stdoutAttached() {
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
#else
    return fcntl(1, F_GETFD) != -1;
#endif
}

// -1: what the process has; 0 or 1: set by a test.
std::atomic<int> attachedOverride{-1};
// Mirrors whether a print sink is set, so consoleListens() can answer without taking the mutex.
std::atomic<bool> anyPrintSink{false};

} // namespace

bool DebugOutput::consoleListens() {
    if (anyPrintSink.load())
        return true;
    const int forced = attachedOverride.load();
    if (forced >= 0)
        return forced == 1;
    // Asked once per process: a standard output attached or closed later does not change the
    // answer.
    static const bool attached = stdoutAttached();
    return attached;
}

bool DebugOutput::diagnosticsListen() {
    {
        QMutexLocker lock(&sinks().mutex);
        if (sinks().diagnostic)
            return true;
    }
    return diagnosticCategory().isDebugEnabled();
}

void DebugOutput::setConsoleAttachedForTests(std::optional<bool> attached) {
    attachedOverride.store(attached ? int(*attached) : -1);
}

void DebugOutput::print(const QString &line) {
    if (!consoleListens())
        return;
    const QString shown = HttpRedaction::redactText(line);
    std::function<void(const QString &)> sink;
    {
        QMutexLocker lock(&sinks().mutex);
        // The sink is copied so that it runs unlocked; one that printed again or replaced itself
        // would otherwise deadlock on this non-recursive mutex.
        sink = sinks().print;
    }
    if (sink) {
        sink(shown);
        return;
    }
    const QByteArray bytes = shown.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void DebugOutput::diagnostic(const QString &message, const QString &name, int severity, const QString &failure) {
    if (!diagnosticsListen())
        return; // nobody would see it: no redaction either
    const DiagnosticEntry entry{HttpRedaction::redactText(message), name, severity, HttpRedaction::redactText(failure)};
    std::function<void(const DiagnosticEntry &)> sink;
    {
        QMutexLocker lock(&sinks().mutex);
        sink = sinks().diagnostic;
    }
    if (sink) {
        sink(entry);
        return;
    }
    qCDebug(diagnosticCategory).noquote()
        << "[" << entry.name << "]" << entry.severity << entry.message
        << (entry.failure.isEmpty() ? QString() : QStringLiteral("| ") + entry.failure);
}

void DebugOutput::setPrintSinkForTests(std::function<void(const QString &)> sink) {
    QMutexLocker lock(&sinks().mutex);
    // Read before the move below, which may leave the parameter empty.
    anyPrintSink.store(bool(sink));
    sinks().print = std::move(sink);
}

void DebugOutput::setDiagnosticSinkForTests(std::function<void(const DiagnosticEntry &)> sink) {
    QMutexLocker lock(&sinks().mutex);
    sinks().diagnostic = std::move(sink);
}

} // namespace corvane
