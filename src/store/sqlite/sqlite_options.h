#pragma once

#include <QString>

namespace corvane {

// Where a database object keeps its file and how long it waits for a lock. The defaults
// are the program's; tests give a folder of their own and a short busy timeout.
struct SqliteOptions {
    static constexpr int defaultBusyTimeoutMs = 5000;

    QString directory; // empty: AppPaths::sqliteDir()
    QString fileName = QStringLiteral("corvaneErp.sqlite");
    int busyTimeoutMs = defaultBusyTimeoutMs;

    // The standard file: "corvaneErp.sqlite" in "CorvaneErp/CorvaneErp" under the base folder.
    static SqliteOptions standard();
    QString filePath() const;
};

} // namespace corvane
