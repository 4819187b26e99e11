/*
 * Binds the generic service flows of SincronizarServicio to one fixed service and reduces their
 * results to an optional message for the screens. Configuration is saved before a start, so the
 * service finds the current file when it comes up.
 */
#include "services/sincronizador_corvane.h"

#include "core/paths/app_paths.h"
#include "core/service/service_config_file.h"

#include <QDir>

namespace corvane {

SincronizadorCorvane::SincronizadorCorvane(std::shared_ptr<ServiceProcessRunner> runner)
    : SincronizarServicio(ServiceDefinition{QString::fromUtf8(serviceName), true, QString::fromUtf8(sincronizadorName),
                                            executablePath()},
                          std::move(runner)) {}

QString SincronizadorCorvane::executablePath() {
    return QDir::toNativeSeparators(QDir(AppPaths::servicesDir()).filePath(QString::fromUtf8(executableName)));
}

QCoro::Task<std::optional<QString>> SincronizadorCorvane::iniciarServicoWrapper() {
    // A file that cannot be written is logged; the start goes on with whatever file exists.
    saveConfigs();
    // Must be asked before the start, which uses the answer to tell a service already active from
    // one that is not.
    const bool wasActive = co_await isActiveService();
    const ServiceActionResult r = co_await startService(wasActive);
    if (r.status)
        co_return std::nullopt;
    co_return r.error;
}

QCoro::Task<std::optional<QString>> SincronizadorCorvane::detenerServicioWrapper() {
    const ServiceActionResult r = co_await detenerServicio();
    // The status decides, not the text: "Servicio ya detenido." comes with a true status and is
    // reported as success.
    if (r.status)
        co_return std::nullopt;
    co_return r.error;
}

bool SincronizadorCorvane::saveConfigs() {
    return ServiceConfigFile::saveConfigs();
}

bool SincronizadorCorvane::saveFile(const QByteArray &bytes, const QString &path) {
    return ServiceConfigFile::saveFile(bytes, path);
}

} // namespace corvane
