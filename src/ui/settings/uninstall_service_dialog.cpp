/*
 * Asks for confirmation, then runs the removal it was given without blocking the event loop. The
 * uninstall button leads through start() to the coroutine run(), which marks the dialog as
 * running, awaits the removal and reports its answer. While m_running is set, a second start and a
 * rejection are both ignored. An answer of false leaves the dialog open with its buttons restored.
 */
#include "ui/settings/uninstall_service_dialog.h"

#include "sync/job/start_detached.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/button_look.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

PrimaryButtonOptions uninstallOptions(bool running) {
    PrimaryButtonOptions options;
    options.text = QStringLiteral("Desinstalar");
    options.isLoading = running;
    options.padHor = 18;
    return options;
}

// The secondary look is converted to primary options, so both buttons can go through
// resolvePrimaryButton() in setRunning().
PrimaryButtonOptions cancelOptions(bool running) {
    SecondaryButtonOptions secondary;
    secondary.text = QStringLiteral("Cancelar");
    secondary.enable = !running;
    PrimaryButtonOptions options = Buttons::secondaryOptions(secondary, AppTheme::current());
    options.padHor = 18;
    return options;
}

} // namespace

UninstallServiceDialog::UninstallServiceDialog(Removal removal, QWidget *parent)
    : QDialog(parent)
    , m_removal(std::move(removal)) {
    setWindowTitle(kTitle);
    setMaximumWidth(kMaxWidth);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::current().cardColor);
    setPalette(palette);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto *title = new AppTextLabel(SysText::cardTitle(kTitle), this);
    auto *message = new AppTextLabel(SysText::simple(kMessage, {.fontSize = 13}), this);
    layout->addWidget(title);
    layout->addWidget(message);

    m_cancel = Buttons::buttonPrimary([this] { reject(); }, cancelOptions(false));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_uninstall = Buttons::buttonPrimary([this] { start(); }, uninstallOptions(false));
    m_uninstall->setObjectName(QStringLiteral("uninstallButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_uninstall);
    layout->addLayout(buttons);
}

void UninstallServiceDialog::setRunning(bool running) {
    m_running = running;
    m_uninstall->setLook(resolvePrimaryButton(uninstallOptions(running), true, AppTheme::current()));
    m_cancel->setLook(resolvePrimaryButton(cancelOptions(running), true, AppTheme::current()));
}

// QDialog also sends the Escape key and the window's close button through reject(), so this one
// test covers them along with the cancel button.
void UninstallServiceDialog::reject() {
    if (!m_running)
        QDialog::reject();
}

void UninstallServiceDialog::start() {
    if (m_running)
        return;
    startDetached(run(), QStringLiteral("UninstallServiceDialog"));
}

QCoro::Task<void> UninstallServiceDialog::run() {
    QPointer<UninstallServiceDialog> self(this);
    // A QCoro task starts at once, so the flag is already set when start() gets its task and a
    // further press is turned away.
    setRunning(true);
    const bool done = co_await m_removal();
    // The dialog may be deleted during the wait; the guarded pointer is then null and no member
    // may be touched.
    if (!self)
        co_return;
    // The flag is cleared before the signal, so receivers find isRunning() false.
    setRunning(false);
    emit removalFinished(done);
    if (done)
        accept();
}

} // namespace corvane
