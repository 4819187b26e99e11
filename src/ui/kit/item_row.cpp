/*
 * Builds a coloured card for one list row, and the menu button that ends the row when the caller
 * supplies no trailing widget. The card's constructor derives its colours once and stacks the
 * title, key and detail labels beside a space left free for the icon; painting then adds only the
 * card shape and the icon behind those child widgets. The menu button turns its entries into
 * actions owned by its menu, each holding its own copy of the callback.
 */
#include "ui/kit/item_row.h"

#include "ui/kit/app_text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
constexpr int kRowHeight = 80;
constexpr int kGapBelow = 8;
constexpr int kIconSize = 38;
} // namespace

ItemRowCard::ItemRowCard(QWidget *besideTitle, const QColor &color, const QString &keyLine, const QString &detailLine,
                         OutlineIcon icon, const QString &title, const ItemRowExtras &extras, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon) {
    const bool dark = AppTheme::isDark();
    m_fill = color;
    // Halves whatever alpha the colour came with, so an opaque colour ends at 0.5. The text
    // contrast below is computed from the original colour, not from this fill.
    if (dark)
        m_fill.setAlphaF(color.alphaF() * 0.5);
    m_text = ColorsHelpers::contrastColor(color, dark ? 110 : 0);
    setFixedHeight(kRowHeight + kGapBelow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // The left margin of 65 clears the icon painted at x 15 with width 38, plus a gap of 12. The
    // bottom margin includes the 8 below the card, so the children stay within the painted 80 of
    // the 88 high widget.
    row->setContentsMargins(15 + kIconSize + 12, 6, 4, 6 + kGapBelow);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    const bool hasTitle = !title.isEmpty();
    if (hasTitle) {
        auto *titleRow = new QHBoxLayout;
        m_title = new AppTextLabel(SysText::simple(title, {.color = m_text, .fontSize = 14, .maxLines = 1}), this);
        titleRow->addWidget(m_title, 1);
        if (besideTitle)
            titleRow->addWidget(besideTitle, 0, Qt::AlignRight | Qt::AlignVCenter);
        texts->addLayout(titleRow);
    }
    // The key line may wrap to two lines only when the title or the detail is absent; with all
    // three present it gets one, to fit the fixed height.
    const int keyLines = hasTitle && !detailLine.isEmpty() ? 1 : 2;
    m_key = new AppTextLabel(
        SysText::simple(keyLine, {.color = m_text, .fontSize = 13, .height = 1.25, .maxLines = keyLines}), this);
    texts->addWidget(m_key);
    if (!detailLine.isEmpty()) {
        m_detail =
            new AppTextLabel(SysText::simple(detailLine, {.color = m_text, .fontSize = 12, .maxLines = 1}), this);
        texts->addWidget(m_detail);
    }
    texts->addStretch();
    row->addLayout(texts, 1);
    // A supplied trailing widget wins, and the custom items are then ignored. Otherwise a menu
    // button is made, even for an empty list, and the layout gives it this card as parent.
    m_trailing = extras.trailingWidget
                     ? extras.trailingWidget
                     : ItemRow::compactOptions(extras.customItems, {.colorIcon = m_text, .padding = 0});
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

void ItemRowCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), kRowHeight), 18, 18);
    painter.fillPath(shape, m_fill);
    OutlineIcons::paint(painter, QRectF(15, 9, kIconSize, kIconSize), m_icon, m_text);
}

ItemRowCard *ItemRow::itemRowCheckList(QWidget *besideTitle, const QColor &color, const QString &keyLine,
                                       const QString &detailLine, OutlineIcon icon, const QString &title,
                                       const ItemRowExtras &extras) {
    return new ItemRowCard(besideTitle, color, keyLine, detailLine, icon, title, extras);
}

QAction *ItemRow::itemPopup(const PopupItem &item, const QColor &iconColor, QObject *parent) {
    auto *action = new QAction(OutlineIcons::icon(item.icon, iconColor, 16), item.text, parent);
    // The callback is copied into the connection, so the action keeps working after the item
    // passed in is gone. An empty callback makes the entry do nothing.
    QObject::connect(action, &QAction::triggered, action, [onTap = item.onTap] {
        if (onTap)
            onTap();
    });
    return action;
}

QToolButton *ItemRow::compactOptions(const QList<PopupItem> &items, const CompactOptionsParams &params) {
    // Tints the button's own icon only; the menu entries below use the theme's icon colour.
    const QColor color = params.colorIcon.value_or(AppTheme::current().iconColor);
    auto *button = new QToolButton;
    button->setToolTip(QStringLiteral("Opciones"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: %1px; border: none; } "
                                         "QToolButton::menu-indicator { image: none; width: 0px; }")
                              .arg(params.padding));
    if (params.child) {
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        // Lets clicks on the child fall through to the button, which would otherwise not open its
        // menu.
        params.child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(params.child);
        button->setMinimumSize(params.child->sizeHint());
    } else {
        button->setIcon(OutlineIcons::icon(OutlineIcon::moreVert, color, 24));
        button->setIconSize(QSize(24, 24));
    }
    // The button is the parent because setMenu does not take ownership of the menu.
    auto *menu = new QMenu(button);
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Window, AppTheme::current().menuColor);
    menu->setPalette(palette);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px 0 10px; } "
                                       "QMenu::icon { padding-left: 10px; }"));
    for (const PopupItem &item : items)
        menu->addAction(itemPopup(item, AppTheme::current().iconColor, menu));
    button->setMenu(menu);
    return button;
}

} // namespace corvane
