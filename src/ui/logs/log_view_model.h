#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace corvane {

// The lines the live log viewer shows: the follower's lines that pass the tag filter, kept in
// step with the follower's changes (new lines appended, the oldest dropped past its 4000-line
// cap, everything dropped when it starts over) so that a view only applies what changed.
class LogViewModel : public QObject {
    Q_OBJECT
public:
    // An empty filter keeps every line; otherwise a case-insensitive substring test.
    explicit LogViewModel(const QString &tagFilter, int keptLines, QObject *parent = nullptr);

    bool accepts(const QString &line) const;

    // One change of the follower (its linesAdded signal).
    void apply(const QStringList &added, bool startedOver);

    const QStringList &visibleLines() const { return m_visible; }
    bool isEmpty() const { return m_visible.isEmpty(); }
    // What the copy action puts on the clipboard.
    QString joinedText() const { return m_visible.join(QLatin1Char('\n')); }

signals:
    void cleared();
    void frontRemoved(int count);
    void appended(const QStringList &lines);

private:
    QString m_filter;
    int m_keptLines;
    qint64 m_received = 0; // follower lines since it last started over
    qint64 m_held = 0;     // of which the follower still keeps
    QStringList m_visible;
    QList<qint64> m_positions; // each visible line's place among the received ones
};

} // namespace corvane
