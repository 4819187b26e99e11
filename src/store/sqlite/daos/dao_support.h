#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace corvane::daoSupport {

// "?, ?, ?" for `count` parameters.
inline QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The time the writers stamp on a row, as the epoch seconds that are stored (no time-zone
// conversion on the way).
inline QVariant nowSeconds() {
    return QVariant::fromValue<qint64>(QDateTime::currentSecsSinceEpoch());
}

// A date-time to write, or the current time when there is none.
inline QVariant dateOrNow(const std::optional<QDateTime> &value) {
    return value ? QVariant::fromValue(*value) : nowSeconds();
}

// The text that messages show for an absent text (as the store has always shown it).
inline QString orNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

// The changed-row condition of a value column and its previous-value column. The two
// null cases are spelt out because a comparison with NULL is never true in SQL.
inline QString changedCondition(const QString &value, const QString &previous) {
    return QStringLiteral("((") + value + QStringLiteral(" IS NULL AND ") + previous +
           QStringLiteral(" IS NOT NULL) OR (") + value + QStringLiteral(" IS NOT NULL AND ") + previous +
           QStringLiteral(" IS NULL) OR NOT (") + value + QStringLiteral(" = ") + previous + QStringLiteral("))");
}

} // namespace corvane::daoSupport
