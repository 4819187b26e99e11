/*
 * Assembles plain Qt widgets into the pieces that dialogs stack in a column. A caller first gets
 * the scrolling body and its column, then adds boxes, rows and titles to that column. The pieces
 * are created without a parent, so each one belongs to the caller until a layout or a dialog takes
 * it over.
 */
#include "ui/sales/sale_dialog_parts.h"

#include "ui/theme/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Style sheet text for a see-through colour, needed because QColor::name() leaves the alpha out.
// Pure red at 0.1 gives "rgba(255,0,0,0.1)".
QString rgba(const QColor &c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

QWidget *SaleDialogParts::scrollingBody(int maxWidth, int maxHeight, QVBoxLayout *&column) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the viewport's width, so long values wrap; with the horizontal
    // bar off, wider content would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumSize(maxWidth, maxHeight);
    // The minimum may not exceed the maximum: a limit of 700 gives 520, a limit of 400 gives 400.
    scroll->setMinimumWidth(std::min(maxWidth, 520));
    auto *inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(20);
    // The layout is already installed at this point, as QScrollArea expects of the widget it is
    // given. The scroll area now owns the inner widget.
    scroll->setWidget(inner);
    return scroll;
}

QLabel *SaleDialogParts::title(const QString &text) {
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    return label;
}

QWidget *SaleDialogParts::infoRow(const QString &label, const QString &value, int labelWidth, bool highlight) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(label + QLatin1Char(':'));
    // A fixed width rather than a minimum, so values start at the same x in rows stacked above
    // each other.
    name->setFixedWidth(labelWidth);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::gris.name()));
    auto *shown = new QLabel(value);
    // Lets the user select and copy a folio or an order number.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setWordWrap(true);
    if (highlight)
        shown->setStyleSheet(
            QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(AppColors::buttonPrimary.name()));
    layout->addWidget(name);
    layout->addWidget(shown, 1);
    return row;
}

// Background and border come from the same colour at different strengths, so one argument sets the
// whole look. An empty title still adds its label above the lines.
QWidget *SaleDialogParts::statusBox(const QColor &color, const QString &titleText, const QStringList &lines) {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("saleStatusBox"));
    box->setStyleSheet(QStringLiteral("#saleStatusBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(rgba(color, 0.1), rgba(color, 0.5)));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *head = new QLabel(titleText);
    head->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: %1;").arg(color.name()));
    layout->addWidget(head);
    for (const QString &line : lines) {
        auto *text = new QLabel(line);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text);
    }
    return box;
}

// Takes over the rows: adding them to the layout makes the box their parent, so a row cannot be
// reused in another section. The parameter is called titleText because the name title would hide
// the title() function called below.
QWidget *SaleDialogParts::section(const QString &titleText, const QList<QWidget *> &rows) {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("saleSection"));
    box->setStyleSheet(QStringLiteral("#saleSection { border: 1px solid %1; border-radius: 8px; }")
                           .arg(AppColors::fieldBorder.name()));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(title(titleText));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::fieldBorder.name()));
    layout->addWidget(divider);
    for (QWidget *row : rows)
        layout->addWidget(row);
    return box;
}

} // namespace corvane
