#pragma once

#include "state/sync_info_lines.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace corvane {

// A page's synchronisation information: a dark card with its title, the lines in one column
// and a single "Cerrar". In service mode the owner hands it new lines as the service's state
// arrives.
class SyncInfoDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QString kTitle = SyncInfoLines::kArticlesTitle;
    static inline const QString kClose = QStringLiteral("Cerrar");

    explicit SyncInfoDialog(const QList<SyncInfoLine> &lines, QWidget *parent = nullptr, const QString &title = kTitle);

    QList<QLabel *> lineLabels() const { return m_lines; }
    void setLines(const QList<SyncInfoLine> &lines);

private:
    QList<QLabel *> m_lines;
    QVBoxLayout *m_column;
};

} // namespace corvane
