/*
 * Finds and updates settings entries by name in a caller's list, derives entries under newer names
 * from legacy ones, and writes money text. Look-up and update go through the same search, so when
 * a name occurs twice both act on the first match. Seeding compares names by its own rule and
 * takes the company and branch from Preferences.
 */
#include "core/settings/utils.h"

#include "core/preferences/preferences.h"

#include <QLocale>

#include <cmath>
#include <utility>

namespace corvane {

namespace {

bool isAscii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Names compare trimmed and upper-cased. Read for every ERP request: ASCII names (all of them
// in practice) are compared in place, without making upper-cased copies.
bool sameName(QStringView entry, QStringView wanted) {
    // Only the entry is trimmed here; the wanted name must arrive trimmed, which indexByName does
    // once before its loop.
    entry = entry.trimmed();
    // Both sides must be ASCII, because upper-casing can change the length of other text: "ß"
    // becomes "SS", which an in-place comparison would miss.
    if (isAscii(entry) && isAscii(wanted))
        return entry.size() == wanted.size() && entry.compare(wanted, Qt::CaseInsensitive) == 0;
    return entry.toString().toUpper() == wanted.toString().toUpper();
}

qsizetype indexByName(const QList<Config> &entries, const QString &name) {
    const QStringView wanted = QStringView(name).trimmed();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (sameName(entries[i].name, wanted))
            return i;
    return -1;
}

} // namespace

QString Utils::getValueByCfg(const QList<Config> &entries, const QString &name) {
    const qsizetype i = indexByName(entries, name);
    if (i < 0)
        return QString();
    return entries[i].value.value_or(QString());
}

void Utils::setValueByCfg(QList<Config> &entries, const QString &name, const std::optional<QString> &value) {
    const qsizetype i = indexByName(entries, name);
    if (i >= 0)
        entries[i].value = value;
}

QList<Config> Utils::seedCompat(const QList<Config> &entries) {
    static const std::pair<const char *, const char *> pairs[] = {{"CLIENTE_VENTA", "AGENT_ID"},
                                                                  {"FORMA_PAGO", "PAYMENT_ID"},
                                                                  {"CAJA_COBRO_ID", "CASH_REGISTER_ID"},
                                                                  {"LISTA_PRECIO", "lista_precio_erp"},
                                                                  {"NUMERO_PRECIO", "numero_precio_erp"}};

    QList<Config> out = entries;
    for (const auto &[legacy, current] : pairs) {
        const QString legacyUpper = QString::fromLatin1(legacy).toUpper();
        const QString currentUpper = QString::fromLatin1(current).toUpper();

        // Names are compared upper-cased but not trimmed here.
        std::optional<QString> legacyValue;
        bool exists = false;
        // Entries appended for earlier pairs are scanned too. The first legacy entry with a value
        // decides, even when that value is "": a later duplicate is then not considered and the
        // pair is skipped.
        for (const Config &c : out) {
            const QString upper = c.name.toUpper();
            if (!legacyValue && upper == legacyUpper && c.value)
                legacyValue = c.value;
            if (upper == currentUpper)
                exists = true;
        }
        // An entry already under the new name blocks the seeding even when it has no value.
        if (!legacyValue || legacyValue->isEmpty() || exists)
            continue;

        Config seeded;
        seeded.id = 0;
        seeded.empresaId = Preferences::empresaId();
        seeded.name = QString::fromLatin1(current);
        seeded.value = legacyValue;
        seeded.sucursalId = Preferences::sucursalId();
        out.append(seeded);
    }
    return out;
}

QString Utils::formatterNumber(std::optional<double> number) {
    const double value = number.value_or(0.0);
    if (!std::isfinite(value))
        return QStringLiteral("$0.00");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString digits = us.toString(std::abs(value), 'f', 2); // grouped: 1,234.50
    // The sign is decided after rounding: -0.004 gives the digits "0.00" and so "$0.00", while
    // -1234.5 gives "-$1,234.50".
    const bool negative = value < 0 && digits != QLatin1String("0.00");
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

} // namespace corvane
