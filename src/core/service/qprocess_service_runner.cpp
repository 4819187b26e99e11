#include "core/service/qprocess_service_runner.h"

#include "core/service/tool_output_decoder.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <qcoro/qcorosignal.h>

namespace corvane {

namespace detail {

// Tells when a process is over: it finished, or it could not be started at all.
class ProcessEndWatch : public QObject {
    Q_OBJECT
public:
    explicit ProcessEndWatch(QProcess *process)
        : QObject(process) {
        connect(process, &QProcess::finished, this, &ProcessEndWatch::end);
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                m_failedToStart = true;
                end();
            }
        });
    }
    bool isOver() const { return m_over; }
    bool failedToStart() const { return m_failedToStart; }

signals:
    void over();

private:
    void end() {
        if (m_over)
            return;
        m_over = true;
        emit over();
    }
    bool m_over = false;
    bool m_failedToStart = false;
};

} // namespace detail

namespace {

QString startFailureText(const QString &program) {
    return QStringLiteral("El programa %1 no está disponible en este sistema o no se pudo iniciar.").arg(program);
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QCoro::Task<ServiceCommandResult> QProcessServiceRunner::run(const QString &program, const QStringList &arguments) {
    ServiceCommandResult result;
    // The process is deleted on a later turn of the event loop: this coroutine resumes inside
    // the process's own signal and must not destroy it there.
    std::unique_ptr<QProcess, DeleteLater> process(new QProcess);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    QPointer<detail::ProcessEndWatch> watch = new detail::ProcessEndWatch(process.get());

    // No time limit: an elevated change waits for the user's answer to the administrator prompt.
    process->start(QIODevice::ReadOnly);
    if (!watch->isOver())
        co_await qCoro(watch.data(), &detail::ProcessEndWatch::over);

    if (watch->failedToStart()) {
        result.stdErr = startFailureText(program);
        co_return result;
    }
    result.started = true;
    result.stdOut = decodeToolOutput(process->readAllStandardOutput());
    result.stdErr = decodeToolOutput(process->readAllStandardError());
    if (process->exitStatus() == QProcess::CrashExit) {
        result.exitCode = -1;
        if (result.stdErr.trimmed().isEmpty())
            result.stdErr = QStringLiteral("El programa %1 terminó de forma inesperada.").arg(program);
    } else {
        result.exitCode = process->exitCode();
    }
    result.ok = process->exitStatus() == QProcess::NormalExit && result.exitCode == 0;
    co_return result;
}

} // namespace corvane

#include "qprocess_service_runner.moc"
