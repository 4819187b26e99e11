#pragma once

#include "services/sincronizar_servicio.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace corvane {

// The external Corvane sync service "SincronizadorCorvaneERP": its name, display name and
// executable in the services folder, its configuration file, and the start and stop actions
// that the screens call. Callers make a fresh object for every action.
class SincronizadorCorvane : public SincronizarServicio {
public:
    static constexpr const char *serviceName = "SincronizadorCorvaneERP";
    static constexpr const char *sincronizadorName = "Sincronizador Corvane ERP";
    static constexpr const char *executableName = "corvane_services_erp.exe";

    // Without a runner the service tool runs through QProcess.
    explicit SincronizadorCorvane(std::shared_ptr<ServiceProcessRunner> runner = {});

    // The service's executable in the services folder beside the program, in native form.
    static QString executablePath();

    // Rewrites the configuration file, then starts the service. None on success, else the
    // message to show.
    QCoro::Task<std::optional<QString>> iniciarServicoWrapper();
    // Stops the service. None on success, else the message to show.
    QCoro::Task<std::optional<QString>> detenerServicioWrapper();

    // Writes "Corvane.config" from the preferences; failures are logged. True when written.
    bool saveConfigs();
    // Writes the bytes to the path (through a temporary file); failures are logged.
    static bool saveFile(const QByteArray &bytes, const QString &path);
};

} // namespace corvane
