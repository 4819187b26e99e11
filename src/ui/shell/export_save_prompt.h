#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane {

// The save-as dialog of the spreadsheet export: opens in the Downloads folder with the
// suggested name and waits, without blocking the event loop, for the user's choice.
class ExportSavePrompt {
public:
    static inline const QString kTitle = QStringLiteral("Guardar archivo Excel");
    static inline const QString kFilter = QStringLiteral("Libro de Excel (*.xlsx)");

    // The chosen path (".xlsx" added when the name has no extension), or none when the user
    // closed the dialog without choosing.
    static QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> parent, QString suggestedName);
};

} // namespace corvane
