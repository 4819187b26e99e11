/*
 * Supplies the program's default options and builds the database path, falling back to the
 * standard folder whenever directory is empty.
 */
#include "store/sqlite/sqlite_options.h"

#include "core/paths/app_paths.h"

#include <QDir>

namespace corvane {

SqliteOptions SqliteOptions::standard() {
    SqliteOptions options;
    options.directory = AppPaths::sqliteDir();
    return options;
}

QString SqliteOptions::filePath() const {
    const QString dir = directory.isEmpty() ? AppPaths::sqliteDir() : directory;
    return QDir(dir).filePath(fileName);
}

} // namespace corvane
