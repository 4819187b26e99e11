#pragma once

#include "ui/articles/article_page_actions.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace corvane {

// The article page's synchronisation information: a dark card with its title, the lines in
// one column and a single "Cerrar".
class SyncInfoDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Info de Sincronización");
    static inline const QString kClose = QStringLiteral("Cerrar");

    explicit SyncInfoDialog(const QList<SyncInfoLine> &lines, QWidget *parent = nullptr);

    QList<QLabel *> lineLabels() const { return m_lines; }
    void setLines(const QList<SyncInfoLine> &lines);

private:
    QList<QLabel *> m_lines;
    QVBoxLayout *m_column;
};

} // namespace corvane
