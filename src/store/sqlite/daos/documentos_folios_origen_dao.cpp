/*
 * Stores and reads the links between a sale's folio and its ERP document. An insert sorts the
 * write check's failures into length bounds, which are logged and let through, and the rest, which
 * stop it. Reads turn the rows of one sale id into link records in id order. The coroutines run
 * the static functions as jobs through m_db.run.
 */
#include "store/sqlite/daos/documentos_folios_origen_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

#include <algorithm>

namespace corvane {

DocumentoFoliosOrigen DocumentosFoliosOrigenDao::convertTo(const DocumentosFoliosorigenTableData &row) {
    DocumentoFoliosOrigen link;
    link.corvaneId = row.corvaneId;
    link.corvaneFolio = row.corvaneFolio;
    link.erpId = row.erpId;
    link.erpFolio = row.erpFolio;
    link.documento = row.documento;
    // The fallback is taken anew at each read, so a row without a registration time gives a
    // different date every time it is converted.
    link.fechaRegistro = row.fechaRegistro ? *row.fechaRegistro : QDateTime::currentDateTime();
    link.cancelado = row.cancelado;
    link.articuloId = row.articuloId;
    return link;
}

std::optional<DocumentosFoliosorigenTableData>
DocumentosFoliosOrigenDao::insertIn(SqlSession &session, const DocumentosFoliosorigenTableCompanion &companion) {
    const PartialRow row = companion.toPartialRow();
    const SqlTable &table = row.table();
    const std::vector<WriteCheckFailure> failures = table.checkFailures(row);
    // For an empty list all_of is true, so a row without failures passes both tests below and is
    // inserted without a warning.
    const bool onlyLengths = std::all_of(failures.begin(), failures.end(),
                                         [](const WriteCheckFailure &failure) { return failure.isLengthBound(); });
    // One failure of another kind is enough: a folio that is too long together with a missing id
    // goes to fail with the full list, not just the id.
    if (!onlyLengths)
        table.fail(row, failures);
    if (!failures.empty()) {
        // The ERP has registered the sale: losing the link would register it again later.
        QStringList lines;
        for (const WriteCheckFailure &failure : failures)
            lines << failure.line();
        session.log(LogLevel::warning,
                    QStringLiteral("Vínculo de folio guardado aunque excede un límite de longitud (folio Corvane ") +
                        (companion.corvaneFolio.present ? companion.corvaneFolio.value : QString()) +
                        QStringLiteral("):\n") + lines.join(QLatin1Char('\n')),
                    logTitle, logKey);
    }
    // The checks have been weighed above, and a checked insert would refuse the overlong links
    // that are meant to be kept.
    const std::optional<SqlRow> stored = session.insertUnchecked(row);
    if (!stored)
        return std::nullopt;
    return DocumentosFoliosorigenTableData::fromRow(*stored);
}

std::vector<DocumentoFoliosOrigen> DocumentosFoliosOrigenDao::getByCorvaneIdIn(SqlSession &session, qint64 corvaneId) {
    std::vector<DocumentoFoliosOrigen> out;
    for (const SqlRow &row : session.select(QStringLiteral("SELECT * FROM \"documentos_foliosorigen_table\" WHERE "
                                                           "\"corvane_id\" = ? ORDER BY \"id\" ASC"),
                                            {corvaneId}))
        out.push_back(convertTo(DocumentosFoliosorigenTableData::fromRow(row)));
    return out;
}

QCoro::Task<std::optional<DocumentosFoliosorigenTableData>>
DocumentosFoliosOrigenDao::insert(DocumentosFoliosorigenTableCompanion row) {
    // The companion is captured by value, so the job has its own copy and does not depend on the
    // coroutine's parameter.
    auto job = [row](SqlSession &session) { return insertIn(session, row); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::vector<DocumentoFoliosOrigen>> DocumentosFoliosOrigenDao::getByCorvaneId(qint64 corvaneId) {
    auto job = [corvaneId](SqlSession &session) { return getByCorvaneIdIn(session, corvaneId); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
