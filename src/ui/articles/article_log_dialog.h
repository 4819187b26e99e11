#pragma once

#include "core/log/app_logger.h"
#include "records/articulo.h"

#include <QDialog>

namespace corvane {

// The synchronisation log of one article: a status card, the log entries of its key taken
// when the dialog opens, and the article's basic data. A tap outside closes it.
class ArticleLogDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Logs de Sincronización");
    static inline const QString kNoLogs = QStringLiteral("No hay logs registrados para este artículo. ");
    static inline const QString kRetry =
        QStringLiteral("Intenta sincronizarlo nuevamente usando la opcion Registrar Artículo.");

    // The texts of the dialog, in order, for a look without drawing it.
    struct Texts {
        QString statusTitle;
        QString statusMessage;
        QString keyLine;
        QStringList entries; // the entries' messages; empty: the notice below
        QString notice;
        QList<std::pair<QString, QString>> info;
    };
    static Texts textsFor(const Articulo &articulo, const QList<LogEntry> &entries);
    // Whether an entry is drawn as a failure.
    static bool isFailure(const LogEntry &entry);

    ArticleLogDialog(const Articulo &articulo, QWidget *parent = nullptr);

    const Texts &texts() const { return m_texts; }

private:
    Texts m_texts;
};

} // namespace corvane
