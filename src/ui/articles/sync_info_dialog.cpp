/*
 * Shows a title, a column of coloured text lines and a button that closes the dialog as accepted.
 * The constructor creates the line column first and then fills it through setLines, which also
 * replaces the whole set later. Each line's tone becomes a colour in its label's own style sheet,
 * together with its size and weight.
 */
#include "ui/articles/sync_info_dialog.h"

#include "ui/theme/app_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Muted leaves the switch and shares the final return with any value outside the enum.
QColor toneColor(SyncInfoLine::Tone tone) {
    switch (tone) {
    case SyncInfoLine::Tone::green:
        return AppColors::buttonPrimary;
    case SyncInfoLine::Tone::orange:
        return AppColors::alertColor;
    case SyncInfoLine::Tone::red:
        return AppColors::errorColor;
    case SyncInfoLine::Tone::muted:
        break;
    }
    return AppColors::white(70);
}

} // namespace

SyncInfoDialog::SyncInfoDialog(const QList<SyncInfoLine> &lines, QWidget *parent, const QString &title)
    : QDialog(parent) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("syncInfoDialog"));
    // The selector names this dialog, so the background does not spread to the labels and the
    // button.
    setStyleSheet(QStringLiteral("#syncInfoDialog { background: %1; }").arg(AppColors::canvasColor.name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    outer->setSpacing(16);
    auto *heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("color: white; font-size: 18pt; font-weight: 600;"));
    outer->addWidget(heading);
    // The lines have a layout of their own, so later ones still land between the heading and the
    // button.
    m_column = new QVBoxLayout;
    m_column->setSpacing(12);
    outer->addLayout(m_column);
    setLines(lines);
    auto *close = new QPushButton(kClose, this);
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 6px 12px; }")
                             .arg(AppColors::buttonPrimary.name()));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(close, 0, Qt::AlignRight);
}

void SyncInfoDialog::setLines(const QList<SyncInfoLine> &lines) {
    // Deleting a label also takes it out of the layout. Pointers obtained earlier from lineLabels
    // are invalid after this.
    qDeleteAll(m_lines);
    m_lines.clear();
    for (const SyncInfoLine &line : lines) {
        auto *label = new QLabel(line.text, this);
        const QColor color = toneColor(line.tone);
        label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4); font-size: %5pt; font-weight: %6;")
                                 .arg(color.red())
                                 .arg(color.green())
                                 .arg(color.blue())
                                 .arg(color.alphaF())
                                 .arg(line.pointSize)
                                 .arg(line.bold ? 700 : 400));
        m_column->addWidget(label);
        m_lines.append(label);
    }
}

} // namespace corvane
