#include "platform/session_token.h"

#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/preferences/preferences.h"

namespace corvane {

QString SessionToken::read() {
    return decipher(Preferences::token());
}

void SessionToken::store(const QString &plainToken) {
    try {
        Preferences::setToken(plainToken.isEmpty() ? QString() : encipher(plainToken));
    } catch (const std::exception &e) {
        logWarning(QStringLiteral("No se pudo cifrar el token de la sesión; no se guarda: %1")
                       .arg(QString::fromUtf8(e.what())),
                   QStringLiteral("CorvaneApiService"));
    }
}

QString SessionToken::decipher(const QString &storedValue) {
    if (storedValue.isEmpty())
        return {};
    try {
        return OpenEncrypter().decripter(storedValue);
    } catch (const std::exception &) {
        return storedValue;
    }
}

QString SessionToken::encipher(const QString &plainToken) {
    return OpenEncrypter().encripter(plainToken);
}

} // namespace corvane
