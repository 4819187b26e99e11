/*
 * Holds the text of the account fields and runs the login as a chain: ask the ERP for a token,
 * merge the account into the settings rows, save the rows that differ, then clear the choices tied
 * to the old account. Nothing is stored until a token has arrived. Each wait can outlive the form,
 * so login() checks that it still exists before it touches a member again.
 */
#include "state/erp_login_form.h"

#include "core/preferences/preferences.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor.h"
#include "state/erp_sale_settings.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace corvane {

namespace {

// Has no id, company or branch yet; login() fills in the last two just before saving.
Configuracion newRow(const QString &nombre, const QString &valor) {
    return Configuracion{std::nullopt, std::nullopt, std::nullopt, nombre, valor, std::nullopt};
}

} // namespace

ErpLoginForm::ErpLoginForm(SettingsRows &settings, ErpSaleSettings &sale, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_sale(sale)
    , m_messages(messages) {}

void ErpLoginForm::setUsername(const QString &text) {
    // Signals only on a real change, which keeps a field bound in both directions from echoing its
    // own update.
    if (text == m_username)
        return;
    m_username = text;
    emit usernameChanged(text);
}

void ErpLoginForm::setPassword(const QString &text) {
    if (text == m_password)
        return;
    m_password = text;
    emit passwordChanged(text);
}

void ErpLoginForm::setEmpresaId(const QString &text) {
    if (text == m_empresaId)
        return;
    m_empresaId = text;
    emit empresaIdChanged(text);
}

void ErpLoginForm::clearCredentials() {
    setUsername(QString());
    setPassword(QString());
}

QCoro::Task<bool> ErpLoginForm::login() {
    QPointer<ErpLoginForm> self(this);
    if (m_username.isEmpty() || m_password.isEmpty()) {
        clearCredentials();
        co_return false;
    }
    // Copied before the first wait, because the user can edit the fields while the login is
    // running; the account sent is then also the account stored.
    const QString email = m_username.trimmed();
    const QString password = m_password.trimmed();
    const QString branch = m_empresaId;
    QList<Configuracion> account = {newRow(QStringLiteral("EMAIL"), email),
                                    newRow(QStringLiteral("PASSWORD"), password),
                                    newRow(QStringLiteral("BRANCH_ID"), branch)};

    bool readsAsNumber = false;
    const qint64 branchId = branch.toLongLong(&readsAsNumber);
    // A client of its own, without a token saver: the account is not stored before it works.
    auto client = std::make_shared<APIVelnor>(UtilsApiService::convertConfiguracionToConfigList(account));
    // A branch text that is no number is sent as 0: "12" gives 12, "abc" or an empty field gives
    // 0. The BRANCH_ID row still stores the text as typed.
    const VelnorLoginResult result =
        co_await client->login(email, APIVelnor::passwordHash(password), readsAsNumber ? branchId : 0);
    if (!self)
        co_return true;
    if (!result.ok()) {
        m_messages.danger(kNoToken);
        co_return true;
    }
    account.append(newRow(QStringLiteral("ACCESS_TOKEN"), *result.token));

    QList<Configuracion> current;
    // Rows already loaded are used as they are; while they are loading or after a failure they are
    // read again first.
    if (m_settings.configuraciones().hasValue()) {
        current = *m_settings.configuraciones().value();
    } else {
        current = co_await m_settings.refresh();
        if (!self)
            co_return true;
    }
    for (const Configuracion &wanted : account) {
        std::optional<Configuracion> taken;
        for (const Configuracion &row : current) {
            // Matched by name alone, and the first match wins. The stored row keeps its id, so the
            // save replaces it.
            if (row.nombre == wanted.nombre) {
                taken = row;
                break;
            }
        }
        if (!taken)
            taken = wanted;
        // A stored row that already has the wanted value needs no write; a row without id is new
        // and is saved even so.
        if (taken->id && taken->valor == wanted.valor)
            continue;
        taken->valor = wanted.valor;
        // Only gaps are filled from the preferences; a stored row keeps its own company and
        // branch.
        if (!taken->empresaApiId)
            taken->empresaApiId = Preferences::empresaId();
        if (!taken->sucursalApiId)
            taken->sucursalApiId = Preferences::sucursalId();
        const std::optional<Configuracion> saved = co_await m_settings.save(*taken);
        if (!self)
            co_return true;
        // The first failed save ends the login. Rows saved before it stay stored, and the sale
        // choices are left alone.
        if (!saved)
            co_return true;
    }

    // The new account calls for choices of its own; the price number is kept until the rows
    // seed the choices again.
    for (ErpSaleSettings::Setting setting :
         {ErpSaleSettings::Setting::listaPrecio, ErpSaleSettings::Setting::formaPago,
          ErpSaleSettings::Setting::clienteVenta, ErpSaleSettings::Setting::cajaCobro})
        m_sale.setSelection(setting, std::nullopt);
    co_await m_settings.refresh();
    if (!self)
        co_return false;
    clearCredentials();
    co_return false;
}

} // namespace corvane
