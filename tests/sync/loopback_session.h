#pragma once

#include "support/erp_double.h"
#include "support/platform_double.h"

#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"

#include <QString>

namespace corvane::test {

// The accounts of a session against the loopback platform and ERP.
struct LoopbackAccounts {
    QString platformUser;
    QString platformPassword;
    QString erpEmail;
    QString erpPassword;
    qint64 empresa = 0;
    qint64 sucursal = 0;
};

// Silences the log console and the debug and ERP consoles (and empties the log history), keeps
// the program's folders under `baseDir`, signs the platform user (id 7) in through the
// preferences and gives the ERP account (branch 17) the endpoints the engines call.
inline void signInLoopback(PlatformDouble &platform, ErpDouble &erp, const QString &baseDir,
                           const LoopbackAccounts &accounts) {
    AppLogger::instance().setConsoleEnabled(false);
    AppLogger::instance().clearHistory();
    DebugOutput::setPrintSinkForTests([](const QString &) {});
    VelnorConsole::setSinkForTests([](const QString &) {});
    AppPaths::setBaseDirForTests(baseDir);

    platform.addUser({accounts.platformUser, accounts.platformPassword, 7, accounts.empresa, accounts.sucursal,
                      QStringLiteral("ADMIN"), accounts.platformUser});
    Preferences::setUrlApi(platform.baseUrl());
    Preferences::setUsername(accounts.platformUser);
    Preferences::setPassword(OpenEncrypter().encripter(accounts.platformPassword));
    Preferences::setEmpresaId(accounts.empresa);
    Preferences::setSucursalId(accounts.sucursal);
    Preferences::setUserId(7);

    erp.setAccount(accounts.erpEmail, accounts.erpPassword, 17);
    VelnorEndpoints endpoints;
    endpoints.apiBase = erp.apiBase();
    endpoints.loginBase = erp.loginBase();
    VelnorEndpoints::setForTests(endpoints);
}

// The user a platform request's token was issued to (the "sub" claim of its bearer token);
// empty for a request without one.
inline QString platformTokenUser(const RecordedRequest &request) {
    const QByteArray bearer = request.header("Authorization");
    const QList<QByteArray> parts = bearer.mid(bearer.indexOf(' ') + 1).split('.');
    if (parts.size() != 3)
        return {};
    const QByteArray claims =
        QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const Json json = Json::parse(claims.toStdString(), nullptr, false);
    return json.is_object() && json.contains("sub") && json["sub"].is_string()
               ? QString::fromStdString(json["sub"].get<std::string>())
               : QString();
}

} // namespace corvane::test
