#include "core/service/service_config_file.h"

#include "core/cipher/cipher_error.h"
#include "core/json/json.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/service/db_config.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <exception>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace corvane {

namespace {

const QString &title() {
    static const QString t = QString::fromUtf8(ServiceConfigFile::logTitle);
    return t;
}

void error(const QString &message) {
    logError(message, title(), title());
}

// Puts the written bytes on the disk before the rename makes them the file, so a power cut
// leaves either the old file or the whole new one.
bool syncToDisk(int handle) {
#ifdef Q_OS_WIN
    // A file Qt opened by name has no C descriptor on Windows; there the flush hands the bytes
    // to the system and the rename replaces the file whole.
    return handle < 0 || _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// Writes the bytes under a temporary name beside `path` and renames it over `path`. The
// failure's text, or empty on success.
QString writeReplacing(const QByteArray &bytes, const QString &path) {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    if (!dir.mkpath(QStringLiteral(".")))
        return QStringLiteral("no se pudo crear la carpeta %1").arg(QDir::toNativeSeparators(dir.path()));

    QTemporaryFile temp(dir.filePath(target.fileName() + QStringLiteral(".XXXXXX.tmp")));
    temp.setAutoRemove(true);
    if (!temp.open())
        return QStringLiteral("no se pudo crear el archivo temporal: %1").arg(temp.errorString());
    // The file holds the database password: only its owner may read it.
    if (!temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("no se pudieron restringir los permisos: %1").arg(temp.errorString());
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return QStringLiteral("no se pudo escribir el archivo: %1").arg(temp.errorString());
    if (!syncToDisk(temp.handle()))
        return QStringLiteral("no se pudo escribir el archivo en el disco");
    temp.close();

    std::error_code ec;
    std::filesystem::rename(QFileInfo(temp.fileName()).filesystemFilePath(), target.filesystemFilePath(), ec);
    if (ec)
        return QStringLiteral("no se pudo reemplazar el archivo: %1").arg(QString::fromLocal8Bit(ec.message()));
    temp.setAutoRemove(false);
    return {};
}

} // namespace

QString ServiceConfigFile::folder() {
    return AppPaths::servicesDir();
}

QString ServiceConfigFile::path() {
    return QDir(folder()).filePath(QString::fromUtf8(fileName));
}

bool ServiceConfigFile::saveConfigs() {
    const QString target = path();
    QByteArray bytes;
    QString failure;
    const QString dir = folder();
    if (!QDir().mkpath(dir)) {
        failure = QStringLiteral("No se pudo crear la carpeta %1").arg(QDir::toNativeSeparators(dir));
    } else {
        try {
            bytes = dumpJsonBytes(DBConfig::fromPreferences().toJson());
        } catch (const CipherError &e) {
            failure = e.text();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure.isEmpty()) {
        // The old file, if any, stays as it was.
        error(QStringLiteral("Error validando configuraciones extra: ") + failure);
        return false;
    }
    if (!saveFile(bytes, target)) {
        error(QStringLiteral("No se pudo escribir Corvane.config en ") + QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

bool ServiceConfigFile::saveFile(const QByteArray &bytes, const QString &path) {
    QString failure;
    try {
        failure = writeReplacing(bytes, path);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        error(QStringLiteral("Error guardando archivo %1: %2").arg(QDir::toNativeSeparators(path), failure));
        return false;
    }
    return QFileInfo::exists(path);
}

} // namespace corvane
