#include "erp/velnor_console.h"

#include "core/net/http_redaction.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdio>
#include <mutex>

namespace corvane {

namespace {

Q_LOGGING_CATEGORY(lcVelnor, "corvane.erp.velnor", QtWarningMsg)

std::mutex g_mutex;
VelnorConsole::Sink g_sink;

bool toSink(const QString &line) {
    VelnorConsole::Sink sink;
    {
        std::lock_guard lock(g_mutex);
        sink = g_sink;
    }
    if (!sink)
        return false;
    sink(line);
    return true;
}

} // namespace

QString VelnorConsole::redact(const QString &text) {
    static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]*)"));
    QString out = HttpRedaction::redactText(text);
    out.replace(jwt, HttpRedaction::mask);
    return out;
}

void VelnorConsole::print(const QString &line) {
    const QString shown = redact(line);
    if (toSink(shown))
        return;
    const QByteArray bytes = shown.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void VelnorConsole::diagnostic(const QString &name, int level, const QString &message, const QString &failure) {
    QString text = QStringLiteral("[%1] %2").arg(name, redact(message));
    if (!failure.isEmpty())
        text += QStringLiteral(" | ") + redact(failure);
    if (toSink(text))
        return;
    if (level >= 1000)
        qCWarning(lcVelnor).noquote() << text;
    else
        qCDebug(lcVelnor).noquote() << text;
}

void VelnorConsole::setSinkForTests(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

} // namespace corvane
