#pragma once

#include "core/settings/config.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// Look-up and update of settings entries by name, the seeding of new names from legacy ones,
// and the money text of the screens. (The pick-list conversions into selection items live
// with the records they convert.)
class Utils {
public:
    // The value of the first entry whose name, trimmed and upper-cased, equals the given name
    // trimmed and upper-cased; "" when none matches or its value is none.
    static QString getValueByCfg(const QList<Config> &entries, const QString &name);
    // Replaces in place the value of the first entry found as above; adds nothing when none matches.
    static void setValueByCfg(QList<Config> &entries, const QString &name, const std::optional<QString> &value);

    // A copy of the entries with, appended, an entry under each new name whose legacy name
    // holds a non-empty value and which is not there yet (in any letter case):
    // CLIENTE_VENTA -> AGENT_ID, FORMA_PAGO -> PAYMENT_ID, CAJA_COBRO_ID -> CASH_REGISTER_ID,
    // LISTA_PRECIO -> lista_precio_erp, NUMERO_PRECIO -> numero_precio_erp. A new entry has
    // id 0 and the signed-in company and branch (Preferences). Nothing is stored.
    static QList<Config> seedCompat(const QList<Config> &entries);

    // Money text in the en-US simple-currency form with 2 decimals: 1234.5 gives "$1,234.50",
    // none gives "$0.00".
    static QString formatterNumber(std::optional<double> number);
};

} // namespace corvane
