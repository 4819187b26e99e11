/*
 * Keeps the chosen entry of each ERP sale setting and the option lists to choose from.
 * seedFromConfigs() turns stored rows into choices, list() starts and caches the loads of the
 * options, and save() writes the choices back into rows. rowName() ties both directions together,
 * so a choice saved under a name is found again under the same name. Lists are cached per setting,
 * client and text, and a failed load ends as an empty list, not as an error.
 */
#include "state/erp_sale_settings.h"

#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "records/catalog_utils.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"

#include <exception>

namespace corvane {

namespace {

int indexOf(ErpSaleSettings::Setting setting) {
    // The enumerator's value is the position in both m_selections and m_lists, so it must stay
    // within their bounds.
    return static_cast<int>(setting);
}

// The list call failed when it gave an error text (absent means success).
template <typename T> bool listFailed(const ErpResult<T> &result) {
    return result.error.has_value();
}

// Id and label come from the same number: 3 gives the id "3" and the label "Precio 3". The id is
// what save() stores.
std::vector<Catalogo> priceNumbers() {
    std::vector<Catalogo> out;
    for (int n = 1; n <= ErpSaleSettings::kPriceNumbers; ++n)
        out.push_back(Catalogo{QString::number(n), QStringLiteral("Precio ") + QString::number(n)});
    return out;
}

} // namespace

ErpSaleSettings::ErpSaleSettings(SettingsRows &settings, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_messages(messages) {}

ErpSaleSettings::~ErpSaleSettings() = default;

QString ErpSaleSettings::rowName(Setting setting) {
    switch (setting) {
    case Setting::listaPrecio:
        // These names are keys of stored rows; after a change here, rows saved under the old name
        // are no longer found.
        return QStringLiteral("LISTA_PRECIO_ERP");
    case Setting::numeroPrecio:
        return QStringLiteral("NUMERO_PRECIO_ERP");
    case Setting::cajaCobro:
        return QStringLiteral("CASH_REGISTER_ID");
    case Setting::formaPago:
        return QStringLiteral("PAYMENT_ID");
    case Setting::clienteVenta:
        return QStringLiteral("AGENT_ID");
    }
    return {};
}

std::optional<Catalogo> ErpSaleSettings::selection(Setting setting) const {
    return m_selections[indexOf(setting)];
}

void ErpSaleSettings::setSelection(Setting setting, std::optional<Catalogo> item) {
    m_selections[indexOf(setting)] = std::move(item);
    // Signals even when the same entry is set again, so listeners must cope with repeats.
    emit selectionChanged(setting);
}

AsyncValue<std::vector<Catalogo>> &ErpSaleSettings::list(Setting setting, const std::shared_ptr<ApiVelnorService> &erp,
                                                         const QString &text) {
    auto &lists = m_lists[indexOf(setting)];
    const Key key{erp.get(), text};
    auto found = lists.find(key);
    // Returned in whatever state it is, loading or ready, so the same setting, client and text
    // start only one load.
    if (found != lists.end())
        return *found->second.value;
    Cached &cached = lists[key];
    // The entry takes the client itself beside the list, as the key is made from its address.
    cached.erp = erp;
    cached.value = std::make_unique<AsyncValue<std::vector<Catalogo>>>();
    AsyncValue<std::vector<Catalogo>> &holder = *cached.value;
    if (!erp) {
        // Without a client the list is ready and empty at once, so the caller is not left waiting
        // on a load.
        holder.set({});
        return holder;
    }
    // The holder outlives the load (cached for the program); the load never throws.
    holder.load(fetch(setting, erp));
    return holder;
}

// Takes the client as a shared pointer by value, so it stays alive in the coroutine for as long as
// the call runs.
QCoro::Task<std::vector<Catalogo>> ErpSaleSettings::fetch(Setting setting, std::shared_ptr<ApiVelnorService> erp) {
    if (!erp->withCredentials())
        co_return std::vector<Catalogo>{};
    std::exception_ptr failure;
    try {
        switch (setting) {
        case Setting::listaPrecio: {
            const ErpResult<std::vector<ListaPrecio>> result = co_await erp->getListasPrecio();
            co_return listFailed(result) ? std::vector<Catalogo>{} : RecordUtils::convertListaPrecio(result.result);
        }
        case Setting::numeroPrecio: {
            // The price lists are requested only to learn whether the call works; their content is
            // dropped and the fixed numbers are offered instead.
            const ErpResult<std::vector<ListaPrecio>> result = co_await erp->getListasPrecio();
            co_return listFailed(result) ? std::vector<Catalogo>{} : priceNumbers();
        }
        case Setting::cajaCobro: {
            const ErpResult<std::vector<CajaCobro>> result = co_await erp->getCajasCobro();
            co_return listFailed(result) ? std::vector<Catalogo>{} : RecordUtils::convertCajaCobro(result.result);
        }
        case Setting::formaPago: {
            const ErpResult<std::vector<FormaPago>> result = co_await erp->getFormasPago();
            co_return listFailed(result) ? std::vector<Catalogo>{} : RecordUtils::convertFormaPago(result.result);
        }
        case Setting::clienteVenta: {
            const ErpResult<std::vector<ClienteVM>> result = co_await erp->getClientes();
            co_return listFailed(result) ? std::vector<Catalogo>{} : RecordUtils::convertClienteVM(result.result);
        }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Every case above returns, so this is reached after an exception, or with no failure if the
    // setting matched no case. Both end in an empty list.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            DebugOutput::print(QString::fromUtf8(e.what()));
        } catch (...) {
            DebugOutput::print(QStringLiteral("Error desconocido"));
        }
    }
    co_return std::vector<Catalogo>{};
}

QList<Config> ErpSaleSettings::seedFromConfigs(const QList<Configuracion> &rows) {
    const QList<Config> entries = UtilsApiService::convertConfiguracionToConfigList(rows);
    // Cleared first, so a setting without a row ends up empty instead of keeping the choice of the
    // previous rows. Listeners may therefore see none before the new value.
    for (Setting setting : kAll)
        setSelection(setting, std::nullopt);
    for (Setting setting : kAll) {
        const QString name = rowName(setting);
        for (const Config &entry : entries) {
            if (entry.name != name)
                continue;
            // The first entry of the name decides, even if it is empty: with "" followed by "7"
            // the setting stays unchosen. Rows hold no label, so the seeded choice has an id and
            // an empty text.
            if (entry.value && !entry.value->isEmpty())
                setSelection(setting, Catalogo{*entry.value, QString()});
            break;
        }
    }
    return entries;
}

QCoro::Task<bool> ErpSaleSettings::save(QList<Configuracion> rows) {
    // Read once before the first wait, so all rows of this save use the same company and branch
    // even if the preferences change meanwhile.
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    // No choice becomes an empty text. It is stored like any other value and read back by
    // seedFromConfigs() as no choice.
    const auto idOf = [this](Setting setting) {
        const std::optional<Catalogo> &chosen = m_selections[indexOf(setting)];
        return chosen ? chosen->id.value_or(QString()) : QString();
    };
    // Five values come from the choices; the last two rows are written as "S" whatever was chosen.
    const QList<std::pair<QString, QString>> wanted = {
        {rowName(Setting::listaPrecio), idOf(Setting::listaPrecio)},
        {rowName(Setting::numeroPrecio), idOf(Setting::numeroPrecio)},
        {rowName(Setting::formaPago), idOf(Setting::formaPago)},
        {rowName(Setting::clienteVenta), idOf(Setting::clienteVenta)},
        {rowName(Setting::cajaCobro), idOf(Setting::cajaCobro)},
        {QStringLiteral("SINC_VTA_CANCEL_EN_ORIGEN"), QStringLiteral("S")},
        {QStringLiteral("SINC_VTA_EN_ORIGEN"), QStringLiteral("S")},
    };
    for (const auto &[nombre, valor] : wanted) {
        std::optional<Configuracion> taken;
        for (const Configuracion &row : rows) {
            // Name and company must match, with a missing company counted as 0. The branch is not
            // compared, and the row found keeps its own.
            if (row.nombre == nombre && row.empresaApiId.value_or(0) == empresaId) {
                taken = row;
                break;
            }
        }
        if (!taken)
            taken = Configuracion{std::nullopt, empresaId, sucursalId, nombre, valor, std::nullopt};
        // Skips only rows already stored with this value. A new row has no id, so it is saved even
        // when its value is empty.
        if (taken->id && taken->valor == valor)
            continue;
        taken->valor = valor;
        const std::optional<Configuracion> saved = co_await m_settings.save(*taken);
        // Stops at the first row that fails and names it in the message; the rows saved before it
        // stay stored. True means failure here, as in ErpLoginForm::login().
        if (!saved) {
            m_messages.danger(kSaveFailed + nombre);
            co_return true;
        }
    }
    m_messages.success(kSaved);
    co_return false;
}

} // namespace corvane
