#pragma once

#include <QString>

namespace corvane {

// The session settings of a platform client. Only the token changes after construction: every
// successful login replaces it.
struct CorvaneApiConfig {
    // Base address of the REST API; paths are appended to it directly, so it ends with "/".
    QString urlApi;
    QString username;
    // As stored: enciphered by OpenEncrypter. Deciphered only to build the login body.
    QString password;
    // The plain bearer token; empty when none.
    QString token;
    qint64 empresaId = 0;
    qint64 sucursalId = 0;
};

} // namespace corvane
