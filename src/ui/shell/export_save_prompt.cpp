/*
 * Runs the save dialog as a coroutine: it is opened, the coroutine suspends until the finished
 * signal, and the path is read before the dialog is disposed of.
 */
#include "ui/shell/export_save_prompt.h"

#include "state/export_workbook.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>

namespace corvane {

QCoro::Task<std::optional<QString>> ExportSavePrompt::ask(QPointer<QWidget> parent, QString suggestedName) {
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, kTitle, QDir(ExportWorkbook::downloadsDir()).filePath(suggestedName), kFilter);
    dialog->setObjectName(QStringLiteral("export_save_dialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("xlsx"));
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> chosen;
    // The parent owns the dialog and may be destroyed during the wait, so it is touched only while
    // the QPointer still holds it.
    if (dialog) {
        const QStringList files = dialog->selectedFiles();
        if (code == QDialog::Accepted && !files.isEmpty() && !files.constFirst().isEmpty())
            chosen = files.constFirst();
        dialog->deleteLater();
    }
    co_return chosen;
}

} // namespace corvane
