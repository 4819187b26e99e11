#include "ui/logs/log_view_model.h"

#include <algorithm>

namespace corvane {

LogViewModel::LogViewModel(const QString &tagFilter, int keptLines, QObject *parent)
    : QObject(parent)
    , m_filter(tagFilter)
    , m_keptLines(keptLines) {}

bool LogViewModel::accepts(const QString &line) const {
    return m_filter.isEmpty() || line.contains(m_filter, Qt::CaseInsensitive);
}

void LogViewModel::apply(const QStringList &added, bool startedOver) {
    if (startedOver) {
        m_received = 0;
        m_held = 0;
        m_visible.clear();
        m_positions.clear();
        emit cleared();
    }
    // More than the follower keeps: the oldest of them would be dropped at once.
    const qsizetype skipped = std::max<qsizetype>(0, added.size() - m_keptLines);
    m_received += skipped;
    QStringList shown;
    for (qsizetype i = skipped; i < added.size(); ++i) {
        if (accepts(added[i])) {
            shown.append(added[i]);
            m_positions.append(m_received);
        }
        ++m_received;
    }
    m_held = std::min<qint64>(m_held + added.size() - skipped, m_keptLines);
    // Lines the follower no longer keeps leave the view too; all of them are older ones.
    const qint64 oldest = m_received - m_held;
    const auto firstKept = std::lower_bound(m_positions.cbegin(), m_positions.cend(), oldest);
    const int dropped = int(firstKept - m_positions.cbegin());
    if (dropped > 0) {
        m_positions.remove(0, dropped);
        m_visible.remove(0, dropped);
        emit frontRemoved(dropped);
    }
    if (!shown.isEmpty()) {
        m_visible.append(shown);
        emit appended(shown);
    }
}

} // namespace corvane
