#pragma once

#include "records/documento_folios_origen.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

namespace corvane {

// One sale of the registration journal: a sale whose post to the ERP has begun and whose
// folio link is not settled yet. Written immediately before the post; removed once the link
// is stored locally and accepted by the platform, once the ERP certainly refused the post,
// or when a person releases a held sale after checking the ERP.
//
// Without links the entry is held: the ERP may have registered the sale and no answer said
// which document, so the sale is never posted again. With links the ERP's answer is known and
// only the local link or its post to the platform is pending.
struct SaleRegistrationEntry {
    qint64 corvaneId = 0; // the platform's id of the sale (one entry per sale)
    QString noOrden;
    qint64 empresaApiId = 0;
    qint64 sucursalApiId = 0;
    QDateTime inicio; // when the post began
    QString motivo;   // why the outcome is unknown (empty until the post ended)
    std::vector<DocumentoFoliosOrigen> links;

    bool held() const { return links.empty(); }

    // The links in the journal's compact JSON form: [[erpId, erpFolio, corvaneFolio], ...];
    // the empty text for none.
    static QString encodeLinks(const std::vector<DocumentoFoliosOrigen> &links);
    // The links of a sale from that form; each one is a "VENTA" link of `corvaneId` made at
    // `inicio`. Throws JsonReadError for a text that is not that form.
    static std::vector<DocumentoFoliosOrigen> decodeLinks(const QString &text, qint64 corvaneId,
                                                          const QDateTime &inicio);
    // The entries of the settings row "VENTAS_REGISTRO_ERP_PENDIENTE" in which earlier
    // versions kept the journal (a JSON list of {"id", "o", "t", "l"}), stamped with the row's
    // company and branch. Throws JsonReadError for a value that is not such a list.
    static QList<SaleRegistrationEntry> fromLegacyRow(const QString &value, qint64 empresaApiId, qint64 sucursalApiId);
    // The longest reason kept; a longer one is cut.
    static constexpr int kMotivoLimit = 1000;
    static QString boundedMotivo(const QString &motivo);
    // The text to bind for a NOT NULL text column: the drivers bind a null QString as NULL.
    static QString notNull(const QString &text);
};

// The name of the settings row of earlier versions, moved into the journal table once.
inline const QString kLegacySaleJournalRow = QStringLiteral("VENTAS_REGISTRO_ERP_PENDIENTE");

} // namespace corvane
