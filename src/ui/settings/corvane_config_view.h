#pragma once

#include "ui/dialogs/custom_dialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace corvane {

class AppContext;
class AsyncDropdownRow;
class KitButton;
class PlatformSessionSettings;
class SelectableButton;
class TextFormField;

// The "Corvane Web" settings tab: the signed-in platform account and its branch ("Usuario
// Registrado"), or the registration of a new user ("Nuevo Usuario"); "Guardar y Reconectar"
// runs the mode's action and, on a branch move, can ask whether to keep the local settings.
class CorvaneConfigView : public QWidget {
    Q_OBJECT

public:
    enum class Mode { registered, newUser };
    static inline const QString kTitle = QStringLiteral("Configuración de sesión Corvane Web");
    static inline const QString kAction = QStringLiteral("Guardar y Reconectar");

    explicit CorvaneConfigView(AppContext &context, QWidget *parent = nullptr);
    ~CorvaneConfigView() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    PlatformSessionSettings &state() { return *m_state; }
    const QList<SelectableButton *> &modeButtons() const { return m_modeButtons; }
    // The fields of the current mode, top to bottom.
    const QList<TextFormField *> &fields() const { return m_fields; }
    AsyncDropdownRow *branchRow() const { return m_branch; }
    KitButton *actionButton() const { return m_action; }
    // The keep question while it is open.
    CustomDialog *keepDialog() const { return m_dialog; }

    // "Guardar y Reconectar": validates the form and starts the mode's action; false when the
    // form is not valid.
    bool submit();

private:
    void rebuild();
    void scheduleRebuild();
    QWidget *buildRegistered();
    QWidget *buildNewUser();
    QWidget *fieldRow(const QString &label, TextFormField *field);
    void askKeep();
    void clearFields();

    AppContext &m_context;
    std::unique_ptr<PlatformSessionSettings> m_state;
    Mode m_mode = Mode::registered;
    QVBoxLayout *m_body = nullptr;
    QPointer<QWidget> m_content;
    QList<SelectableButton *> m_modeButtons;
    QList<TextFormField *> m_fields;
    AsyncDropdownRow *m_branch = nullptr;
    KitButton *m_action = nullptr;
    QPointer<CustomDialog> m_dialog;
    // The new-user form, kept across rebuilds: name, RFC, phone, e-mail, password, confirmation.
    QStringList m_newUser = QStringList(6);
    bool m_rebuildPending = false;
};

} // namespace corvane
