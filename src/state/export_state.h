#pragma once

#include "state/export_row.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// What the screens show of the spreadsheet export.
struct ExportArtState {
    bool isRunning = false;
    double progress = 0.0; // 0 to 1
    QString status = QStringLiteral("Listo");
    bool inBackground = false; // the main window is hidden in the tray
    // The rows, with their images, of the last successful full export (shared, never changed).
    std::shared_ptr<const std::vector<ExportRow>> cachedArts;
    std::optional<QDateTime> lastExportAt; // the end of the last successful export, full or cached
    std::optional<QString> lastFilePath;   // the message of the last successful cached export

    bool hasCache() const { return cachedArts && !cachedArts->empty(); }
};

} // namespace corvane
