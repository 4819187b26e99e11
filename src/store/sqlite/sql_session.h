#pragma once

#include "core/log/app_logger.h"
#include "store/sqlite/native_statement.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_row.h"
#include "store/sqlite/sqlite_options.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane {

// A log entry or console line made on the worker thread; the database object hands it
// to the logger on the caller's thread once the statement is done.
struct DeferredOutput {
    enum class Kind { log, print };
    Kind kind = Kind::log;
    LogLevel level = LogLevel::info;
    QString message;
    QString title;
    QString key;
};

// The connection of one database object, used only on that object's worker thread. It
// opens the file at the first statement (PRAGMAs, then the version check), keeps the
// prepared statements, and offers the statement forms of the store: reads, insert with
// RETURNING, replace by id, transactions.
class SqlSession {
public:
    SqlSession(SqliteOptions options, QString connectionName);
    ~SqlSession();
    SqlSession(const SqlSession &) = delete;
    SqlSession &operator=(const SqlSession &) = delete;

    // Opens the file and brings its schema up to date, once. A failure is kept: every
    // later call fails the same way (a new database object tries again).
    void open();
    void close();
    bool isOpen() const { return m_open; }
    const SqliteOptions &options() const { return m_options; }

    // Prepared statements with positional parameters (cached per SQL text).
    QList<SqlRow> select(const QString &sql, const QVariantList &params = {});
    // The same read handing each row's statement to `fn` (values by position), for reads that
    // take only what they need from each row.
    template <typename Fn> void forEachRow(const QString &sql, const QVariantList &params, Fn &&fn) {
        Prepared &statement = prepared(sql);
        RunScope scope(statement);
        for (bool more = run(statement, params, QStringLiteral("consultar")); more;
             more = statement.statement.step(QStringLiteral("leer")))
            fn(std::as_const(statement.statement));
    }
    // No row: none; one row: that row; two or more: SqliteError notSingle.
    std::optional<SqlRow> selectSingle(const QString &sql, const QVariantList &params = {});
    // Runs a statement and answers the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &params = {});
    // One statement that is not kept prepared (DDL, PRAGMAs); answers its rows.
    QList<SqlRow> executeDirect(const QString &sql);

    // The write check, then INSERT ... RETURNING *; the stored row (none when SQLite
    // returns nothing).
    std::optional<SqlRow> insert(const PartialRow &row);
    std::optional<SqlRow> insertUnchecked(const PartialRow &row);
    // The write check, then an UPDATE by the row's id of every present column and every
    // absent column that has a default (reset to it); true when a row changed.
    bool replace(const PartialRow &row);
    // The same replace, answering the row as written (none when no row has that id).
    std::optional<SqlRow> replaceReturning(const PartialRow &row);
    std::optional<SqlRow> replaceReturningUnchecked(const PartialRow &row);
    // The same insert and replace answering only the row's id (no row read back): the
    // inserted rowid, or the given id when a row was replaced.
    std::optional<qint64> insertId(const PartialRow &row);
    std::optional<qint64> replaceId(const PartialRow &row);
    // The same replace writing only the given columns (bit i for column i; see
    // PartialRow::columnsChangedIn), so that indexes and triggers of the others are left
    // alone: the write check, then an UPDATE by id; the id when a row was replaced.
    std::optional<qint64> replaceColumnsId(const PartialRow &row, quint64 columns);

    // All or nothing: BEGIN IMMEDIATE, then COMMIT, or ROLLBACK when `fn` throws.
    template <typename Fn> auto transaction(Fn &&fn) -> std::invoke_result_t<Fn &> {
        return inTransaction(std::forward<Fn>(fn), false);
    }
    // One write lock for a run of writes that each stand on their own: when `fn` throws,
    // what it wrote before the failure is committed and the failure goes on.
    template <typename Fn> auto batch(Fn &&fn) -> std::invoke_result_t<Fn &> {
        return inTransaction(std::forward<Fn>(fn), true);
    }
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Where a paged read left off: the page last read under a name (a query and its
    // arguments) and the key of that page's last row, so that the next page continues after
    // it instead of counting rows from the start. Kept for the connection's life.
    struct PageCursor {
        int page = 0;
        qint64 lastKey = 0;
    };
    std::optional<PageCursor> pageCursor(const QString &name) const;
    void setPageCursor(const QString &name, PageCursor cursor);

    void log(LogLevel level, const QString &message, const QString &title, const QString &key = {});
    void print(const QString &line);
    std::vector<DeferredOutput> takeOutput();

private:
    class Scope {
    public:
        Scope(SqlSession &session, bool keepOnFailure);
        ~Scope();
        void commit();

    private:
        SqlSession &m_session;
        bool m_keepOnFailure;
        bool m_done = false;
    };

    template <typename Fn> auto inTransaction(Fn &&fn, bool keepOnFailure) -> std::invoke_result_t<Fn &> {
        using R = std::invoke_result_t<Fn &>;
        if (m_transactionDepth > 0)
            return fn();
        Scope scope(*this, keepOnFailure);
        if constexpr (std::is_void_v<R>) {
            fn();
            scope.commit();
        } else {
            R result = fn();
            scope.commit();
            return result;
        }
    }

    // A prepared statement and the names of its result columns.
    struct Prepared {
        NativeStatement statement;
        std::shared_ptr<const QHash<QString, int>> names;
        Prepared(sqlite3 *db, const QString &sql)
            : statement(db, sql) {}
    };
    // Resets a statement when its run ends, however it ends.
    class RunScope {
    public:
        explicit RunScope(Prepared &prepared)
            : m_prepared(prepared) {}
        ~RunScope() { m_prepared.statement.reset(); }
        RunScope(const RunScope &) = delete;
        RunScope &operator=(const RunScope &) = delete;

    private:
        Prepared &m_prepared;
    };
    enum class Returning { nothing, row };

    void openConnection();
    void runPragmas();
    Prepared &prepared(const QString &sql);
    // Binds and runs the first step: true when a row is ready. The caller resets.
    bool run(Prepared &statement, const QVariantList &params, const QString &step);
    SqlRow rowOf(const Prepared &statement) const;
    std::optional<SqlRow> singleRow(const QString &sql, const QVariantList &params, const QString &step);
    // The statement texts depend only on the table, the present slots and the returning
    // clause, so they are built once per shape.
    const QString &insertSql(const PartialRow &row, QVariantList &params, Returning returning);
    const QString &replaceSql(const PartialRow &row, QVariantList &params, Returning returning,
                              quint64 columns = ~quint64(0));
    std::optional<SqlRow> write(const QString &sql, const QVariantList &params, const PartialRow &row,
                                const QString &step);

    SqliteOptions m_options;
    QString m_connectionName;
    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;                            // the driver's connection, for the prepared statements
    QHash<QString, std::shared_ptr<Prepared>> m_statements; // QSqlQuery must not be copied
    QHash<std::pair<QString, quint64>, QString> m_writeTexts;
    bool m_open = false;
    std::exception_ptr m_openError;
    int m_transactionDepth = 0;
    std::vector<DeferredOutput> m_output;
    QHash<QString, PageCursor> m_pageCursors;
};

} // namespace corvane
