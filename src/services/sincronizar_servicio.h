#pragma once

#include "core/service/service_management.h"
#include "store/firebird/firebird_bd.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace corvane {

class FirebirdService;

// Result of starting or stopping the sync service: `error` is empty on success; `status`
// tells whether the action counts as done.
struct ServiceActionResult {
    QString error;
    bool status = false;
};

// What identifies the Windows service that a controller drives.
struct ServiceDefinition {
    QString serviceName;
    bool autoStart = true;
    QString sincronizadorName; // display name
    QString executablePath;
};

// Install, start, stop and removal flows of the external sync service, over ServiceManagement.
// A start first checks that the Firebird database holds settings rows for the signed-in
// company and branch. Every flow answers through its result and the log (title and key
// "SincronizarServicio"); none throws. One object serves one action of its caller.
class SincronizarServicio {
public:
    static constexpr const char *logTitle = "SincronizarServicio";

    // Without a runner the service tool runs through QProcess.
    explicit SincronizarServicio(ServiceDefinition definition, std::shared_ptr<ServiceProcessRunner> runner = {});
    virtual ~SincronizarServicio();
    SincronizarServicio(const SincronizarServicio &) = delete;
    SincronizarServicio &operator=(const SincronizarServicio &) = delete;

    const ServiceDefinition &definition() const { return m_definition; }

    // Installed and in a state other than STOPPED and STOP_PENDING.
    QCoro::Task<bool> isActiveService();
    QCoro::Task<bool> serviceIsInstalled();
    // Empty on success (also when it was already installed), else a message for the user.
    QCoro::Task<QString> instalarServicio();
    // Empty on success (also when it was not installed), else a message for the user.
    QCoro::Task<QString> desinstalarServicio();
    // Checks the Firebird settings rows, installs the service when missing and starts it
    // unless it already runs. `wasActive` is what isActiveService said before.
    QCoro::Task<ServiceActionResult> startService(bool wasActive);
    QCoro::Task<ServiceActionResult> detenerServicio();

    // Time limits of the Firebird store that a start opens (tests shorten them).
    void setFirebirdTimeLimits(const FirebirdTimeLimits &limits) { m_firebirdLimits = limits; }

protected:
    ServiceManagement &serviceManagement() { return m_serviceManagement; }

private:
    // Connects a new Firebird service and reads its settings rows, then releases the
    // connection. The failure's text, or none when rows were found.
    QCoro::Task<std::optional<QString>> checkConfiguraciones();

    ServiceDefinition m_definition;
    ServiceManagement m_serviceManagement;
    std::optional<FirebirdTimeLimits> m_firebirdLimits;
    // The Firebird service of the last start and its store (the service refers to the store).
    std::unique_ptr<FirebirdBD> m_firebirdStore;
    std::unique_ptr<FirebirdService> m_firebirdService;
};

} // namespace corvane
