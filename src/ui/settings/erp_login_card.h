#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

namespace corvane {

class ErpLoginForm;
class KitButton;
class TextFormField;

// The ERP login card of the ERP settings tab: the Velnor mark, "Iniciar sesión", the fields
// "Usuario", "Contraseña" (hidden, with its show toggle) and "Empresa Id" on the shared ERP
// login form, and "Ingresar". Every field is required; submitting a field or pressing the
// button asks the tab to log in.
class ErpLoginCard : public QFrame {
    Q_OBJECT

public:
    ErpLoginCard(ErpLoginForm &form, std::function<void()> onLogin, QWidget *parent = nullptr);

    // Fields disabled and the button busy while the login runs.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Checks the three fields and shows their messages; true when all pass.
    bool validate();

    // "usuario", "contrasena", "empresaId".
    TextFormField *field(const QString &name) const;
    KitButton *loginButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextFormField *makeField(const QString &name, const QString &label, bool hidden);
    void rebuildButton();

    ErpLoginForm &m_form;
    std::function<void()> m_onLogin;
    QList<TextFormField *> m_fields;
    QWidget *m_buttonRow;
    QPointer<KitButton> m_button;
    bool m_busy = false;
};

} // namespace corvane
