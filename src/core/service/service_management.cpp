/*
 * Drives sc.exe to query, create, start, stop and delete Windows services, and turns its exit code
 * and printed text into results with Spanish messages. Each launch goes through run, which chooses
 * a direct or an elevated command and hands it to the runner. Install and uninstall query first,
 * make the change and query again; start and stop make the change and then read the state back.
 * The coroutines take their strings by reference, so a caller must keep those strings and this
 * object alive until the task has ended.
 */
#include "core/service/service_management.h"

#include "core/log/app_logger.h"
#include "core/service/qprocess_service_runner.h"

#include <QRegularExpression>

#include <exception>

namespace corvane {

namespace {

const QString &title() {
    static const QString t = QString::fromUtf8(ServiceManagement::logTitle);
    return t;
}

void error(const QString &message) {
    logError(message, title(), title());
}

// The error output, or the output when the error output is empty.
QString failureText(const ServiceCommandResult &r) {
    // Trimming comes before the test, so an error output of nothing but line ends counts as empty
    // and the normal output is used.
    const QString err = r.stdErr.trimmed();
    return err.isEmpty() ? r.stdOut.trimmed() : err;
}

QString queryVerb() {
    return QStringLiteral("query");
}

QString exceptionText(const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
}

// A missing state matches nothing, so a query that failed can't pass for a state that was reached.
bool isOneOf(const std::optional<QString> &state, std::initializer_list<const char *> states) {
    if (!state)
        return false;
    for (const char *s : states) {
        if (*state == QLatin1String(s))
            return true;
    }
    return false;
}

} // namespace

ServiceManagement::ServiceManagement(std::shared_ptr<ServiceProcessRunner> runner)
    : m_runner(runner ? std::move(runner) : std::make_shared<QProcessServiceRunner>()) {}

// Joins the arguments with spaces into one text, so {"stop", "it's"} gives 'stop it''s'. The
// single quotes surround the whole text, not each argument; an argument with blanks inside must
// therefore bring its own double quotes, as createArguments does for the path and the display
// name.
QString ServiceManagement::quoteForPowerShell(const QStringList &arguments) {
    static const QList<QChar> quotes = {QChar(u'\''), QChar(0x2018), QChar(0x2019), QChar(0x201A), QChar(0x201B)};
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments) {
        QString doubled;
        doubled.reserve(argument.size());
        for (const QChar c : argument) {
            doubled.append(c);
            if (quotes.contains(c))
                doubled.append(c);
        }
        quoted.append(doubled);
    }
    return QLatin1Char('\'') + quoted.join(QLatin1Char(' ')) + QLatin1Char('\'');
}

// PowerShell reads what follows -Command as one command: Start-Process sc.exe -ArgumentList '...'
// -Verb RunAs -WindowStyle Hidden -Wait. The -Wait matters to the callers: they query the service
// right afterwards, and without it that query could run before sc.exe had finished its change.
QStringList ServiceManagement::elevatedArguments(const QStringList &arguments) {
    return {QStringLiteral("-NoProfile"),   QStringLiteral("-Command"),      QStringLiteral("Start-Process"),
            QString::fromUtf8(toolProgram), QStringLiteral("-ArgumentList"), quoteForPowerShell(arguments),
            QStringLiteral("-Verb"),        QStringLiteral("RunAs"),         QStringLiteral("-WindowStyle"),
            QStringLiteral("Hidden"),       QStringLiteral("-Wait")};
}

QStringList ServiceManagement::createArguments(const QString &name, const QString &executablePath, bool autoStart,
                                               const QString &displayName) {
    // These pieces are meant to be joined with spaces by quoteForPowerShell. Name "Sync", path
    // C:\S\a.exe, automatic start and display name "Demo" become: create Sync binPath=
    // "C:\S\a.exe" start= auto displayName= "DEMO". sc.exe wants the blank between an option's
    // equals sign and its value.
    QStringList args{QStringLiteral("create"), name, QStringLiteral("binPath= "),
                     QLatin1Char('"') + executablePath + QLatin1Char('"')};
    // Without this option sc.exe creates the service with its default, a start on demand.
    if (autoStart)
        args.append(QStringLiteral("start= auto"));
    args.append(QStringLiteral("displayName="));
    args.append(QLatin1Char('"') + displayName.toUpper() + QLatin1Char('"'));
    return args;
}

QCoro::Task<ServiceCommandResult> ServiceManagement::run(const QStringList &arguments, bool asAdmin) {
    const QString program = QString::fromUtf8(asAdmin ? elevationProgram : toolProgram);
    const QStringList programArguments = asAdmin ? elevatedArguments(arguments) : arguments;
    ServiceCommandResult result;
    QString failure;
    try {
        result = co_await m_runner->run(program, programArguments);
        // Only a tool that did not start is a failure here. One that ran and ended with another
        // exit code than 0 is returned as it is, unlogged, for the caller to judge.
        if (!result.started)
            failure = result.stdErr;
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    if (!result.started || !failure.isEmpty()) {
        // The entry names sc.exe and its own arguments even for an elevated run, where the program
        // launched was PowerShell.
        error(QStringLiteral("Error ejecutando %1 %2: %3")
                  .arg(QString::fromUtf8(toolProgram), arguments.join(QLatin1Char(' ')), failure));
        // The fields go in declaration order: ok, stdErr, stdOut, exitCode, started. The reason
        // sits in stdErr, where failureText looks first.
        co_return ServiceCommandResult{false, failure, QString(), -1, false};
    }
    co_return result;
}

QCoro::Task<bool> ServiceManagement::serviceIsInstalled(const QString &name) {
    try {
        const QStringList args{queryVerb(), name};
        const ServiceCommandResult r = co_await run(args);
        // 1060 is the Windows error for a service that does not exist, an expected answer that
        // needs no log entry. Other failures are logged but also give false, so false means "not
        // confirmed as installed" rather than "certainly absent".
        if (!r.ok && !(r.stdOut + r.stdErr).toUpper().contains(QLatin1String("1060")))
            error(QStringLiteral("Error verificando servicio %1: %2").arg(name, r.stdErr));
        co_return r.ok;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> ServiceManagement::getStatus(const QString &name) {
    const QStringList args{queryVerb(), name};
    const ServiceCommandResult r = co_await run(args);
    if (!r.ok)
        co_return std::nullopt;
    co_return parseStateFromScQuery(r.stdOut + QLatin1Char('\n') + r.stdErr);
}

// Tries three readings in turn: the error for a missing service, the labelled state line, and last
// a bare state word anywhere in the text.
std::optional<QString> ServiceManagement::parseStateFromScQuery(const QString &output) {
    const QString upper = output.toUpper();
    if (upper.contains(QLatin1String("FAILED")) && upper.contains(QLatin1String("1060")))
        return QStringLiteral("NOT_FOUND");

    // From "STATE : 4 RUNNING" this captures RUNNING; the number is skipped. Only blanks and tabs
    // may stand between the parts, which keeps the match on one line, and \p{L} lets accented
    // letters into the word.
    static const QRegularExpression stateLine(QStringLiteral("(?:STATE|ESTADO)[ \\t]*:[ \\t]*\\d+[ \\t]+([\\p{L}_]+)"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = stateLine.match(output);
    if (!match.hasMatch()) {
        if (upper.contains(QLatin1String("RUNNING")))
            return QStringLiteral("RUNNING");
        if (upper.contains(QLatin1String("STOPPED")))
            return QStringLiteral("STOPPED");
        return std::nullopt;
    }

    const QString word = match.captured(1).toUpper().trimmed();
    // Maps the Spanish words, with or without their accents, to the English names that changeState
    // compares with: DETENIDO gives STOPPED, and both INICIÁNDOSE and INICIANDOSE give
    // START_PENDING.
    static const QList<std::pair<QString, QStringList>> states = {
        {QStringLiteral("RUNNING"),
         {QStringLiteral("RUNNING"), QStringLiteral("EN_EJECUCIÓN"), QStringLiteral("EN_EJECUCION")}},
        {QStringLiteral("STOPPED"), {QStringLiteral("STOPPED"), QStringLiteral("DETENIDO")}},
        {QStringLiteral("STOP_PENDING"),
         {QStringLiteral("STOP_PENDING"), QStringLiteral("DETENIÉNDOSE"), QStringLiteral("DETENIENDOSE")}},
        {QStringLiteral("START_PENDING"),
         {QStringLiteral("START_PENDING"), QStringLiteral("INICIÁNDOSE"), QStringLiteral("INICIANDOSE")}},
    };
    for (const auto &[state, words] : states) {
        if (words.contains(word))
            return state;
    }
    // A word outside the table, such as PAUSED, is passed on upper-cased; changeState then treats
    // it as not reached and shows it to the user.
    return word;
}

QCoro::Task<ServiceOperationResult> ServiceManagement::installService(const QString &name,
                                                                      const QString &executablePath, bool autoStart,
                                                                      const QString &displayName) {
    try {
        // A service that is already there counts as success and is left untouched: its path, start
        // mode and display name are not compared with the ones asked for.
        const bool installed = co_await serviceIsInstalled(name);
        if (installed)
            co_return ServiceOperationResult{QStringLiteral("El servicio ya está instalado."), true};

        const QStringList args = createArguments(name, executablePath, autoStart, displayName);
        const ServiceCommandResult r = co_await run(args, true);
        QString text;
        if (r.ok) {
            // PowerShell reports only that the elevated tool ran; the service itself must now exist.
            const bool nowInstalled = co_await serviceIsInstalled(name);
            if (nowInstalled)
                co_return ServiceOperationResult{QStringLiteral("Servicio creado."), true};
            text = QStringLiteral("El servicio no quedó instalado.");
        } else {
            text = failureText(r);
        }
        error(QStringLiteral("Fallo al crear servicio %1: %2").arg(name, text));
        // The text can be empty when the tool failed without printing anything, so the user gets a
        // general message instead.
        co_return ServiceOperationResult{text.isEmpty() ? QStringLiteral("Fallo al crear servicio.") : text, false};
    } catch (const std::exception &e) {
        error(QStringLiteral("Error creando servicio %1: %2").arg(name, exceptionText(e)));
        co_return ServiceOperationResult{QStringLiteral("Error creando servicio: ") + exceptionText(e), false};
    }
}

// Shared by startService and stopService. Any verb other than "start" is judged as a stop, both in
// the state expected and in the messages.
QCoro::Task<ServiceOperationResult> ServiceManagement::changeState(const QString &name, const QString &verb) {
    const bool starting = verb == QLatin1String("start");
    const QStringList args{verb, name};
    const ServiceCommandResult r = co_await run(args, true);
    if (!r.ok) {
        const QString text = failureText(r);
        if (!text.isEmpty())
            co_return ServiceOperationResult{text, false};
        co_return ServiceOperationResult{starting ? QStringLiteral("No se pudo iniciar el servicio.")
                                                  : QStringLiteral("No se pudo detener el servicio."),
                                         false};
    }
    // An elevated run reports PowerShell's exit code, not that of sc.exe, so success is decided by
    // the state the service is in now.
    const std::optional<QString> state = co_await getStatus(name);
    // The pending states count as reached because a service may still be starting or stopping when
    // the query runs. A true result therefore does not promise that the change is complete.
    const bool reached =
        starting ? isOneOf(state, {"RUNNING", "START_PENDING"}) : isOneOf(state, {"STOPPED", "STOP_PENDING"});
    if (reached)
        co_return ServiceOperationResult{QString(), true};
    const QString shown = state ? *state : QStringLiteral("desconocido");
    co_return ServiceOperationResult{starting ? QStringLiteral("El servicio no se inició (estado: %1).").arg(shown)
                                              : QStringLiteral("El servicio no se detuvo (estado: %1).").arg(shown),
                                     false};
}

QCoro::Task<ServiceOperationResult> ServiceManagement::startService(const QString &name) {
    const QString verb = QStringLiteral("start");
    ServiceOperationResult result = co_await changeState(name, verb);
    co_return result;
}

QCoro::Task<ServiceOperationResult> ServiceManagement::stopService(const QString &name) {
    const QString verb = QStringLiteral("stop");
    ServiceOperationResult result = co_await changeState(name, verb);
    co_return result;
}

QCoro::Task<ServiceOperationResult> ServiceManagement::uninstallService(const QString &name) {
    try {
        const bool installed = co_await serviceIsInstalled(name);
        // Removing a service that is not found is a success, so a repeated call does no harm.
        if (!installed)
            co_return ServiceOperationResult{QStringLiteral("El servicio no está instalado."), true};

        const QStringList args{QStringLiteral("delete"), name};
        const ServiceCommandResult r = co_await run(args, true);
        if (!r.ok)
            co_return ServiceOperationResult{failureText(r), false};
        // Windows only marks a service for deletion while it runs or has open handles, and it
        // still answers queries until then. Such a service is reported as still installed.
        const bool stillInstalled = co_await serviceIsInstalled(name);
        if (stillInstalled) {
            const QString text = QStringLiteral("El servicio sigue instalado.");
            error(QStringLiteral("Fallo al eliminar servicio %1: %2").arg(name, text));
            co_return ServiceOperationResult{text, false};
        }
        co_return ServiceOperationResult{QStringLiteral("Servicio eliminado."), true};
    } catch (const std::exception &e) {
        error(QStringLiteral("Error eliminando servicio %1: %2").arg(name, exceptionText(e)));
        co_return ServiceOperationResult{QStringLiteral("Error eliminando servicio: ") + exceptionText(e), false};
    }
}

} // namespace corvane
