#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// The content of "Corvane.config", the file the external sync service reads to reach the
// Firebird database. Keys, their order and the form of each value are what the service
// expects; the password goes in clear because the service has no way to decipher it.
struct DBConfig {
    // The connection-string template; the service fills the numbered placeholders (user,
    // password, folder, database name, host, port). The blanks after some semicolons belong
    // to it.
    static constexpr const char *connectionTemplate =
        "User={0};Password={1};Database={2}\\{3}.fdb;DataSource={4}; Port={5};Dialect=3;Charset=NONE; "
        "Authentication=Srp; Role=USUARIO_QUENBY;Connection lifetime=15;Pooling=true; "
        "MinPoolSize=0;MaxPoolSize=50;Packet Size=8192;ServerType=0;";

    QString host;
    qint64 puerto = 0;
    QString rutaBd;
    QString databaseName;
    QString usuario;
    QString clave;
    QString sslMode;
    QString allowPublicKeyRetrieval;
    QString manejadorBd = QStringLiteral("FIREBIRD");
    QString cadenaConexion = QString::fromUtf8(connectionTemplate);
    QString recuerdarme = QStringLiteral("S");
    QString email;

    // "HOST", "PUERTO" (a number), "RUTABD", "DATABASENAME", "USUARIO", "CLAVE", "SSLMODE",
    // "ALLOWPUBLICKEYRETRIEVAL", "MANEJADORBD", "CADENACONEXION", "RECUERDARME", "EMAIL", in
    // this order.
    Json toJson() const;

    // Built from the Firebird connection preferences and the signed-in user name. Throws
    // CipherError when the stored Firebird password cannot be deciphered (an empty one
    // included); the error's text never holds the secret.
    static DBConfig fromPreferences();

    // The whole number a text spells (blanks around it allowed), else 0.
    static qint64 puertoOf(const QString &text);
    // The folder of a database path under Windows path rules, followed by one "\":
    // "C:\Datos\EMPRESA.FDB" gives "C:\Datos\", "C:\EMPRESA.FDB" gives "C:\\", "" gives ".\".
    static QString rutaBdOf(const QString &path);
    // The file name of a database path under Windows path rules without its last extension:
    // "C:\Datos\EMPRESA.FDB" gives "EMPRESA".
    static QString databaseNameOf(const QString &path);
};

} // namespace corvane
