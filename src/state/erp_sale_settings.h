#pragma once

#include "core/settings/config.h"
#include "core/settings/configuracion.h"
#include "records/catalogo.h"
#include "state/async_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

class ApiVelnorService;
class SettingsRows;
class SnackbarService;

// The five sale settings of the ERP account (price list, price number, cash register, payment
// form, sales customer): the choice of each, the pick list each chooses from, and the save of
// the choices as settings rows. Only the id of a choice is ever stored.
class ErpSaleSettings : public QObject {
    Q_OBJECT

public:
    enum class Setting { listaPrecio, numeroPrecio, cajaCobro, formaPago, clienteVenta };
    static constexpr std::array<Setting, 5> kAll = {Setting::listaPrecio, Setting::numeroPrecio, Setting::cajaCobro,
                                                    Setting::formaPago, Setting::clienteVenta};
    static constexpr int kPriceNumbers = 10;

    static inline const QString kSaved = QStringLiteral("Configuraciones guardadas correctamente");
    static inline const QString kSaveFailed = QStringLiteral("Error al guardar la configuración ");

    ErpSaleSettings(SettingsRows &settings, SnackbarService &messages, QObject *parent = nullptr);
    ~ErpSaleSettings() override;

    // The settings row that stores a choice ("LISTA_PRECIO_ERP", "NUMERO_PRECIO_ERP",
    // "CASH_REGISTER_ID", "PAYMENT_ID", "AGENT_ID").
    static QString rowName(Setting setting);

    std::optional<Catalogo> selection(Setting setting) const;
    void setSelection(Setting setting, std::optional<Catalogo> item);

    // The pick list of a setting for a facade; the first call per (facade, text) starts its
    // load and the list stays cached (a new facade is a new key). Without ERP credentials in
    // the facade's rows, or after any ERP failure, the list is empty. The text is part of the
    // key only.
    AsyncValue<std::vector<Catalogo>> &list(Setting setting, const std::shared_ptr<ApiVelnorService> &erp,
                                            const QString &text = {});

    // Every choice back to none, then each one whose row (exact name) holds a non-empty value
    // takes that value as its id and an empty name. Gives the rows as ERP entries.
    QList<Config> seedFromConfigs(const QList<Configuracion> &rows);

    // Stores the five choices (an empty text for none) and "S" in "SINC_VTA_CANCEL_EN_ORIGEN"
    // and "SINC_VTA_EN_ORIGEN" for the signed-in company and branch, updating the first of
    // `rows` of each name and company; a row already holding its value is not written again.
    // True when a save failed (rows written before stay written); false after the success
    // message.
    QCoro::Task<bool> save(QList<Configuracion> rows);

signals:
    void selectionChanged(corvane::ErpSaleSettings::Setting setting);

private:
    using Key = std::pair<const ApiVelnorService *, QString>;
    struct Cached {
        std::shared_ptr<ApiVelnorService> erp; // keeps the key's facade alive
        std::unique_ptr<AsyncValue<std::vector<Catalogo>>> value;
    };

    static QCoro::Task<std::vector<Catalogo>> fetch(Setting setting, std::shared_ptr<ApiVelnorService> erp);

    SettingsRows &m_settings;
    SnackbarService &m_messages;
    std::array<std::optional<Catalogo>, 5> m_selections;
    std::array<std::map<Key, Cached>, 5> m_lists;
};

} // namespace corvane
