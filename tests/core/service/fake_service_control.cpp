/*
 * Plays both command line tools in memory for the service tests. Each call to run is first
 * recorded in calls, then answered by the first rule that fits: tool missing, preset answer, or
 * the simulated service. An elevated PowerShell line changes installed and state through apply,
 * and an sc.exe query prints those two fields back through query, so a query that follows a change
 * sees its effect. Tests set the public fields between calls to choose the language or to force
 * failures.
 */
#include "core/service/fake_service_control.h"

namespace corvane::test {

// The code -2 means "derive it from ok": answer(true, {}) exits with 0, a failure without a code
// exits with 1, and answer(false, "", "", 3) keeps its 3.
ServiceCommandResult FakeServiceControl::answer(bool ok, const QString &out, const QString &err, int code) {
    ServiceCommandResult r;
    r.ok = ok;
    r.stdOut = out;
    r.stdErr = err;
    r.exitCode = code == -2 ? (ok ? 0 : 1) : code;
    // Set for failures too: a tool that ran and failed still started. The toolMissing branch of
    // run builds its result by hand so that it does not pass through here.
    r.started = true;
    return r;
}

QCoro::Task<ServiceCommandResult> FakeServiceControl::run(const QString &program, const QStringList &arguments) {
    // Recorded before any branch, so calls that cannot start or that get a preset answer count as
    // well.
    calls.push_back({program, arguments});
    // Tested first, so it wins over elevatedAnswer and queryAnswer.
    if (toolMissing) {
        ServiceCommandResult r;
        r.stdErr =
            QStringLiteral("El programa %1 no está disponible en este sistema o no se pudo iniciar.").arg(program);
        co_return r;
    }
    if (program == QLatin1String("powershell")) {
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty
        // the stored answer after its first use.
        if (elevatedAnswer)
            co_return ServiceCommandResult(*elevatedAnswer);
        // arguments[5] is the quoted tool line: 'verb name ...'
        const QString line = arguments.value(5).mid(1).chopped(1);
        // The line "'start Svc'" loses its quote at both ends and gives the verb "start". The
        // service name is not compared, since one service is simulated.
        if (!changesHaveNoEffect)
            apply(line.section(QLatin1Char(' '), 0, 0));
        // Success here tells nothing about the service: it is returned even when the change was
        // suppressed or when start found nothing installed. Callers learn the real outcome from a
        // later query.
        co_return answer(true, {});
    }
    if (program == QLatin1String("sc.exe") && arguments.value(0) == QLatin1String("query")) {
        if (queryAnswer)
            co_return ServiceCommandResult(*queryAnswer);
        co_return query(arguments.value(1));
    }
    // Changes sent straight to sc.exe end here too; they have to come through PowerShell.
    co_return answer(false, {}, QStringLiteral("unexpected call"), 87);
}

// Cutting the opening quote is enough, because the verb ends at the first blank. Refused or
// ineffective calls are listed too, as run records them before answering.
QStringList FakeServiceControl::elevatedVerbs() const {
    QStringList verbs;
    for (const Call &c : calls) {
        if (c.program == QLatin1String("powershell"))
            verbs.append(c.arguments.value(5).mid(1).section(QLatin1Char(' '), 0, 0));
    }
    return verbs;
}

// Start and stop do nothing without an installed service. A pending state stays until another verb
// or the test changes it; it does not move on to RUNNING or STOPPED by itself.
void FakeServiceControl::apply(const QString &verb) {
    if (verb == QLatin1String("create")) {
        installed = true;
        state = QStringLiteral("STOPPED");
    } else if (verb == QLatin1String("delete")) {
        installed = false;
    } else if (verb == QLatin1String("start") && installed) {
        state = pendingStates ? QStringLiteral("START_PENDING") : QStringLiteral("RUNNING");
    } else if (verb == QLatin1String("stop") && installed) {
        state = pendingStates ? QStringLiteral("STOP_PENDING") : QStringLiteral("STOPPED");
    }
}

ServiceCommandResult FakeServiceControl::query(const QString &name) const {
    static const QList<std::pair<QString, int>> codes = {{QStringLiteral("STOPPED"), 1},
                                                         {QStringLiteral("START_PENDING"), 2},
                                                         {QStringLiteral("STOP_PENDING"), 3},
                                                         {QStringLiteral("RUNNING"), 4}};
    // A state outside the table, such as PAUSED, is printed with number 0 and its own word.
    int code = 0;
    for (const auto &[word, number] : codes) {
        if (word == state)
            code = number;
    }
    if (language == Language::english) {
        // The failure text goes to standard output and standard error stays empty, so a caller has
        // to read the former to recognise 1060.
        if (!installed)
            return answer(false,
                          QStringLiteral("[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\n"
                                         "The specified service does not exist as an installed service.\r\n\r\n"),
                          {}, 1060);
        return answer(true,
                      QStringLiteral("\r\nSERVICE_NAME: %1 \r\n"
                                     "        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
                                     "        STATE              : %2  %3  \r\n"
                                     "                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n"
                                     "        WIN32_EXIT_CODE    : 0  (0x0)\r\n")
                          .arg(name)
                          .arg(code)
                          .arg(state));
    }
    static const QList<std::pair<QString, QString>> spanish = {
        {QStringLiteral("STOPPED"), QStringLiteral("DETENIDO")},
        {QStringLiteral("START_PENDING"), QStringLiteral("INICIÁNDOSE")},
        {QStringLiteral("STOP_PENDING"), QStringLiteral("DETENIÉNDOSE")},
        {QStringLiteral("RUNNING"), QStringLiteral("EN_EJECUCIÓN")}};
    // A state without a translation keeps its English word.
    QString word = state;
    for (const auto &[english, translated] : spanish) {
        if (english == state)
            word = translated;
    }
    if (!installed)
        return answer(false,
                      QStringLiteral("[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\n"
                                     "El servicio especificado no existe como servicio instalado.\r\n\r\n"),
                      {}, 1060);
    return answer(true, QStringLiteral("\r\nNOMBRE_SERVICIO: %1\r\n"
                                       "        TIPO               : 10  WIN32_OWN_PROCESS\r\n"
                                       "        ESTADO             : %2  %3\r\n"
                                       "        CÓDIGO_DE_SALIDA_DE_WIN32: 0  (0x0)\r\n")
                            .arg(name)
                            .arg(code)
                            .arg(word));
}

} // namespace corvane::test
