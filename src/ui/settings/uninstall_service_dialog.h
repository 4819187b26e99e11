#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

namespace corvane {

class KitButton;

// Asks before the external sync service is stopped and removed. "Desinstalar" keeps the
// dialog open while the removal runs and closes it (accepted) only when the removal answers
// true; "Cancelar" and the close icon reject it.
class UninstallServiceDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Desactivar Servicio Sincronizador");
    static inline const QString kMessage =
        QStringLiteral("¿Estás seguro de que deseas desactivar el servicio sincronizador?\nEl servicio "
                       "sincronizador será desactivado y desinstalado.");
    static constexpr int kMaxWidth = 920;

    using Removal = std::function<QCoro::Task<bool>()>;

    explicit UninstallServiceDialog(Removal removal, QWidget *parent = nullptr);

    KitButton *cancelButton() const { return m_cancel; }
    KitButton *uninstallButton() const { return m_uninstall; }
    bool isRunning() const { return m_running; }
    // Not while the removal runs: its outcome decides.
    void reject() override;

signals:
    // The removal ended (true: done, the dialog closes).
    void removalFinished(bool done);

private:
    void start();
    QCoro::Task<void> run();
    void setRunning(bool running);

    Removal m_removal;
    KitButton *m_cancel;
    KitButton *m_uninstall;
    bool m_running = false;
};

} // namespace corvane
