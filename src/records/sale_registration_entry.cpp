/*
 * Turns the folio links of a pending sale into compact text and back, reads journal entries out of
 * the older settings row, and bounds reason texts. encodeLinks and decodeLinks share a form
 * without keys, so the order of the three values must agree in both. The sale id and the date are
 * not in that form; decodeLinks takes them as arguments. fromLegacyRow dumps its nested lists to
 * text to reuse decodeLinks.
 */
#include "records/sale_registration_entry.h"

#include "records/json_read.h"

namespace corvane {

QString SaleRegistrationEntry::encodeLinks(const std::vector<DocumentoFoliosOrigen> &links) {
    if (links.empty())
        return {};
    Json list = Json::array();
    // An absent member is written as an empty text, so it comes back from decodeLinks as present
    // but empty.
    for (const DocumentoFoliosOrigen &l : links)
        list.push_back(
            Json::array({l.erpId.value_or(QString()).toStdString(), l.erpFolio.value_or(QString()).toStdString(),
                         l.corvaneFolio.value_or(QString()).toStdString()}));
    return QString::fromStdString(list.dump());
}

std::vector<DocumentoFoliosOrigen> SaleRegistrationEntry::decodeLinks(const QString &text, qint64 corvaneId,
                                                                      const QDateTime &inicio) {
    std::vector<DocumentoFoliosOrigen> out;
    if (text.trimmed().isEmpty())
        return out;
    const Json list = parseJsonArray(text);
    for (const Json &l : list) {
        requireArray(l);
        // The size test must come first, because indexing a const array past its end is undefined.
        // Elements after the third are ignored.
        if (l.size() < 3 || !l[0].is_string() || !l[1].is_string() || !l[2].is_string())
            throw JsonReadError(QStringLiteral("Folio mal formado en el registro de ventas pendientes"));
        DocumentoFoliosOrigen link;
        link.corvaneId = corvaneId;
        link.erpId = QString::fromStdString(l[0].get<std::string>());
        link.erpFolio = QString::fromStdString(l[1].get<std::string>());
        link.corvaneFolio = QString::fromStdString(l[2].get<std::string>());
        link.documento = QStringLiteral("VENTA");
        link.fechaRegistro = inicio.isValid() ? inicio : QDateTime::currentDateTime();
        out.push_back(std::move(link));
    }
    return out;
}

QList<SaleRegistrationEntry> SaleRegistrationEntry::fromLegacyRow(const QString &value, qint64 empresaApiId,
                                                                  qint64 sucursalApiId) {
    QList<SaleRegistrationEntry> out;
    if (value.trimmed().isEmpty())
        return out;
    const Json list = parseJsonArray(value);
    for (const Json &item : list) {
        requireObject(item);
        SaleRegistrationEntry e;
        e.corvaneId = readInt(item, {"id"}).value_or(0);
        e.noOrden = readString(item, {"o"}).value_or(QString());
        e.empresaApiId = empresaApiId;
        e.sucursalApiId = sucursalApiId;
        // An absent or unreadable time gives an invalid date, not an error; decodeLinks then
        // stamps the links with the current time.
        e.inicio = QDateTime::fromString(readString(item, {"t"}).value_or(QString()), Qt::ISODate);
        if (const JsonField links = findField(item, {"l"})) {
            requireArray(*links.value);
            e.links = decodeLinks(QString::fromStdString(links.value->dump()), e.corvaneId, e.inicio);
        }
        // An absent id became 0 above, so one test covers absent, zero and negative ids. A single
        // such sale fails the whole row.
        if (e.corvaneId <= 0)
            throw JsonReadError(QStringLiteral("Venta sin id en el registro de ventas pendientes"));
        out.append(std::move(e));
    }
    return out;
}

QString SaleRegistrationEntry::boundedMotivo(const QString &motivo) {
    if (motivo.size() <= kMotivoLimit)
        return notNull(motivo);
    // A text of 1200 characters keeps its first 999 plus the ellipsis, which makes exactly 1000.
    return motivo.left(kMotivoLimit - 1) + QChar(0x2026);
}

QString SaleRegistrationEntry::notNull(const QString &text) {
    return text.isNull() ? QString::fromLatin1("") : text;
}

} // namespace corvane
