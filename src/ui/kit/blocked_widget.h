#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

class QGraphicsOpacityEffect;

namespace corvane {

// Wraps a child: blocked draws it at opacity 0.6 and swallows every pointer press and key
// meant for it (the child keeps its own look and state); unblocked passes input through at
// full opacity.
class BlockedWidget : public QWidget {
    Q_OBJECT
public:
    BlockedWidget(bool blocked, QWidget *child, QWidget *parent = nullptr);

    void setBlocked(bool blocked);
    bool isBlocked() const { return m_blocked; }
    QWidget *child() const { return m_child; }
    double opacity() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_blocked = false;
    QPointer<QWidget> m_child;
    QWidget *m_shield;
    QGraphicsOpacityEffect *m_effect;
    QList<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_focusPolicies;
};

} // namespace corvane
