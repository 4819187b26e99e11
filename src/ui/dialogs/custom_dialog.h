#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace corvane {

class AppTextLabel;
class KitButton;

// What a screen passes to the alert dialog. `content` and `extraAction` become the dialog's.
struct CustomDialogOptions {
    QString title;
    QWidget *content = nullptr;     // the body; replaces `message`
    std::optional<QString> message; // the body text when there is no content
    QString textConfirm = QStringLiteral("Aceptar");
    std::function<void()> onConfirm; // started, not waited for
    bool showCancel = true;
    QString textCancel = QStringLiteral("Cancelar");
    std::function<void()> onCancel; // replaces closing the dialog
    bool keepOpen = false;          // the screen closes the dialog after a confirm
    bool loadingOnConfirm = false;  // a confirm puts the dialog into its loading state
    std::optional<bool> isLoading;  // when given, the confirm button's busy state
    double maxWidth = 550;
    bool enableConfirm = true;
    QWidget *extraAction = nullptr; // after the confirm button
    bool closeOnOutsideTap = false; // a tap on the dimmed page around it closes it, rejected
};

// The program's alert dialog: a title row with a close icon, a body and the cancel, confirm
// and extra actions. It closes accepted (the result true) after a confirm unless it is kept
// open, and rejected (no result) through the close icon, the default cancel or Escape (and a
// tap outside it, when its options ask for that).
class CustomDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 35;
    static constexpr int kMinBodyWidth = 400;
    static constexpr int kWindowMargin = 24;

    explicit CustomDialog(CustomDialogOptions options, QWidget *parent = nullptr);

    // The body width for the dialog's maximum width at a window's text scale.
    static int bodyWidthFor(double maxWidth, double textScale);

    // True after a confirm closed it, none otherwise.
    std::optional<bool> outcome() const;

    bool isLoadingState() const { return m_loading; }
    // The screen's busy state for the confirm button (the `isLoading` option), on a rebuild.
    void setConfirmLoading(std::optional<bool> isLoading);
    void setConfirmEnabled(bool enabled);
    // The confirm button's text, on a rebuild (a count in it, say).
    void setConfirmText(const QString &text);

    KitButton *confirmButton() const { return m_confirm; }
    KitButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }
    AppTextLabel *titleLabel() const { return m_title; }
    QWidget *body() const { return m_body; }

    // The two presses, as the buttons run them.
    void pressConfirm();
    void pressCancel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshButtons();
    void fitToWindow();

    CustomDialogOptions m_options;
    bool m_loading = false;
    AppTextLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_body = nullptr;
    KitButton *m_cancel = nullptr;
    KitButton *m_confirm = nullptr;
};

} // namespace corvane
