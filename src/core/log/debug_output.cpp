#include "core/log/debug_output.h"

#include "core/net/http_redaction.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace corvane {

namespace {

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

} // namespace

void DebugOutput::print(const QString &line) {
    const QString shown = HttpRedaction::redactText(line);
    std::function<void(const QString &)> sink;
    {
        QMutexLocker lock(&sinks().mutex);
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
    sinks().print = std::move(sink);
}

void DebugOutput::setDiagnosticSinkForTests(std::function<void(const DiagnosticEntry &)> sink) {
    QMutexLocker lock(&sinks().mutex);
    sinks().diagnostic = std::move(sink);
}

} // namespace corvane
