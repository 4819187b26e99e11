#pragma once

#include "records/sale_registration_entry.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class SqlSession;

// The sales registration journal (ventas_registro_erp_table), one row per sale. Errors reach
// the caller.
class SaleJournalDao {
public:
    explicit SaleJournalDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Every entry, oldest first.
    QCoro::Task<std::vector<SaleRegistrationEntry>> entries();
    // The entry of a sale, or none.
    QCoro::Task<std::optional<SaleRegistrationEntry>> entryOf(qint64 corvaneId);
    // Inserts the entry or replaces the sale's entry.
    QCoro::Task<void> put(SaleRegistrationEntry entry);
    // Removes the sale's entry; true when there was one.
    QCoro::Task<bool> remove(qint64 corvaneId);

    // Worker-side forms. A row whose links cannot be read throws JsonReadError.
    static std::vector<SaleRegistrationEntry> entriesIn(SqlSession &session, std::optional<qint64> corvaneId);
    static void putIn(SqlSession &session, const SaleRegistrationEntry &entry);
    static bool removeIn(SqlSession &session, qint64 corvaneId);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
