#pragma once

#include "ui/kit/outline_icons.h"

#include <QAction>
#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace corvane {

class AppTextLabel;

// One entry of a pop-up menu: icon 16 and text, 10 apart; choosing it runs its tap action.
struct PopupItem {
    OutlineIcon icon;
    QString text;
    std::function<void()> onTap;
};

struct CompactOptionsParams {
    QWidget *child = nullptr;          // replaces the default menu icon
    std::optional<QColor> colorIcon{}; // none: the theme's icon colour
    int padding = 8;
};

struct ItemRowExtras {
    QList<PopupItem> customItems{};
    QWidget *trailingWidget = nullptr;
};

// A card row 80 high (radius 18, 8 below it) for lists of records.
class ItemRowCard : public QWidget {
    Q_OBJECT
public:
    ItemRowCard(QWidget *besideTitle, const QColor &color, const QString &keyLine, const QString &detailLine,
                OutlineIcon icon, const QString &title, const ItemRowExtras &extras, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    QColor textColor() const { return m_text; }
    AppTextLabel *titleLabel() const { return m_title; }
    AppTextLabel *keyLabel() const { return m_key; }
    AppTextLabel *detailLabel() const { return m_detail; }
    QWidget *trailing() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_text;
    OutlineIcon m_icon;
    AppTextLabel *m_title = nullptr;
    AppTextLabel *m_key = nullptr;
    AppTextLabel *m_detail = nullptr;
    QWidget *m_trailing = nullptr;
};

// The list-row helpers.
class ItemRow {
public:
    static ItemRowCard *itemRowCheckList(QWidget *besideTitle, const QColor &color, const QString &keyLine,
                                         const QString &detailLine, OutlineIcon icon, const QString &title,
                                         const ItemRowExtras &extras = {});
    // A menu button with the tooltip "Opciones" listing the entries.
    static QToolButton *compactOptions(const QList<PopupItem> &items, const CompactOptionsParams &params = {});
    static QAction *itemPopup(const PopupItem &item, const QColor &iconColor, QObject *parent);
};

} // namespace corvane
