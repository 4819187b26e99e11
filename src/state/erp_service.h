#pragma once

#include "core/settings/config.h"
#include "core/settings/configuracion.h"
#include "state/async_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane {

class ApiVelnorService;
class ErpSaleSettings;
class SettingsRows;
class SnackbarService;

// The one ERP facade of the screens and providers, built from the settings rows of the active
// store: loading while the rows load, then a new facade for every new list of rows (the sale
// choices are seeded from the rows each time). A token renewed by the facade's client is saved
// back into the rows of the active store (enciphered in SQLite); the rows held for the screens
// are not read again for it.
class ErpService : public QObject {
    Q_OBJECT

public:
    ErpService(SettingsRows &settings, ErpSaleSettings &sale, SnackbarService &messages, QObject *parent = nullptr);
    ~ErpService() override;

    // The current facade (loading, a value or an error); changed() on every new state.
    AsyncValue<std::shared_ptr<ApiVelnorService>> &facade() { return m_facade; }
    std::shared_ptr<ApiVelnorService> current() const;

    // Reads the rows when nobody has yet, so that a facade gets built.
    void start();
    // Reads the rows again; a new facade follows.
    QCoro::Task<void> reload();

private:
    void rowsChanged();
    void build(const QList<Configuracion> &rows);
    static QCoro::Task<void> saveToken(QPointer<ErpService> self, QList<Config> entries);

    SettingsRows &m_settings;
    ErpSaleSettings &m_sale;
    SnackbarService &m_messages;
    AsyncValue<std::shared_ptr<ApiVelnorService>> m_facade;
};

} // namespace corvane
