#pragma once

#include "records/usuario.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace corvane {

class ButtonTooltip;
class KitButton;
class LoginForm;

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
    // The text under a field (empty when it passed).
    QString errorOf(const QString &name) const;
    ButtonTooltip *storeUrlButton() const { return m_urlButton; }

signals:
    // The sign-in succeeded: the screen opens the application.
    void signedIn();

private:
    struct Field {
        QString name;
        QLineEdit *edit = nullptr;
        QLabel *error = nullptr;
        QWidget *box = nullptr;
    };

    QWidget *makeField(const QString &name, const QString &label, bool hidden);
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
    QCheckBox *m_remember;
    QWidget *m_buttonRow;
    QLabel *m_waitNote;
    QPointer<KitButton> m_primary;
    QPointer<KitButton> m_secondary;
    ButtonTooltip *m_urlButton;
};

} // namespace corvane
