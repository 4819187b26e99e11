#pragma once

#include "records/usuario.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace corvane {

class ButtonTooltip;
class InputCheckBox;
class KitButton;
class LoginForm;
class TextFormField;

// The login and account-creation card of the login screen. Login mode: "Usuario",
// "Contraseña", "Recordar usuario", "Ingresar" and "Crear Cuenta"; register mode: the six
// account fields, "Crear Cuenta" and "¿Ya tienes una cuenta? Ingresa". The title row holds the
// store-URL pop-over. Every field is required; the texts of a failed check stand under it.
class LoginCard : public QFrame {
    Q_OBJECT

public:
    static inline const QString kRequired = QStringLiteral("Campo requerido*");
    static inline const QString kConfirmEmpty = QStringLiteral("Este campo es obligatorio");
    static inline const QString kMismatch = QStringLiteral("Las contraseñas no coinciden");

    explicit LoginCard(LoginForm &form, QWidget *parent = nullptr);

    bool registerMode() const { return m_registerMode; }
    void setRegisterMode(bool on);
    bool isBusy() const { return m_busy; }

    // Runs the primary button's action of the current mode.
    void submit();
    // Checks the visible fields and shows their texts; true when all pass.
    bool validate();
    // Empties the six account-creation fields.
    void clearFields();

    // The named fields, for tests and screenshots: "usuario", "contrasena", "nombre", "rfc",
    // "telefono", "correo", "clave", "confirmar", "urlTienda".
    QLineEdit *field(const QString &name) const;
    // The kit field around a named editor (not the pop-over's "urlTienda").
    TextFormField *textField(const QString &name) const;
    InputCheckBox *rememberBox() const { return m_remember; }
    // The text under a field (empty when it passed).
    QString errorOf(const QString &name) const;
    ButtonTooltip *storeUrlButton() const { return m_urlButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

signals:
    // The sign-in succeeded: the screen opens the application.
    void signedIn();

private:
    struct Field {
        QString name;
        TextFormField *input = nullptr;
    };

    struct FieldKind {
        bool hidden = false;
        bool digits = false;
        bool submits = false;
    };
    TextFormField *makeField(const QString &name, const QString &label, FieldKind kind);
    std::optional<QString> checkConfirmation(const QString &text) const;
    Field *find(const QString &name);
    const Field *find(const QString &name) const;
    void rebuildButtons();
    void setBusy(bool busy);
    void clearErrors();
    void runLogin();
    void runRegister();
    QWidget *buildStoreUrlPanel(class PopoverPanel &panel);

    LoginForm &m_form;
    QList<Field> m_fields;
    bool m_registerMode = false;
    bool m_busy = false;
    QLabel *m_title;
    QWidget *m_loginBox;
    QWidget *m_registerBox;
    InputCheckBox *m_remember = nullptr;
    QWidget *m_buttonRow;
    QLabel *m_waitNote;
    QPointer<KitButton> m_primary;
    QPointer<KitButton> m_secondary;
    ButtonTooltip *m_urlButton;
};

} // namespace corvane
