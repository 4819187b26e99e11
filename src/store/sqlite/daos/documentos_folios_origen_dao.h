#pragma once

#include "records/documento_folios_origen.h"
#include "store/sqlite/tables/documentos_folios_origen_table.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class SqlSession;

// The folio links between platform sales and the ERP documents that registered them
// (documentos_foliosorigen_table). Links are only inserted. Errors reach the caller.
class DocumentosFoliosOrigenDao {
public:
    static inline const QString logTitle = QStringLiteral("DocumentosFoliosOrigenDao");
    static inline const QString logKey = QStringLiteral("SQLITE_DOC_FOLIOS");

    explicit DocumentosFoliosOrigenDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Inserts the link and answers the stored row. A link that only breaks a length
    // bound (the ERP has registered the sale by then) is still stored, with a warning in
    // the log; a missing platform id or folio fails as the write check says.
    QCoro::Task<std::optional<DocumentosFoliosorigenTableData>> insert(DocumentosFoliosorigenTableCompanion row);
    // The links of a platform sale id, oldest first; empty when there are none.
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> getByCorvaneId(qint64 corvaneId);

    // Row to link (without company and branch; a row without registration time gives a
    // link dated at the time of reading).
    static DocumentoFoliosOrigen convertTo(const DocumentosFoliosorigenTableData &row);

    // Worker-side forms, for jobs of the database object.
    static std::optional<DocumentosFoliosorigenTableData> insertIn(SqlSession &session,
                                                                   const DocumentosFoliosorigenTableCompanion &row);
    static std::vector<DocumentoFoliosOrigen> getByCorvaneIdIn(SqlSession &session, qint64 corvaneId);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
