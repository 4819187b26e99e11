#pragma once

#include "state/message_sink.h"

#include <QFrame>
#include <QPointer>
#include <QQueue>

class QLabel;
class QTimer;

namespace corvane {

// The window's messenger: shows the messages of the snack-bar service one at a time, each for
// 3 seconds (through the pause seam), in the order asked for. It floats over the bottom of the
// window as a frameless tool window that never takes the focus, so it stays visible above the
// program's dialogs too. A close button or a horizontal swipe hides a message at once.
class SnackBarOverlay : public QFrame, public MessageSink {
    Q_OBJECT

public:
    static constexpr int kShownMs = 3000;

    explicit SnackBarOverlay(QWidget *window);

    void show(const UserMessage &message) override;

    // The message on show, if any, and how many wait.
    std::optional<UserMessage> current() const { return m_current; }
    int waiting() const { return int(m_queue.size()); }
    QString shownText() const;

    // Width for a window width: 400 design units scaled, kept within 500..700.
    static int widthFor(int windowWidth);
    // `text` cut to at most `maxLines` lines of `width` with an ellipsis.
    static QString elideToLines(const QString &text, const QFont &font, int width, int maxLines);

    // Hides the message on show (the close button).
    void dismiss();

signals:
    void messageShown(const corvane::UserMessage &message);
    void messageHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showNext();
    void place();

    QPointer<QWidget> m_window;
    QQueue<UserMessage> m_queue;
    std::optional<UserMessage> m_current;
    QLabel *m_icon;
    QLabel *m_text;
    QTimer *m_timer;
    QColor m_background;
    int m_pressX = -1;
};

} // namespace corvane
