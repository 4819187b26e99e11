/*
 * Resolves the program's folders from one base, worked out anew on each call: the test override
 * wins, then the environment variable, then the executable's folder.
 */
#include "core/paths/app_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace corvane {

namespace {
QString &overrideDir() {
    static QString dir;
    return dir;
}
} // namespace

QString AppPaths::baseDir() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    // An empty variable counts as unset.
    const QString env = qEnvironmentVariable("CORVANE_BASE_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // applicationDirPath() needs the application object; before it exists the working directory
    // serves.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void AppPaths::setBaseDirForTests(const QString &dir) {
    overrideDir() = dir;
}

QString AppPaths::logDir() {
    return QDir(baseDir()).filePath(QStringLiteral("CorvaneErp"));
}

QString AppPaths::sqliteDir() {
    return QDir(baseDir()).filePath(QStringLiteral("CorvaneErp/CorvaneErp"));
}

QString AppPaths::servicesDir() {
    return QDir(baseDir()).filePath(QStringLiteral("CorvaneServices"));
}

} // namespace corvane
