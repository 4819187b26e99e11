/*
 * Keeps one ERP facade in step with the settings rows. Each change of the rows runs rowsChanged,
 * which carries loading, ready and failed over to m_facade. Ready rows go to build, which seeds
 * the sale choices first and then makes the facade from the same rows. Entries renewed by the
 * facade travel the other way, through saveToken into the settings rows.
 */
#include "state/erp_service.h"

#include "core/settings/configuracion.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "state/erp_sale_settings.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "sync/job/start_detached.h"

namespace corvane {

ErpService::ErpService(SettingsRows &settings, ErpSaleSettings &sale, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_sale(sale)
    , m_messages(messages) {
    connect(&m_settings.configuraciones(), &AsyncValueBase::changed, this, &ErpService::rowsChanged);
    // The signal reports later changes only, so this call takes in the state the rows already have
    // at construction.
    rowsChanged();
}

ErpService::~ErpService() = default;

std::shared_ptr<ApiVelnorService> ErpService::current() const {
    return m_facade.hasValue() ? m_facade.value().value_or(nullptr) : nullptr;
}

void ErpService::start() {
    // Rows that are loading, ready or failed are left alone; after a failure it is reload() that
    // reads them again.
    if (m_settings.configuraciones().status() == AsyncValueBase::Status::idle)
        startDetached(m_settings.refresh(), QStringLiteral("ErpService"));
}

QCoro::Task<void> ErpService::reload() {
    co_await m_settings.refresh();
}

void ErpService::rowsChanged() {
    AsyncValue<QList<Configuracion>> &rows = m_settings.configuraciones();
    switch (rows.status()) {
    case AsyncValueBase::Status::idle:
        break;
    case AsyncValueBase::Status::loading:
        m_facade.setLoading();
        break;
    case AsyncValueBase::Status::ready:
        build(rows.value().value_or(QList<Configuracion>{}));
        break;
    case AsyncValueBase::Status::failed:
        // Before the first facade the failure is this holder's; afterwards the facade stays.
        if (m_facade.value()) {
            m_messages.danger(rows.error());
            // Setting the same pointer again takes the holder out of the loading state, with the
            // facade its users already hold.
            m_facade.set(*m_facade.value());
        } else {
            m_facade.setError(rows.error());
        }
        break;
    }
}

void ErpService::build(const QList<Configuracion> &rows) {
    const QList<Config> entries = m_sale.seedFromConfigs(rows);
    // The facade is shared and can outlive this object; the saver then finds a null pointer and
    // writes nothing.
    QPointer<ErpService> self(this);
    TokenSaver saver = [self](QList<Config> renewed) { return saveToken(self, std::move(renewed)); };
    m_facade.set(std::make_shared<ApiVelnorService>(entries, rows, std::move(saver)));
}

QCoro::Task<void> ErpService::saveToken(QPointer<ErpService> self, QList<Config> entries) {
    if (!self || entries.isEmpty())
        co_return;
    // Only the renewed entry is written; a failure shows the save's own message.
    co_await self->m_settings.saveMany(UtilsApiService::convertConfiguracionFromConfigList(entries));
}

} // namespace corvane
