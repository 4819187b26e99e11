#pragma once

#include "ui/kit/dropdown_look.h"
#include "ui/kit/outlined_box.h"

#include <QStringList>

class QFrame;
class QListWidget;

namespace corvane {

// A single-choice dropdown: a closed field that shows the chosen entry (or the hint) with an
// arrow, and a list that opens under it. The entries are given as their display texts; the
// owner maps an index back to its value.
class ChoiceDropdown : public OutlinedBox {
    Q_OBJECT
public:
    explicit ChoiceDropdown(const DropdownLook &look, QWidget *parent = nullptr);
    ~ChoiceDropdown() override;

    void setDropdownLook(const DropdownLook &look);
    const DropdownLook &dropdownLook() const { return m_look; }
    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    void setCurrentIndex(int index); // -1: nothing chosen
    int currentIndex() const { return m_current; }
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    // The text the closed field shows: the chosen entry, else the hint.
    QString headerText() const;
    bool isHintShown() const { return m_current < 0; }
    void setChoiceEnabled(bool enabled);
    bool isChoiceEnabled() const { return m_enabled; }

    bool isOpen() const;
    void open();
    void closeList();
    QListWidget *list() const { return m_list; }
    // What choosing an entry in the open list does.
    void choose(int index);

    QSize sizeHint() const override;

signals:
    void opened();
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refreshBox();
    QFont entryFont() const;
    QFont hintFont() const;

    DropdownLook m_look;
    QStringList m_items;
    int m_current = -1;
    QString m_hint;
    bool m_enabled = true;
    bool m_hovered = false;
    QFrame *m_popup;
    QListWidget *m_list;
};

} // namespace corvane
