/*
 * Keeps a list of sales as one JSON array inside a single settings row. entries() reads and
 * decodes the row on first use and caches both the row and the list, and the other calls start
 * from that list. put() and remove() change a copy and hand it to write(), which encodes the whole
 * list again and saves the row. Each write replaces the full value, so writers of the same row
 * must run one after another.
 */
#include "sync/sales/sale_registration_journal.h"

#include "core/json/date_time_text.h"
#include "records/json_read.h"

namespace corvane {

SaleRegistrationJournal::SaleRegistrationJournal(SalesStore &store, qint64 empresaId, qint64 sucursalId)
    : m_store(store)
    , m_empresaId(empresaId)
    , m_sucursalId(sucursalId) {}

QString SaleRegistrationJournal::encode(const QList<Entry> &entries) {
    Json list = Json::array();
    for (const Entry &e : entries) {
        Json item{
            {"id", e.corvaneId}, {"o", e.noOrden.toStdString()}, {"t", e.inicio.toString(Qt::ISODate).toStdString()}};
        // "l" is written only when there are links, so an entry put before the ERP answered has no
        // such key. A link is a triple read back by position: ERP id, ERP folio, platform folio.
        // An absent text is written as "" and so comes back as an empty string, not as nullopt.
        if (!e.links.empty()) {
            Json links = Json::array();
            for (const DocumentoFoliosOrigen &l : e.links)
                links.push_back(Json::array({l.erpId.value_or(QString()).toStdString(),
                                             l.erpFolio.value_or(QString()).toStdString(),
                                             l.corvaneFolio.value_or(QString()).toStdString()}));
            item["l"] = std::move(links);
        }
        list.push_back(std::move(item));
    }
    return QString::fromStdString(list.dump());
}

QList<SaleRegistrationJournal::Entry> SaleRegistrationJournal::decode(const QString &value) {
    QList<Entry> out;
    // A blank value counts as an empty journal and never reaches the parser.
    if (value.trimmed().isEmpty())
        return out;
    const Json list = parseJsonArray(value);
    for (const Json &item : list) {
        requireObject(item);
        Entry e;
        e.corvaneId = readInt(item, {"id"}).value_or(0);
        e.noOrden = readString(item, {"o"}).value_or(QString());
        e.inicio = QDateTime::fromString(readString(item, {"t"}).value_or(QString()), Qt::ISODate);
        if (const JsonField links = findField(item, {"l"})) {
            requireArray(*links.value);
            for (const Json &l : *links.value) {
                requireArray(l);
                // Checked before the get calls below, so a malformed triple fails as
                // JsonReadError, the type entries() turns into a SalesStoreError. Elements after
                // the third are ignored.
                if (l.size() < 3 || !l[0].is_string() || !l[1].is_string() || !l[2].is_string())
                    throw JsonReadError(QStringLiteral("Folio mal formado en el registro de ventas pendientes"));
                DocumentoFoliosOrigen link;
                link.corvaneId = e.corvaneId;
                link.erpId = QString::fromStdString(l[0].get<std::string>());
                link.erpFolio = QString::fromStdString(l[1].get<std::string>());
                link.corvaneFolio = QString::fromStdString(l[2].get<std::string>());
                link.documento = QStringLiteral("VENTA");
                // The triple carries no date: the link takes the start of its entry, or the
                // present moment when "t" was missing or unreadable.
                link.fechaRegistro = e.inicio.isValid() ? e.inicio : QDateTime::currentDateTime();
                e.links.push_back(std::move(link));
            }
        }
        // A missing id was read as 0, so it ends here like a zero or negative one. One bad item
        // rejects the whole list instead of being dropped from it.
        if (e.corvaneId <= 0)
            throw JsonReadError(QStringLiteral("Venta sin id en el registro de ventas pendientes"));
        out.append(std::move(e));
    }
    return out;
}

QCoro::Task<QList<SaleRegistrationJournal::Entry>> SaleRegistrationJournal::entries() {
    if (m_entries)
        co_return *m_entries;
    m_row = co_await m_store.settingRow(kRowName, m_empresaId, m_sucursalId);
    QList<Entry> list;
    if (m_row) {
        try {
            list = decode(m_row->valor);
        } catch (const JsonReadError &e) {
            throw SalesStoreError(QStringLiteral("El registro de ventas pendientes de folio (") + kRowName +
                                  QStringLiteral(") no se puede leer: ") + e.text());
        }
    }
    // Reached only after a successful read, so a failure leaves the cache empty and the next call
    // reads the row again.
    m_entries = list;
    co_return list;
}

QCoro::Task<std::optional<SaleRegistrationJournal::Entry>> SaleRegistrationJournal::entryOf(qint64 corvaneId) {
    const QList<Entry> list = co_await entries();
    for (const Entry &e : list)
        if (e.corvaneId == corvaneId)
            co_return e;
    co_return std::nullopt;
}

QCoro::Task<void> SaleRegistrationJournal::put(Entry entry) {
    QList<Entry> list = co_await entries();
    bool replaced = false;
    // No break at the first match: should the list hold an id twice, both places get the new
    // entry. That is why the entry is copied here and moved only when nothing matched.
    for (Entry &e : list) {
        if (e.corvaneId == entry.corvaneId) {
            e = entry;
            replaced = true;
        }
    }
    if (!replaced)
        list.append(std::move(entry));
    co_await write(std::move(list));
}

QCoro::Task<void> SaleRegistrationJournal::remove(qint64 corvaneId) {
    const QList<Entry> list = co_await entries();
    QList<Entry> kept;
    for (const Entry &e : list)
        if (e.corvaneId != corvaneId)
            kept.append(e);
    // An equal size means nothing was removed, so the row is not written. With ids 4 and 9,
    // removing 5 keeps 2 of 2 and stops here; removing 9 keeps 1 of 2 and is saved.
    if (kept.size() == list.size())
        co_return;
    co_await write(std::move(kept));
}

QCoro::Task<void> SaleRegistrationJournal::write(QList<Entry> entries) {
    Configuracion row;
    // Relies on entries() having filled m_row, as put() and remove() ensure. Starting from the row
    // that was read keeps its other fields, such as the id that makes the save an update.
    const bool exists = m_row.has_value();
    if (exists)
        row = *m_row;
    row.empresaApiId = m_empresaId;
    row.sucursalApiId = m_sucursalId;
    row.nombre = kRowName;
    row.valor = encode(entries);
    m_entries.reset(); // a failed write leaves the next call to read the store again
    m_row = co_await m_store.saveSettingRow(row, exists);
    m_entries = std::move(entries);
}

} // namespace corvane
