#pragma once

#include <QFrame>
#include <QPointer>

namespace corvane {

// A panel that floats over the window, anchored to a control: above or below it, its edge
// kept inside the window. Escape (the desktop's Back) or a press outside hides it; Escape is
// consumed while it is shown. It fades in when shown.
class PopoverPanel : public QFrame {
    Q_OBJECT
public:
    enum class Direction { below, above };

    explicit PopoverPanel(QWidget *anchor);
    ~PopoverPanel() override;

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The side ButtonTooltip chooses: with a window over 500 high, above when the anchor's
    // top lies below the middle, else below; with 500 or less, always above.
    static Direction directionFor(int windowHeight, int anchorTop);

    void showAt(Direction direction);
    Direction direction() const { return m_direction; }

signals:
    void hidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_content;
    Direction m_direction = Direction::below;
};

} // namespace corvane
