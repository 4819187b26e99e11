#include "core/json/date_time_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace corvane {

namespace {

// Year of four digits (or a sign and up to six), month and day with or without hyphens;
// then optionally a time after "T" or a blank, with or without colons, an optional fraction
// after "." or ",", and an optional "Z" or offset (a blank may precede either).
const QRegularExpression &isoPattern() {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return re;
}

QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString yearText(int year) {
    if (year >= 0 && year <= 9999)
        return pad(year, 4);
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(year < 0 ? -year : year, 6);
}

} // namespace

QString DateTimeText::write(const QDateTime &value) {
    if (!value.isValid())
        return {};
    const bool local = value.timeSpec() == Qt::LocalTime;
    const QDateTime shown = local ? value : value.toUTC();
    const QDate d = shown.date();
    const QTime t = shown.time();
    QString text = yearText(d.year()) + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2) +
                   QLatin1Char('T') + pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) + QLatin1Char(':') +
                   pad(t.second(), 2) + QLatin1Char('.') + pad(t.msec(), 3);
    if (!local)
        text += QLatin1Char('Z');
    return text;
}

std::optional<QDateTime> DateTimeText::parse(const QString &text) {
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const auto number = [&m](int group) {
        const QString part = m.captured(group);
        return part.isEmpty() ? 0 : part.toInt();
    };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return std::nullopt;

    int msec = 0;
    const QString fraction = m.captured(7);
    if (!fraction.isEmpty())
        msec = fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt(); // sub-millisecond digits dropped
    const QTime time(number(4), number(5), number(6), msec);
    if (!time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8).trimmed();
    if (zone.isEmpty()) {
        QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return local;
    }

    QDateTime utc(date, time, Qt::UTC);
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        // Local fields minus the offset give the UTC instant.
        utc = utc.addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

} // namespace corvane
