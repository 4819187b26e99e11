#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace corvane {

// The dim layer over the window beneath a dialog that a press outside the dialog closes
// (rejected). The toolkit's own modal block would drop that press before any widget saw it, so
// such a dialog is shown without it and the layer blocks the page in its place: it takes every
// press, wheel turn and hover meant for the page and hands the window's activation back to the
// dialog. Dialogs opened from it keep the usual modal block.
class OutsideTapBarrier : public QWidget {
    Q_OBJECT
public:
    // Black at 54 %, as the page is dimmed under every dialog of this kind.
    static constexpr int kDimAlpha = 138;

    // Gives `dialog` a layer over its parent's window; a dialog without a parent keeps the
    // usual modal block.
    static void install(QDialog *dialog);
    // The layer of a dialog, when it has one.
    static OutsideTapBarrier *of(const QDialog *dialog);

    QDialog *dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    OutsideTapBarrier(QDialog *dialog, QWidget *host);
    void cover();

    QPointer<QDialog> m_dialog;
    const QObject *m_watched; // the dialog, compared only: it may be half destroyed by then
    QWidget *m_host;
    bool m_pressed = false;
};

} // namespace corvane
