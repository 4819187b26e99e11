#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace corvane {

class ErpSaleSettings;
class SettingsRows;
class SnackbarService;

// The ERP account form of the ERP settings tab: e-mail, password and ERP branch ("Empresa Id")
// fields, shared by the tab's card and its login card, and the login that stores the account
// ("EMAIL", "PASSWORD", "BRANCH_ID", "ACCESS_TOKEN") in the settings rows. The password is
// never logged or shown.
class ErpLoginForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString empresaId READ empresaId WRITE setEmpresaId NOTIFY empresaIdChanged)

public:
    static inline const QString kNoToken = QStringLiteral("Error desconocido");

    ErpLoginForm(SettingsRows &settings, ErpSaleSettings &sale, SnackbarService &messages, QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString empresaId() const { return m_empresaId; }
    void setEmpresaId(const QString &text);

    // Logs in to the ERP with the three fields and stores the account. True when it failed (no
    // token: "Error desconocido"; a row that could not be saved: the save's own message), the
    // fields then keep their text. False when it succeeded (the rows are read again and the
    // price list, cash register, payment form and customer choices reset) or had nothing to do
    // (e-mail or password empty); then the e-mail and password fields are cleared.
    QCoro::Task<bool> login();

signals:
    void usernameChanged(const QString &text);
    void passwordChanged(const QString &text);
    void empresaIdChanged(const QString &text);

private:
    void clearCredentials();

    SettingsRows &m_settings;
    ErpSaleSettings &m_sale;
    SnackbarService &m_messages;
    QString m_username;
    QString m_password;
    QString m_empresaId;
};

} // namespace corvane
