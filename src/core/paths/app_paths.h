#pragma once

#include <QString>

namespace corvane {

// Folders the program keeps its files in. The base is the folder of the running
// executable; the environment variable CORVANE_BASE_DIR (or setBaseDirForTests)
// replaces it, so tests never write beside the test binary.
class AppPaths {
public:
    static QString baseDir();
    static void setBaseDirForTests(const QString &dir); // empty restores the default
    // baseDir()/CorvaneErp: daily log files.
    static QString logDir();
    // baseDir()/CorvaneErp/CorvaneErp: the SQLite database folder.
    static QString sqliteDir();
    // baseDir()/CorvaneServices: the external sync service and its configuration.
    static QString servicesDir();
};

} // namespace corvane
