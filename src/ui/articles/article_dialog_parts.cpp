/*
 * Builds the styled Qt widgets of the article dialogs from plain values and keeps no state between
 * calls. Colours pass through rgba() into style sheet text, and text() makes the wrapping labels
 * that the larger builders place in their layouts. statusMessage() turns the kind into a colour
 * and an icon and hands them with three labels to card(). The returned widgets have no parent, so
 * the caller has to place them in a layout or give them one, while widgets passed in end up owned
 * by the box that holds them.
 */
#include "ui/articles/article_dialog_parts.h"

#include "ui/theme/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The label's own pixel ratio goes into the pixmap call so the icon can match the screen's
// density, while the fixed size stays in logical pixels.
QLabel *iconLabel(OutlineIcon icon, int size, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(OutlineIcons::pixmap(icon, size, color, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// The alpha is a fraction from 0 to 1: white at 0.7 gives "rgba(255,255,255,0.7)".
QString ArticleDialogParts::rgba(const QColor &c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel *ArticleDialogParts::text(const QString &value, const QString &style) {
    auto *label = new QLabel(value);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// The success kind breaks out to the last return, so a value outside the enum is green too. With
// no default branch, a compiler can warn here when a kind is added.
QColor ArticleDialogParts::statusColor(SnackBarType type) {
    switch (type) {
    case SnackBarType::info:
        return QColor(0x21, 0x96, 0xF3);
    case SnackBarType::alert:
        return QColor(0xFF, 0xC1, 0x07);
    case SnackBarType::danger:
        return QColor(0xF4, 0x43, 0x36);
    case SnackBarType::success:
        break;
    }
    return QColor(0x4C, 0xAF, 0x50);
}

// Built like statusColor(). A new kind needs a case in both, because statusMessage() pairs their
// results on one card.
OutlineIcon ArticleDialogParts::statusIcon(SnackBarType type) {
    switch (type) {
    case SnackBarType::info:
        return OutlineIcon::info;
    case SnackBarType::alert:
        return OutlineIcon::warning;
    case SnackBarType::danger:
        return OutlineIcon::block;
    case SnackBarType::success:
        break;
    }
    return OutlineIcon::check;
}

QWidget *ArticleDialogParts::header(OutlineIcon icon, int iconSize, const QString &title, const QString &keyLine,
                                    const QList<QWidget *> &trailing) {
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("dialogHeader"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and the rounded corners on the strip. A rule without a
    // selector would also reach the labels and buttons inside it.
    strip->setStyleSheet(QStringLiteral("#dialogHeader { background: %1; border-top-left-radius: 16px; "
                                        "border-top-right-radius: 16px; }")
                             .arg(AppColors::scaffoldBackgroundColor.name()));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    row->addWidget(iconLabel(icon, iconSize, Qt::white, strip));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *titleLabel = text(title, QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titles->addWidget(titleLabel);
    titles->addWidget(text(keyLine, QStringLiteral("color: %1; font-size: 12px;").arg(rgba(Qt::white, 0.7))));
    // The stretch gives the titles all the spare width, which pushes the trailing widgets to the
    // right edge.
    row->addLayout(titles, 1);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    for (QWidget *w : trailing)
        actions->addWidget(w, 0, Qt::AlignVCenter);
    // Attaching this nested layout makes the strip the parent of the trailing widgets, so they are
    // deleted with it.
    row->addLayout(actions);
    return strip;
}

QWidget *ArticleDialogParts::divider() {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(rgba(Qt::white, 0.24)));
    return line;
}

// With no rows the box still shows its title and divider. Rows and actions become children of the
// box, so one widget can't be placed in two sections.
QWidget *ArticleDialogParts::detailSection(const QString &title, const QList<QWidget *> &rows,
                                           const QList<QWidget *> &actions) {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("detailSection"));
    box->setStyleSheet(QStringLiteral("#detailSection { background: %1; border-radius: 8px; }")
                           .arg(rgba(AppColors::scaffoldBackgroundColor, 0.3)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(5);
    QLabel *titleLabel = text(title, QStringLiteral("color: white; font-size: 14px; font-weight: 700;"));
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    // The title stretches, so the actions sit against the right edge.
    head->addWidget(titleLabel, 1);
    for (QWidget *a : actions)
        head->addWidget(a);
    column->addLayout(head);
    column->addWidget(divider());
    for (QWidget *r : rows)
        column->addWidget(r);
    return box;
}

// The name "card" and the selector in the style sheet belong together: a caller that renames the
// box must rewrite the sheet as well, as statusMessage() does.
QWidget *ArticleDialogParts::card(const QColor &color, OutlineIcon icon, int iconSize, const QList<QLabel *> &lines,
                                  int padding) {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("card"));
    box->setStyleSheet(QStringLiteral("#card { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(rgba(color, 0.1), rgba(color, 0.3)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(padding, padding, padding, padding);
    // The padding also sets the gap between icon and text: 16 gives 12, any other padding gives 8.
    row->setSpacing(padding == 16 ? 12 : 8);
    row->addWidget(iconLabel(icon, iconSize, color, box), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    for (int i = 0; i < lines.size(); ++i) {
        // The gap is 4 before each line after the first, except that the last of exactly three
        // gets 8. Three lines are spaced 4 then 8, two lines just 4.
        if (i > 0)
            column->addSpacing(i == lines.size() - 1 && lines.size() == 3 ? 8 : 4);
        column->addWidget(lines[i]);
    }
    row->addLayout(column, 1);
    return box;
}

// Three labels are passed even when the detail is empty, so the spacing of 4 then 8 applies and an
// empty detail still takes up its line.
QWidget *ArticleDialogParts::statusMessage(const QString &message, SnackBarType type, const QString &detail,
                                           const QString &title) {
    const QColor color = statusColor(type);
    QWidget *box = card(color, statusIcon(type), 24,
                        {text(title, QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(color.name())),
                         text(message, QStringLiteral("color: %1; font-size: 12px;").arg(rgba(Qt::white, 0.7))),
                         text(detail, QStringLiteral("color: white; font-size: 13px; font-weight: 600;"))},
                        16);
    box->setObjectName(QStringLiteral("statusCard"));
    // The sheet made by card() selects "#card", which no longer matches after the renaming.
    // Without this replacement the tint and the border would be lost.
    box->setStyleSheet(box->styleSheet().replace(QStringLiteral("#card"), QStringLiteral("#statusCard")));
    return box;
}

// Each part is left out when its text is empty, so the same row serves a lone value, a label with
// a value, or a value followed by a badge.
QWidget *ArticleDialogParts::infoRow(const QString &label, const QString &value, const QString &badge,
                                     const QColor &badgeColor, const QString &suffix) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(8);
    if (!label.isEmpty()) {
        auto *name = new QLabel;
        name->setFixedWidth(150);
        name->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(Qt::white, 0.7)));
        // A label too long for the fixed 150 width is cut with an ellipsis, colon included, so the
        // tooltip below carries the whole text.
        name->setText(name->fontMetrics().elidedText(label + QLatin1Char(':'), Qt::ElideRight, 150));
        name->setToolTip(label);
        layout->addWidget(name, 0, Qt::AlignTop);
    }
    if (!value.isEmpty()) {
        QLabel *shown = text(value, QStringLiteral("color: white;"));
        shown->setObjectName(QStringLiteral("infoValue"));
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Alone, the value takes the row's width; before a badge it keeps its own.
        layout->addWidget(shown, badge.isEmpty() && suffix.isEmpty() ? 1 : 0, Qt::AlignTop);
    }
    if (!badge.isEmpty()) {
        auto *pill = new QLabel(badge);
        pill->setObjectName(QStringLiteral("infoBadge"));
        pill->setStyleSheet(QStringLiteral("#infoBadge { background: %1; color: %2; border-radius: 4px; "
                                           "padding: 3px 6px; font-weight: 600; }")
                                .arg(rgba(badgeColor, 0.2), badgeColor.name()));
        layout->addWidget(pill, 0, Qt::AlignTop);
    }
    if (!suffix.isEmpty())
        layout->addWidget(text(suffix, QStringLiteral("color: white;")), 0, Qt::AlignTop);
    // A value on its own already stretches over the row. In the other cases this stretch takes the
    // spare width and keeps the parts together at the left, as with a value and its badge.
    if (!badge.isEmpty() || !suffix.isEmpty() || value.isEmpty())
        layout->addStretch(1);
    return row;
}

} // namespace corvane
