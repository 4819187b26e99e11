/*
 * Coerces loosely typed JSON values into numbers, truth values, dates and string lists. The scalar
 * readers switch on the JSON type and send text through strict parsers, so an unreadable number
 * comes back as an absent value and not as zero. Dates first pass through maybeDecode, which
 * unwraps text that itself holds JSON, and then go to the ISO reader or the epoch conversion. Most
 * unreadable input yields no value, but an epoch number out of range and a list of the wrong kind
 * throw JsonReadError.
 */
#include "core/json/base_model.h"

#include "core/json/date_time_text.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

// The largest distance from the epoch a date can have, in milliseconds, either way.
constexpr qint64 maxEpochMs = 8'640'000'000'000'000LL;
// Whole numbers up to and including this count seconds, above it milliseconds.
constexpr qint64 secondsThreshold = 1'000'000'000'000LL;

// Reads an optional sign, an optional 0x prefix and digits: "-0x1F" gives -31, while "12.5" and a
// lone "-" give nothing. The magnitude is parsed unsigned and the sign applied last, so that the
// lowest 64-bit value can be read too.
std::optional<qint64> intFromText(const QString &raw) {
    QString text = raw.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Checking each character here keeps out a second sign, inner blanks or a repeated prefix,
    // whatever the conversion below would accept.
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter =
            (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !(base == 16 && hexLetter))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = text.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative side reaches one further than the positive: magnitude 9223372036854775808
        // is valid only with a minus. It is returned as a constant because it does not fit a
        // qint64 before negation.
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> doubleFromText(const QString &raw) {
    // Decimal forms only: an optional sign, digits with an optional point (or a point and
    // digits), an optional exponent. No hexadecimal, no "inf" or "nan".
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString text = raw.trimmed();
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The pattern admits any exponent, so a text such as "1e999" gets this far and is refused here
    // as beyond a double.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Turns epoch seconds or milliseconds into a UTC date: 1700000000 is below the threshold, is
// multiplied by 1000 and gives 2023-11-14T22:13:20Z, the same instant as 1700000000000. Negative
// numbers count as seconds. The original value serves only the error message.
QDateTime fromEpochNumber(qint64 n, const Json &original) {
    const auto outOfRange = [&original] {
        return JsonReadError(QStringLiteral("Fecha fuera de rango: %1").arg(toQString(dumpJson(original))));
    };
    qint64 ms = n;
    if (n <= secondsThreshold) {
        // Must come before the multiplication, which could overflow for a very low n; the upper
        // side is already bounded by the threshold.
        if (n < -maxEpochMs / 1000)
            throw outOfRange();
        ms = n * 1000;
    }
    if (ms > maxEpochMs || ms < -maxEpochMs)
        throw outOfRange();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// Reals lose their fraction toward zero (3.9 gives 3, -3.9 gives -3). Booleans, null, lists and
// objects give no value, as does a number outside the signed 64-bit range.
std::optional<qint64> BaseModel::toInt(const Json &value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case Json::value_t::number_float: {
        const double t = std::trunc(value.get<double>());
        // 2^63 itself is not representable; everything strictly inside is.
        if (!std::isfinite(t) || t >= 9223372036854775808.0 || t < -9223372036854775808.0)
            return std::nullopt;
        return qint64(t);
    }
    case Json::value_t::string:
        return intFromText(toQString(value.get_ref<const std::string &>()));
    default:
        return std::nullopt;
    }
}

// Whole numbers beyond 2^53 may be rounded, since a double cannot hold each of them exactly.
std::optional<double> BaseModel::toDouble(const Json &value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return double(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return double(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return doubleFromText(toQString(value.get_ref<const std::string &>()));
    default:
        return std::nullopt;
    }
}

bool BaseModel::toBool(const Json &value) {
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<qint64>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<quint64>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    case Json::value_t::string: {
        // Case is ignored but blanks are not trimmed; a text outside these four words, "2"
        // included, is false.
        const QString lower = toQString(value.get_ref<const std::string &>()).toLower();
        return lower == QLatin1String("true") || lower == QLatin1String("1") || lower == QLatin1String("yes") ||
               lower == QLatin1String("si");
    }
    default:
        return false;
    }
}

// Malformed date text gives no value, whereas an epoch number out of range throws, so callers must
// be ready for both outcomes.
std::optional<QDateTime> BaseModel::toDate(const Json &value) {
    if (value.is_null())
        return std::nullopt;
    // After this step the text "1700000000" is a number and is read as epoch seconds, and a date
    // wrapped in its own quotes loses them. Plain 2024-03-05 is not valid JSON and stays text for
    // the ISO reader.
    const Json decoded = maybeDecode(value);
    switch (decoded.type()) {
    case Json::value_t::string:
        return DateTimeText::parse(toQString(decoded.get_ref<const std::string &>()));
    case Json::value_t::number_integer:
        return fromEpochNumber(decoded.get<qint64>(), decoded);
    case Json::value_t::number_unsigned: {
        const auto u = decoded.get<quint64>();
        // Such a value might not fit a qint64, so the largest one stands in to trigger the range
        // error, while the message still shows the number received.
        if (u > quint64(maxEpochMs))
            return fromEpochNumber(std::numeric_limits<qint64>::max(), decoded); // throws
        return fromEpochNumber(qint64(u), decoded);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> BaseModel::toDate(const QDateTime &value) {
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// Undoes one level of encoding only; a text that is not JSON comes back unchanged.
Json BaseModel::maybeDecode(const Json &value) {
    if (!value.is_string())
        return value;
    const std::string &text = value.get_ref<const std::string &>();
    std::optional<Json> decoded = tryParseJson(text);
    if (!decoded)
        return value;
    return std::move(*decoded);
}

QStringList stringListFromJson(const Json &list) {
    if (list.is_null())
        return {};
    if (!list.is_array())
        throw JsonReadError(
            QStringLiteral("Se esperaba una lista y se recibió un valor de tipo %1").arg(jsonKindName(list)));
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        // Text goes in as it is, because dumping it would add quotes and escapes.
        if (element.is_string())
            out.append(toQString(element.get_ref<const std::string &>()));
        else
            out.append(toQString(dumpJson(element)));
    }
    return out;
}

QStringList stringListFromJsonString(const QString &text) {
    const Json decoded = parseJson(text.toUtf8());
    // Checked here as well because stringListFromJson would accept the JSON text "null" as an
    // empty list.
    if (!decoded.is_array())
        throw JsonReadError(
            QStringLiteral("Se esperaba una lista JSON y se recibió un valor de tipo %1").arg(jsonKindName(decoded)));
    return stringListFromJson(decoded);
}

QString stringListToJson(const QStringList &list) {
    Json array = Json::array();
    for (const QString &s : list)
        array.push_back(toStd(s));
    return toQString(dumpJson(array));
}

} // namespace corvane
