/*
 * Runs the life cycle of a Windows service by chaining ServiceManagement calls and turning their
 * outcomes into user messages and log entries. Starting goes through a settings check in Firebird,
 * an installation if needed and a state query before the start command is sent; stopping checks
 * installation and state first. Flows that return a ServiceActionResult are judged by its status,
 * since a text can also accompany success. The coroutines use members across suspensions, so the
 * object must outlive the tasks it hands out.
 */
#include "services/sincronizar_servicio.h"

#include "core/log/app_logger.h"
#include "store/firebird/firebird_service.h"

#include <exception>

namespace corvane {

namespace {

// Built once on first use and then shared; the log calls pass it as both title and key.
const QString &title() {
    static const QString t = QString::fromUtf8(SincronizarServicio::logTitle);
    return t;
}

// A pending stop counts as stopped. An empty text, used for an unknown state, does not.
bool isStoppedState(const QString &state) {
    return state == QLatin1String("STOPPED") || state == QLatin1String("STOP_PENDING");
}

QString exceptionText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

} // namespace

SincronizarServicio::SincronizarServicio(ServiceDefinition definition, std::shared_ptr<ServiceProcessRunner> runner)
    : m_definition(std::move(definition))
    , m_serviceManagement(std::move(runner)) {}

// Defined here because FirebirdService is only forward-declared in the header and unique_ptr needs
// the complete type to delete it. Members go in reverse order of declaration, so the service is
// destroyed before the store it refers to.
SincronizarServicio::~SincronizarServicio() = default;

QCoro::Task<bool> SincronizarServicio::serviceIsInstalled() {
    const bool installed = co_await m_serviceManagement.serviceIsInstalled(m_definition.serviceName);
    co_return installed;
}

QCoro::Task<bool> SincronizarServicio::isActiveService() {
    const bool installed = co_await serviceIsInstalled();
    if (!installed)
        co_return false;
    const std::optional<QString> state = co_await m_serviceManagement.getStatus(m_definition.serviceName);
    // An installed service whose state cannot be read is reported as not active.
    if (!state)
        co_return false;
    co_return !isStoppedState(*state);
}

QCoro::Task<QString> SincronizarServicio::instalarServicio() {
    const ServiceOperationResult r = co_await m_serviceManagement.installService(
        m_definition.serviceName, m_definition.executablePath, m_definition.autoStart, m_definition.sincronizadorName);
    if (r.ok)
        co_return QString();
    // The tool's own message wins; the generic text below covers a failure that came without one,
    // so a failed installation cannot look like the empty text of success.
    if (!r.msg.isEmpty())
        co_return r.msg;
    co_return QStringLiteral("No se pudo instalar el servicio %1.").arg(m_definition.serviceName);
}

QCoro::Task<QString> SincronizarServicio::desinstalarServicio() {
    const ServiceOperationResult r = co_await m_serviceManagement.uninstallService(m_definition.serviceName);
    if (r.ok)
        co_return QString();
    if (!r.msg.isEmpty())
        co_return r.msg;
    co_return QStringLiteral("No se pudo desinstalar el servicio %1.").arg(m_definition.serviceName);
}

QCoro::Task<std::optional<QString>> SincronizarServicio::checkConfiguraciones() {
    // A new service over a new store for every start; the one of an earlier start goes.
    m_firebirdService.reset();
    m_firebirdStore = std::make_unique<FirebirdBD>();
    if (m_firebirdLimits)
        m_firebirdStore->setTimeLimits(*m_firebirdLimits);
    m_firebirdService = std::make_unique<FirebirdService>(*m_firebirdStore);

    // Declared outside the try so that both the failure text and the release of the connection can
    // follow it: C++ does not allow co_await inside a catch handler.
    std::optional<QString> failure;
    try {
        // The answer of the connection is not looked at: without one the store yields no rows.
        co_await m_firebirdService->connect();
        const QList<Configuracion> rows = co_await m_firebirdService->getConfiguraciones();
        if (rows.isEmpty())
            failure = QStringLiteral("Exception: No se puede iniciar el servicio sin configuraciones.");
    } catch (const std::exception &e) {
        // The store redacts the exception text before it leaves, since startService logs it and
        // returns it to the user.
        failure = m_firebirdStore->redact(exceptionText(e));
    }
    // The connection served only this check.
    co_await m_firebirdStore->dispose();
    co_return failure;
}

// Two kinds of failure end differently. A failed settings check or an exception sets `failure` and
// reaches the common ending, while a failed installation or start command logs and returns its own
// message at once.
QCoro::Task<ServiceActionResult> SincronizarServicio::startService(bool wasActive) {
    const QString &name = m_definition.serviceName;
    QString failure;
    try {
        const std::optional<QString> missing = co_await checkConfiguraciones();
        if (missing) {
            failure = *missing;
        } else {
            const bool installed = co_await serviceIsInstalled();
            if (!installed) {
                const QString message = co_await instalarServicio();
                if (!message.isEmpty()) {
                    logError(QStringLiteral("Fallo al instalar servicio %1: %2").arg(name, message), title(), title());
                    co_return ServiceActionResult{message, false};
                }
            }

            // Queried after the installation step, so a service just installed is also seen in its
            // current state.
            const std::optional<QString> status = co_await m_serviceManagement.getStatus(name);
            const QString state = status.value_or(QString());
            if (state == QLatin1String("RUNNING")) {
                logInfo(QStringLiteral("El servicio %1 ya está en ejecución.").arg(name), title(), title());
                co_return ServiceActionResult{QString(), true};
            }
            // Covers states between stopped and running. With START_PENDING and `wasActive` true,
            // the call succeeds without a second start command; with `wasActive` false, the
            // command is still sent.
            if (wasActive && !isStoppedState(state)) {
                logWarning(QStringLiteral("La sincronización de %1 se encuentra en ejecución.").arg(name), title(),
                           title());
                co_return ServiceActionResult{QString(), true};
            }

            const ServiceOperationResult started = co_await m_serviceManagement.startService(name);
            // Judged by the flag: an elevated start that left the service stopped fails even
            // without a message.
            if (!started.ok) {
                const QString message =
                    started.msg.isEmpty() ? QStringLiteral("No se pudo iniciar el servicio.") : started.msg;
                logError(QStringLiteral("Fallo al iniciar servicio %1: %2").arg(name, message), title(), title());
                co_return ServiceActionResult{message, false};
            }
            logInfo(QStringLiteral("Servicio %1 iniciado correctamente.").arg(name), title(), title());
            co_return ServiceActionResult{QString(), true};
        }
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    // For missing settings the result reads "Error iniciando servicio: Exception: No se puede
    // iniciar el servicio sin configuraciones."
    const QString text = QStringLiteral("Error iniciando servicio: ") + failure;
    logError(text, title(), title());
    co_return ServiceActionResult{text, false};
}

// A service that is not installed gives a failure, but one already stopped or stopping gives
// success with a text, and no stop command is sent in either case.
QCoro::Task<ServiceActionResult> SincronizarServicio::detenerServicio() {
    const QString &name = m_definition.serviceName;
    QString failure;
    try {
        const bool installed = co_await serviceIsInstalled();
        if (!installed) {
            logWarning(QStringLiteral("El servicio %1 no está instalado.").arg(name), title(), title());
            co_return ServiceActionResult{QStringLiteral("El servicio no está instalado."), false};
        }
        const std::optional<QString> status = co_await m_serviceManagement.getStatus(name);
        // An unreadable state becomes an empty text, which is not a stopped state, so the stop is
        // still attempted.
        if (isStoppedState(status.value_or(QString())))
            co_return ServiceActionResult{QStringLiteral("Servicio ya detenido."), true};

        const ServiceOperationResult stopped = co_await m_serviceManagement.stopService(name);
        if (!stopped.ok) {
            const QString message =
                stopped.msg.isEmpty() ? QStringLiteral("No se pudo detener el servicio.") : stopped.msg;
            logError(QStringLiteral("Fallo al detener servicio %1: %2").arg(name, message), title(), title());
            co_return ServiceActionResult{QStringLiteral("Fallo al detener servicio: ") + message, false};
        }
        logInfo(QStringLiteral("Servicio %1 detenido correctamente.").arg(name), title(), title());
        co_return ServiceActionResult{QString(), true};
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    // Reached only through the catch above, as each path inside the try returns by itself.
    const QString text = QStringLiteral("Error deteniendo servicio: ") + failure;
    logError(text, title(), title());
    co_return ServiceActionResult{text, false};
}

} // namespace corvane
