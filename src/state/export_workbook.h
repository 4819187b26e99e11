#pragma once

#include "state/export_row.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class CancellationToken;
class UiState;

// The workbook step of the spreadsheet export: one sheet "Hoja1" of 18 columns, a header row
// and one row per article, written by libxlsxwriter in its constant-memory mode (each row goes
// to a temporary file as it is made), then saved through the save-as dialog or, with the window
// hidden in the tray, straight into the Downloads folder. Every text is written as a text cell
// (a name such as "=1+1" stays a text) and the stock, price and weight as numbers.
class ExportWorkbook {
public:
    static inline const QStringList kHeaders{
        QStringLiteral("clave"),         QStringLiteral("sku"),        QStringLiteral("nombre"),
        QStringLiteral("descripcion"),   QStringLiteral("existencia"), QStringLiteral("precio"),
        QStringLiteral("codigo_barras"), QStringLiteral("peso"),       QStringLiteral("marca"),
        QStringLiteral("longitud"),      QStringLiteral("altura"),     QStringLiteral("ancho"),
        QStringLiteral("imagen1"),       QStringLiteral("imagen2"),    QStringLiteral("imagen3"),
        QStringLiteral("imagen4"),       QStringLiteral("imagen5"),    QStringLiteral("remplazar_imagenes")};
    static inline const QString kSheetName = QStringLiteral("Hoja1");
    static inline const QString kFileStem = QStringLiteral("articulos_velnor");
    static inline const QString kMimeType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    static inline const QString kSaveAsFallback = QStringLiteral("Archivo guardado correctamente.");

    // Asks the user where to save (the suggested file name given, ".xlsx" included); the chosen
    // path, or none when the user closed the dialog without choosing.
    using SaveAsPrompt = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;
    using Progress = std::function<void(double share, const QString &status)>;

    struct Request {
        std::shared_ptr<const std::vector<ExportRow>> rows;
        std::shared_ptr<CancellationToken> token;
        std::function<bool()> inBackground; // asked once, when the file is to be saved
        Progress progress;
        SaveAsPrompt saveAs;
        UiState *ui = nullptr; // the application block while the dialog is open
        QString downloadsDir;  // empty: the platform's
    };
    struct Result {
        bool ok = false;
        QString message;
    };

    // Builds and saves the workbook. Answers the message of the save or the failure's text;
    // raises only the cancellation (the token's, or the user's in the save-as dialog).
    static QCoro::Task<Result> generate(Request request);

    // Writes the workbook to `path`; the error's text, or none. Raises the token's cancellation
    // before each row and before the file is finished.
    static QCoro::Task<std::optional<QString>> write(QString path, std::shared_ptr<const std::vector<ExportRow>> rows,
                                                     std::shared_ptr<CancellationToken> token, Progress progress);

    // yyyyMMdd_HHmmss of the given local time.
    static QString timestamp(const QDateTime &local);
    // The user's Downloads folder, or the documents folder when the platform reports none.
    static QString downloadsDir();
};

} // namespace corvane
