#include "sync/sales/sqlite_sales_store.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/daos/documentos_folios_origen_dao.h"
#include "store/sqlite/daos/sale_journal_dao.h"
#include "store/sqlite/daos/ventas_dao.h"

#include "core/async/clock.h"

namespace corvane {

QCoro::Task<std::vector<DocumentoFoliosOrigen>> SqliteSalesStore::linksOf(qint64 corvaneId) {
    std::vector<DocumentoFoliosOrigen> links = co_await m_db.documentosFoliosOrigenDao().getByCorvaneId(corvaneId);
    co_return links;
}

QCoro::Task<void> SqliteSalesStore::insertLink(DocumentoFoliosOrigen link) {
    const DocumentosFoliosorigenTableCompanion row = DocumentosFoliosorigenTableCompanion::insert(
        link.corvaneId.value_or(0), link.corvaneFolio.value_or(QString()), link.erpId, link.erpFolio, link.documento,
        link.fechaRegistro ? link.fechaRegistro : std::optional<QDateTime>(Clock::nowLocal()));
    const auto stored = co_await m_db.documentosFoliosOrigenDao().insert(row);
    if (!stored)
        throw SalesStoreError(QStringLiteral("La base de datos local no guardó el folio ") +
                              link.erpFolio.value_or(QString()));
}

QCoro::Task<void> SqliteSalesStore::upsertVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) {
    co_await m_db.ventasDao().syncFromApi(std::move(ventas), empresaId, sucursalId);
}

QCoro::Task<QList<Configuracion>> SqliteSalesStore::settingsRows(qint64 empresaId, qint64 sucursalId) {
    const std::vector<Configuracion> rows = co_await m_db.configuracionesDao().getList(empresaId, sucursalId);
    co_return QList<Configuracion>(rows.begin(), rows.end());
}

QCoro::Task<std::optional<Configuracion>> SqliteSalesStore::settingRow(QString nombre, qint64 empresaId,
                                                                       qint64 sucursalId) {
    std::optional<Configuracion> row = co_await m_db.configuracionesDao().getByName(nombre, empresaId, sucursalId);
    co_return row;
}

QCoro::Task<Configuracion> SqliteSalesStore::saveSettingRow(Configuracion row, bool exists) {
    Q_UNUSED(exists)
    const QString nombre = row.nombre;
    const std::optional<Configuracion> stored = co_await m_db.configuracionesDao().save(std::move(row));
    if (!stored)
        throw SalesStoreError(QStringLiteral("La base de datos local no guardó la configuración ") + nombre);
    co_return *stored;
}

QCoro::Task<std::vector<SaleRegistrationEntry>> SqliteSalesStore::journalEntries() {
    std::vector<SaleRegistrationEntry> entries = co_await SaleJournalDao(m_db).entries();
    co_return entries;
}

QCoro::Task<std::optional<SaleRegistrationEntry>> SqliteSalesStore::journalEntry(qint64 corvaneId) {
    std::optional<SaleRegistrationEntry> entry = co_await SaleJournalDao(m_db).entryOf(corvaneId);
    co_return entry;
}

QCoro::Task<void> SqliteSalesStore::putJournalEntry(SaleRegistrationEntry entry) {
    co_await SaleJournalDao(m_db).put(std::move(entry));
}

QCoro::Task<void> SqliteSalesStore::removeJournalEntry(qint64 corvaneId) {
    co_await SaleJournalDao(m_db).remove(corvaneId);
}

} // namespace corvane
