/*
 * Obtains and renews the token the ERP client works with. A login takes two requests: account
 * trades the e-mail and password hash for a jwt, and login sends that jwt with the device and
 * branch to get the final token. validarToken returns the configured token while it is usable and
 * otherwise goes to refreshToken, which logs in with the configured credentials, updates the
 * shared list behind m_configs and hands the token entry to m_tokenSaver.
 */
#include "erp/api_velnor.h"

#include "core/async/clock.h"
#include "core/auth/jwt_expiry.h"
#include "core/settings/utils.h"
#include "erp/models/account.h"
#include "erp/models/login_velnor.h"
#include "erp/velnor_console.h"

namespace corvane {

namespace {

struct AccountOutcome {
    std::optional<QString> jwt;
    ErpErrorKind kind = ErpErrorKind::none;
};

const QString kAccessToken = QStringLiteral("ACCESS_TOKEN");

// The entry of the renewed token: the one named exactly "ACCESS_TOKEN", else the one that
// the name look-up of the settings helpers finds.
Config *accessTokenEntry(QList<Config> &entries) {
    // The exact pass covers the whole list first, so "ACCESS_TOKEN" wins even when " access_token
    // " stands ahead of it. The pointer leads into the list and must not be kept once entries are
    // appended.
    for (Config &entry : entries)
        if (entry.name == kAccessToken)
            return &entry;
    for (Config &entry : entries)
        if (entry.name.trimmed().toUpper() == kAccessToken)
            return &entry;
    return nullptr;
}

} // namespace

// Gives no value when the request reports failure, when the answer is not a JSON object, or when
// jwt is missing, null or not text. An exception from the request itself is not caught here and
// passes on to login.
QCoro::Task<std::optional<QString>> APIVelnor::account(QString email, QString passwordHash) {
    Account body;
    body.deviceId = m_endpoints.deviceId;
    body.email = email.trimmed();
    body.password = passwordHash.trimmed();
    const VelnorRestResult result = co_await getResponseVelnor(VelnorEndpoints::kAccountPath,
                                                               QString::fromUtf8(dumpJsonBytes(body.toJson())), true);
    if (!result.status)
        co_return std::nullopt;
    try {
        const Json answer = parseJson(result.data.toUtf8());
        if (!answer.is_object())
            throw JsonReadError(QStringLiteral("La respuesta de la cuenta no es un objeto JSON"));
        const auto jwt = answer.find("jwt");
        if (jwt == answer.end() || jwt->is_null())
            co_return std::nullopt;
        if (!jwt->is_string())
            throw JsonReadError(QStringLiteral("El valor \"jwt\" de la respuesta no es texto"));
        co_return QString::fromStdString(jwt->get<std::string>());
    } catch (const JsonReadError &e) {
        VelnorConsole::print(e.text());
    }
    co_return std::nullopt;
}

// A VelnorException ends up in error and errorKind instead of reaching the caller; other
// exceptions pass through. Without a jwt the second request is not sent.
QCoro::Task<VelnorLoginResult> APIVelnor::login(QString email, QString passwordHash, qint64 branchId) {
    VelnorLoginResult result;
    try {
        const std::optional<QString> jwt = co_await account(email, passwordHash);
        if (!jwt || jwt->isEmpty())
            throw VelnorException(ErpErrorKind::httpStatus, QStringLiteral("No se pudo obtener el token"));
        LoginVelnor body;
        body.deviceId = m_endpoints.deviceId;
        body.branchId = branchId;
        body.jwt = *jwt;
        const VelnorRestResult answer = co_await getResponseVelnor(
            VelnorEndpoints::kLoginPath, QString::fromUtf8(dumpJsonBytes(body.toJson())), true);
        // The kind reported by the request is kept; httpStatus replaces it only when it is none,
        // so the failure does not carry the kind of a success.
        if (!answer.status)
            throw VelnorException(answer.failureKind == ErpErrorKind::none ? ErpErrorKind::httpStatus
                                                                           : answer.failureKind,
                                  QStringLiteral("No se pudo autenticar"));
        result.token = answer.cauth;
        if (!answer.cauth || answer.cauth->isEmpty())
            throw VelnorException(ErpErrorKind::badAnswer, QStringLiteral("No se pudo autenticar"));
    } catch (const VelnorException &e) {
        VelnorConsole::print(e.text());
        result.error = e.text();
        result.errorKind = e.kind();
    }
    co_return result;
}

// An unreadable token is printed and then renewed, just like an empty one or one that fails the
// check against the current UTC time and kTokenMargin. The result is therefore absent only if the
// renewal failed.
QCoro::Task<std::optional<QString>> APIVelnor::validarToken() {
    const QString token = setting(kAccessToken);
    if (!token.isEmpty()) {
        const JwtExpiry expiry = JwtExpiry::read(token);
        if (!expiry.ok())
            VelnorConsole::print(QStringLiteral("❌ Error validando token: ") + expiry.error);
        else if (JwtExpiry::isUsable(expiry, Clock::nowUtc(), kTokenMargin))
            co_return token;
    }
    const std::optional<QString> renewed = co_await refreshToken();
    co_return renewed;
}

QCoro::Task<std::optional<QString>> APIVelnor::refreshToken() {
    std::optional<QString> token;
    try {
        const QString email = setting(QStringLiteral("EMAIL"));
        const QString hash = passwordHash(setting(QStringLiteral("PASSWORD")));
        bool ok = false;
        // Text that is not a whole number falls back to branch 0: "7" gives 7, while "7a" gives 0.
        qint64 branch = setting(QStringLiteral("BRANCH_ID")).toLongLong(&ok);
        if (!ok)
            branch = 0;
        const VelnorLoginResult login = co_await this->login(email, hash, branch);
        if (!login.ok())
            throw VelnorException(login.errorKind == ErpErrorKind::none ? ErpErrorKind::other : login.errorKind,
                                  QStringLiteral("No se pudo renovar el token"));

        QList<Config> &entries = *m_configs;
        if (!accessTokenEntry(entries)) {
            // Keep the renewed token also when the list had no entry for it.
            Config entry;
            entry.id = 0;
            entry.name = kAccessToken;
            // A new entry takes empresaId and sucursalId from the first existing one; an empty
            // list has nothing to copy from.
            if (!entries.isEmpty()) {
                entry.empresaId = entries.first().empresaId;
                entry.sucursalId = entries.first().sucursalId;
            }
            entries.append(entry);
        }
        Utils::setValueByCfg(entries, kAccessToken, login.token);
        Utils::setValueByCfg(entries, QStringLiteral("UPDATE_TOKEN"), QStringLiteral("S"));
        if (m_tokenSaver) {
            // The step above ensures an entry exists, so the pointer can be dereferenced. The
            // saver gets a copy of this entry alone, without UPDATE_TOKEN.
            const QList<Config> saved{*accessTokenEntry(entries)};
            co_await m_tokenSaver(saved);
        }
        // Set last: if the saver throws, no token is returned, although the shared list was
        // updated before the call.
        token = login.token;
    } catch (const VelnorException &e) {
        VelnorConsole::print(e.text());
    } catch (const std::exception &e) {
        VelnorConsole::print(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
    }
    co_return token;
}

} // namespace corvane
