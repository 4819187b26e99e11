#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

// One prepared statement run through SQLite's own interface on the connection that Qt's
// driver opened. Binding and stepping cost no placeholder names and no driver buffers;
// values come back as the driver would give them (qint64, double, QString, QByteArray,
// or null). Used on the connection's worker thread only.
class NativeStatement {
public:
    // Prepares `sql`; a failure throws SqliteError naming `step`.
    NativeStatement(sqlite3 *db, const QString &sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    // Binds the positional parameter `index` (from 0). Whole numbers, reals, texts, truth
    // values, bytes and null bind as themselves; date-times as ISO text, as Qt binds them.
    void bind(int index, const QVariant &value);
    int parameterCount() const;

    // Runs one step: true while a row is ready. A failure throws SqliteError naming `step`
    // and leaves the statement reset.
    bool step(const QString &step);
    // Makes the statement ready for another run (its bindings are cleared).
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    QVariant value(int index) const;
    bool isNull(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    QString text(int index) const;

    // Rows changed by the last write of the connection, and the last inserted rowid.
    qint64 changes() const;
    qint64 lastInsertRowId() const;

    // The error of the connection's last call, as the store reports it.
    static void throwError(sqlite3 *db, int code, const QString &step);

private:
    int bindText(int slot, const QString &text);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    // The UTF-8 of each bound text, kept until the next bind of its slot or the reset, so
    // that SQLite reads it where it is instead of copying it.
    std::vector<QByteArray> m_texts;
};

} // namespace corvane
