#include "platform/session_token.h"

#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/preferences/preferences.h"

namespace corvane {

QString SessionToken::read() {
    // Every platform request reads the token; deciphering it again is only needed when the
    // stored value changed (a sign-in, a renewal, a sign-out).
    thread_local QString lastStored;
    thread_local QString lastPlain;
    const QString stored = Preferences::token();
    if (stored != lastStored) {
        lastPlain = decipher(stored);
        lastStored = stored;
    }
    return lastPlain;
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
