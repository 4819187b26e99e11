/*
 * Resolves the bases and device identifier the ERP client works with. Each current() call returns
 * a fresh copy: the test override when one is set, otherwise the defaults with non-blank
 * environment values laid over them. The override is the state shared between calls, and one mutex
 * guards it.
 */
#include "erp/velnor_endpoints.h"

#include "core/log/app_logger.h"

#include <QRegularExpression>

#include <mutex>

namespace corvane {

namespace {

std::mutex g_mutex;
std::optional<VelnorEndpoints> g_override;

QString withSlash(QString base) {
    base = base.trimmed();
    // An empty base stays empty instead of turning into a lone "/".
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base;
}

} // namespace

bool VelnorEndpoints::isValidDeviceId(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{128}$"));
    return re.match(text).hasMatch();
}

VelnorEndpoints VelnorEndpoints::current() {
    {
        // The lock covers only the copy of the override; the environment is read after its
        // release.
        std::lock_guard lock(g_mutex);
        if (g_override)
            return *g_override;
    }
    VelnorEndpoints e;
    const QString api = qEnvironmentVariable("CORVANE_ERP_API_BASE").trimmed();
    if (!api.isEmpty())
        e.apiBase = withSlash(api);
    const QString login = qEnvironmentVariable("CORVANE_ERP_LOGIN_BASE").trimmed();
    if (!login.isEmpty())
        e.loginBase = withSlash(login);
    const QString device = qEnvironmentVariable("CORVANE_ERP_DEVICE_ID").trimmed();
    if (!device.isEmpty()) {
        if (isValidDeviceId(device))
            e.deviceId = device;
        else
            logWarning(QStringLiteral("El identificador de dispositivo del ERP configurado no tiene 128 dígitos "
                                      "hexadecimales en minúsculas; se usa el integrado"),
                       QStringLiteral("APIVelnor"));
    }
    return e;
}

void VelnorEndpoints::setForTests(const std::optional<VelnorEndpoints> &endpoints) {
    std::lock_guard lock(g_mutex);
    g_override = endpoints;
    // An override gets the same slash rule, but its device identifier is not checked for format.
    if (g_override) {
        g_override->apiBase = withSlash(g_override->apiBase);
        g_override->loginBase = withSlash(g_override->loginBase);
    }
}

} // namespace corvane
