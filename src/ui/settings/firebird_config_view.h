#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace corvane {

class AppContext;
class AppTextLabel;
class FirebirdSettings;
class InputCheckBox;
class KitButton;
class TextFormField;

// The "Base de datos" settings tab: the operating-mode check box (installs or removes the
// external sync service) and the Firebird connection form of the service mode. Shows a
// progress mark while the service's state is asked, and only an error notice when it cannot
// be read.
class FirebirdConfigView : public QWidget {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Configuración de conexión debe Base de Datos (Firebird)");
    static inline const QString kSwitchLabel = QStringLiteral("Usar Servicio Sincronizador");
    static inline const QString kActiveNote =
        QStringLiteral("El servicio está activo. No se puede cambiar la configuración.");
    static inline const QString kIdleNote = QStringLiteral("Configuración no es necesaria en este momento.");

    explicit FirebirdConfigView(AppContext &context, QWidget *parent = nullptr);
    ~FirebirdConfigView() override;

    FirebirdSettings &state() { return *m_state; }
    InputCheckBox *switchBox() const { return m_switch; }
    TextFormField *hostField() const { return m_host; }
    TextFormField *portField() const { return m_port; }
    TextFormField *pathField() const { return m_path; }
    TextFormField *userField() const { return m_user; }
    // The password field shown now ("password" or "Nueva contraseña").
    TextFormField *passwordField() const;
    KitButton *connectButton() const { return m_connect; }
    AppTextLabel *noteLabel() const { return m_note; }
    // The removal dialog while it is open.
    QDialog *uninstallDialog() const { return m_dialog; }
    // The file dialog of the path picker; tests and the screenshot tool replace it.
    void setFileDialog(std::function<QString(const QString &startFolder)> dialog) { m_fileDialog = std::move(dialog); }

    // True when the form can be edited: no connection test runs, the service mode is on and
    // the service is not active.
    bool isEditable() const;

private:
    QWidget *buildForm();
    void refresh();
    void rebuildSwitch();
    void onSwitch(bool value);
    void openUninstallDialog();
    void pickPath();
    void submit();

    AppContext &m_context;
    std::unique_ptr<FirebirdSettings> m_state;
    std::function<QString(const QString &)> m_fileDialog;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_switchRow = nullptr;
    InputCheckBox *m_switch = nullptr;
    TextFormField *m_host = nullptr;
    TextFormField *m_port = nullptr;
    TextFormField *m_path = nullptr;
    TextFormField *m_user = nullptr;
    TextFormField *m_password = nullptr;
    TextFormField *m_newPassword = nullptr;
    QWidget *m_passwordRow = nullptr;
    QWidget *m_newPasswordRow = nullptr;
    KitButton *m_connect = nullptr;
    AppTextLabel *m_note = nullptr;
    QPointer<QDialog> m_dialog;
};

} // namespace corvane
