#pragma once

#include "core/service/service_process_runner.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace corvane {

// Result of installing, starting, stopping or removing a service.
struct ServiceOperationResult {
    QString msg; // a message for the user, or empty
    bool ok = false;
};

// Controls Windows services through "sc.exe". A query runs the tool directly; every change
// (create, start, stop, delete) runs it elevated through PowerShell's Start-Process with the
// RunAs verb, so that Windows asks for administrator rights each time. After each change a
// plain query checks that the service reached the expected state. No operation throws.
class ServiceManagement {
public:
    static constexpr const char *logTitle = "ServiceManagement";
    static constexpr const char *toolProgram = "sc.exe";
    static constexpr const char *elevationProgram = "powershell";
    static constexpr const char *defaultDisplayName = "Sincronizador Corvane ERP";

    // Without a runner the tool runs through QProcess.
    explicit ServiceManagement(std::shared_ptr<ServiceProcessRunner> runner = {});

    // Runs "sc.exe" with the arguments, elevated when asked. Never fails: a tool that cannot
    // be started gives ok false with the reason in stdErr, and an error entry in the log.
    QCoro::Task<ServiceCommandResult> run(const QStringList &arguments, bool asAdmin = false);

    QCoro::Task<bool> serviceIsInstalled(const QString &name);
    // "RUNNING", "STOPPED", "STOP_PENDING", "START_PENDING", "NOT_FOUND", another state word
    // of the tool (upper-cased), or none when the query fails.
    QCoro::Task<std::optional<QString>> getStatus(const QString &name);

    QCoro::Task<ServiceOperationResult>
    installService(const QString &name, const QString &executablePath, bool autoStart,
                   const QString &displayName = QString::fromUtf8(defaultDisplayName));
    QCoro::Task<ServiceOperationResult> startService(const QString &name);
    QCoro::Task<ServiceOperationResult> stopService(const QString &name);
    QCoro::Task<ServiceOperationResult> uninstallService(const QString &name);

    // Reads the state out of a query's output, in English or Spanish.
    static std::optional<QString> parseStateFromScQuery(const QString &output);

    // The arguments of "sc.exe" for creating a service.
    static QStringList createArguments(const QString &name, const QString &executablePath, bool autoStart,
                                       const QString &displayName);
    // The tool's arguments as one single-quoted PowerShell text; every single quote (the
    // ASCII one and U+2018 to U+201B, which PowerShell also takes as quotes) is doubled.
    static QString quoteForPowerShell(const QStringList &arguments);
    // The 11 arguments of "powershell" that run "sc.exe" elevated with the given arguments.
    static QStringList elevatedArguments(const QStringList &arguments);

private:
    QCoro::Task<ServiceOperationResult> changeState(const QString &name, const QString &verb);

    std::shared_ptr<ServiceProcessRunner> m_runner;
};

} // namespace corvane
