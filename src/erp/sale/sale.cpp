#include "erp/sale/sale.h"

#include "records/json_read.h"

#include <cmath>
#include <string>

namespace corvane {

Json ProductDetailSale::toJson() const {
    return withoutNulls(Json{{"uuid", jsonText(uuid)},
                             {"sku", jsonText(sku)},
                             {"quantity", jsonInt(quantity)},
                             {"selections", jsonInt(selections)},
                             {"description", jsonText(description)},
                             {"print", jsonBool(print)},
                             {"unit", jsonText(unit)},
                             {"type", type}});
}

Json ProductSale::toJson() const {
    Json details;
    if (detail)
        details = jsonRecords(*detail);
    return withoutNulls(Json{{"uuid", jsonText(uuid)},
                             {"sku", jsonText(sku)},
                             {"type", type},
                             {"description", jsonText(description)},
                             {"unit", jsonText(unit)},
                             {"quantity", jsonText(quantity)},
                             {"priceBaseTax", jsonText(priceBaseTax)},
                             {"priceTax", jsonText(priceTax)},
                             {"amountTax", jsonText(amountTax)},
                             {"purchasePriceTax", jsonReal(purchasePriceTax)},
                             {"taxesIds", jsonTextList(taxesIds)},
                             {"detail", std::move(details)}});
}

Json Payment::toJson() const {
    return withoutNulls(Json{{"paymentId", jsonText(paymentId)}, {"amount", jsonText(amount)}});
}

Json Employee::toJson() const {
    Json phones;
    if (phoneNumbers)
        phones = jsonRecords(*phoneNumbers);
    return Json{{"uuid", jsonText(uuid)},
                {"name", jsonText(name)},
                {"email", jsonText(email)},
                {"position", jsonText(position)},
                {"phoneNumbers", std::move(phones)}};
}

Json Sale::toJson() const {
    return withoutNulls(Json{{"uuid", jsonText(uuid)},
                             {"type", jsonText(type)},
                             {"decimals", jsonReal(decimals)},
                             {"isoCurrency", jsonText(isoCurrency)},
                             {"opMode", jsonText(opMode)},
                             {"total", jsonReal(total)},
                             {"serie", jsonText(serie)},
                             {"comment", jsonText(comment)},
                             {"timeZone", jsonText(timeZone)},
                             {"cashRegisterUuid", jsonText(cashRegisterUuid)},
                             {"products", jsonRecords(products)},
                             {"payments", jsonRecords(payments)},
                             {"employee", jsonRecord(employee)}});
}

Json SaleCancel::toJson() const {
    return withoutNulls(Json{{"uuid", jsonText(uuid)}, {"cashRegisterUuid", jsonText(cashRegisterUuid)}});
}

namespace {

// The compact text of a sale written straight from its members, member for member as the
// toJson() forms above write it (same order, same members dropped, same escapes and number
// forms), without building the JSON tree first. Posted once per sale.
class SaleText {
public:
    std::string out;
    bool finite = true; // false: a real is not finite (the tree form tells where)

    void open() {
        out += '{';
        m_first = true;
    }
    void close() {
        out += '}';
        m_first = false;
    }
    void openArray(const char *name) {
        key(name);
        out += '[';
        m_first = true;
    }
    void closeArray() {
        out += ']';
        m_first = false;
    }
    // Before an element of an array.
    void element() {
        if (!m_first)
            out += ',';
        m_first = true;
    }
    void key(const char *name) {
        if (!m_first)
            out += ',';
        m_first = false;
        out += '"';
        out += name;
        out += "\":";
    }
    void null(const char *name) {
        key(name);
        out += "null";
    }
    void text(const char *name, const QString &value) {
        key(name);
        quoted(value);
    }
    void text(const char *name, const std::optional<QString> &value, bool keepNull) {
        if (value)
            text(name, *value);
        else if (keepNull)
            null(name);
    }
    void integer(const char *name, qint64 value) {
        key(name);
        out += std::to_string(value);
    }
    void real(const char *name, double value) {
        finite = finite && std::isfinite(value);
        key(name);
        out += dumpJson(Json(value));
    }
    void quoted(const QString &value) {
        out += '"';
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char digits[] = "0123456789abcdef";
                    out += "\\u00";
                    out += digits[(c >> 4) & 0xf];
                    out += digits[c & 0xf];
                } else {
                    out += c;
                }
            }
        }
        out += '"';
    }

    void write(const ProductDetailSale &d) {
        open();
        text("uuid", d.uuid);
        text("sku", d.sku);
        if (d.quantity)
            integer("quantity", *d.quantity);
        if (d.selections)
            integer("selections", *d.selections);
        text("description", d.description);
        if (d.print) {
            key("print");
            out += *d.print ? "true" : "false";
        }
        text("unit", d.unit);
        integer("type", d.type);
        close();
    }
    void write(const ProductSale &p) {
        open();
        text("uuid", p.uuid);
        text("sku", p.sku);
        integer("type", p.type);
        text("description", p.description);
        text("unit", p.unit);
        text("quantity", p.quantity);
        text("priceBaseTax", p.priceBaseTax);
        text("priceTax", p.priceTax);
        text("amountTax", p.amountTax);
        if (p.purchasePriceTax)
            real("purchasePriceTax", *p.purchasePriceTax);
        if (p.taxesIds) {
            openArray("taxesIds");
            for (const QString &id : *p.taxesIds) {
                element();
                quoted(id);
                m_first = false;
            }
            closeArray();
        }
        if (p.detail) {
            openArray("detail");
            for (const ProductDetailSale &d : *p.detail) {
                element();
                write(d);
            }
            closeArray();
        }
        close();
    }
    void write(const PhoneNumber &p) {
        open();
        text("phoneType", p.phoneType, true);
        text("phoneCode", p.phoneCode, true);
        text("phoneNumber", p.phoneNumber, true);
        close();
    }
    void write(const Employee &e) {
        open();
        text("uuid", e.uuid, true);
        text("name", e.name, true);
        text("email", e.email, true);
        text("position", e.position, true);
        if (e.phoneNumbers) {
            openArray("phoneNumbers");
            for (const PhoneNumber &p : *e.phoneNumbers) {
                element();
                write(p);
            }
            closeArray();
        } else {
            null("phoneNumbers");
        }
        close();
    }
    void write(const Sale &sale) {
        open();
        text("uuid", sale.uuid, false);
        text("type", sale.type, false);
        if (sale.decimals)
            real("decimals", *sale.decimals);
        text("isoCurrency", sale.isoCurrency, false);
        text("opMode", sale.opMode, false);
        if (sale.total)
            real("total", *sale.total);
        text("serie", sale.serie, false);
        text("comment", sale.comment, false);
        text("timeZone", sale.timeZone, false);
        text("cashRegisterUuid", sale.cashRegisterUuid, false);
        openArray("products");
        for (const ProductSale &p : sale.products) {
            element();
            write(p);
        }
        closeArray();
        openArray("payments");
        for (const Payment &p : sale.payments) {
            element();
            open();
            text("paymentId", p.paymentId, false);
            text("amount", p.amount, false);
            close();
        }
        closeArray();
        if (sale.employee) {
            key("employee");
            write(*sale.employee);
        }
        close();
    }

private:
    bool m_first = true; // no member or element written yet at this level
};

} // namespace

QString saleToJson(const Sale &sale) {
    SaleText text;
    text.write(sale);
    // A real that is not finite: the tree form names it in its error.
    if (!text.finite)
        return encodeJson(sale.toJson());
    return QString::fromStdString(text.out);
}

QString saleCancelToJson(const SaleCancel &cancel) {
    return encodeJson(cancel.toJson());
}

} // namespace corvane
