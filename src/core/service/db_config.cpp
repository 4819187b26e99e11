/*
 * Gathers the database connection settings into a DBConfig and turns one into a JSON object.
 * fromPreferences() parses the port, deciphers the password and cuts the single stored path into a
 * folder and a database name. The cutting works on the text alone by Windows path rules, without
 * touching the file system. The preference store must be loaded first, or the getters throw.
 */
#include "core/service/db_config.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"

namespace corvane {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Length of the root of a Windows path: "C:\" (or "C:/"), a UNC "\\server\share", or a single
// leading separator; 0 for a relative path (including the drive-relative "C:x").
qsizetype rootLength(const QString &path) {
    if (path.isEmpty())
        return 0;
    if (path.at(0) == QLatin1Char('/'))
        return 1;
    if (path.at(0) == QLatin1Char('\\')) {
        if (path.size() < 2 || path.at(1) != QLatin1Char('\\'))
            return 1;
        // Finds the separator after the server and then the one after the share. For
        // "\\srv\data\db.fdb" these are at 5 and 10, so the root is "\\srv\data" and the rest
        // keeps its leading separator.
        qsizetype index = path.indexOf(QLatin1Char('\\'), 2);
        if (index > 0) {
            index = path.indexOf(QLatin1Char('\\'), index + 1);
            if (index > 0)
                return index;
        }
        // No separator follows the share, so the whole path is root and no name is left.
        return path.size();
    }
    if (path.size() < 3 || !path.at(0).isLetter() || path.at(1) != QLatin1Char(':') || !isSeparator(path.at(2)))
        return 0;
    return 3;
}

struct SplitPath {
    QString root;
    QString parent; // the names before the last one, without trailing separators; empty for one name
    QString name;   // the last name; empty when the path is only a root or nothing
};

// "C:\data\shop.fdb" gives root "C:\", parent "data" and name "shop.fdb". Trailing separators go
// first, so "C:\data\" has the name "data" and not an empty one. After a UNC root a non-empty
// parent keeps its leading separator, which lets root and parent be joined directly.
SplitPath split(const QString &path) {
    const qsizetype root = rootLength(path);
    QString rest = path.mid(root);
    while (!rest.isEmpty() && isSeparator(rest.back()))
        rest.chop(1);
    qsizetype start = rest.size();
    while (start > 0 && !isSeparator(rest.at(start - 1)))
        --start;
    QString parent = rest.left(start);
    while (!parent.isEmpty() && isSeparator(parent.back()))
        parent.chop(1);
    return SplitPath{path.left(root), parent, rest.mid(start)};
}

} // namespace

// puerto goes out as a number, the other fields as text.
Json DBConfig::toJson() const {
    Json map = Json::object();
    map["HOST"] = toStd(host);
    map["PUERTO"] = puerto;
    map["RUTABD"] = toStd(rutaBd);
    map["DATABASENAME"] = toStd(databaseName);
    map["USUARIO"] = toStd(usuario);
    map["CLAVE"] = toStd(clave);
    map["SSLMODE"] = toStd(sslMode);
    map["ALLOWPUBLICKEYRETRIEVAL"] = toStd(allowPublicKeyRetrieval);
    map["MANEJADORBD"] = toStd(manejadorBd);
    map["CADENACONEXION"] = toStd(cadenaConexion);
    map["RECUERDARME"] = toStd(recuerdarme);
    map["EMAIL"] = toStd(email);
    return map;
}

// Fields not assigned here, such as sslMode and manejadorBd, keep the defaults of DBConfig.
DBConfig DBConfig::fromPreferences() {
    const QString path = Configuration::pathFDB();
    DBConfig config;
    config.host = Configuration::hostFDB();
    config.puerto = puertoOf(Configuration::portFDB());
    config.rutaBd = rutaBdOf(path);
    config.databaseName = databaseNameOf(path);
    config.usuario = Configuration::usernameFDB();
    // From here on clave holds the deciphered password, and toJson() passes it on under CLAVE.
    config.clave = OpenEncrypter().decripter(Configuration::passwordFDB());
    // Comes from the session and not from the local settings, so it is empty after a logout.
    config.email = Preferences::username();
    return config;
}

// Text that is not a whole decimal number gives 0. The value is not held to the range of valid
// ports.
qint64 DBConfig::puertoOf(const QString &text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

// The result ends in a backslash: "C:\data\shop.fdb" gives "C:\data\" and a bare "shop.fdb" gives
// ".\" for the current folder.
QString DBConfig::rutaBdOf(const QString &path) {
    const SplitPath parts = split(path);
    QString folder;
    if (!parts.parent.isEmpty())
        folder = parts.root + parts.parent;
    else
        folder = parts.root.isEmpty() ? QStringLiteral(".") : parts.root;
    return folder + QLatin1Char('\\');
}

QString DBConfig::databaseNameOf(const QString &path) {
    const SplitPath parts = split(path);
    if (parts.name.isEmpty())
        return parts.root;
    // The cut at the last dot would shorten this name to a single dot.
    if (parts.name == QLatin1String(".."))
        return parts.name;
    const qsizetype dot = parts.name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes, so "shop.v2.fdb" gives "shop.v2". A name without a dot (-1) or
    // with its only dot in front (0), like ".fdb", stays whole.
    return dot <= 0 ? parts.name : parts.name.left(dot);
}

} // namespace corvane
