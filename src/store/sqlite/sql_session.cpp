/*
 * Runs SQL against one SQLite file: it opens and migrates the file, caches prepared statements,
 * builds INSERT and UPDATE texts from partial rows and groups writes in transactions. open() has
 * to succeed first, since the statement methods throw on a closed connection instead of opening
 * it. A read or write goes through prepared(), is bound and stepped under a RunScope that resets
 * the statement, and comes back as rows, a count or an id. executeDirect() is a second path to the
 * same connection, through Qt's own query class. Cached statements, write texts and the
 * transaction depth belong to the connection, and close() drops them.
 */
#include "store/sqlite/sql_session.h"

#include "store/sqlite/corvane_schema.h"
#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

namespace corvane {

SqlSession::SqlSession(SqliteOptions options, QString connectionName)
    : m_options(std::move(options))
    , m_connectionName(std::move(connectionName)) {}

SqlSession::~SqlSession() {
    close();
}

// Sets m_open only after the last step, so a failure part way leaves the session closed. Calling
// it again on an open session does nothing.
void SqlSession::open() {
    if (m_open)
        return;
    if (m_openError)
        std::rethrow_exception(m_openError);
    try {
        openConnection();
        runPragmas();
        // The migration runs its SQL through this session, which works because the statement
        // methods look at the connection and not at m_open. A call to open() from inside it would
        // start the opening over.
        CorvaneSchema::migrate(*this);
        m_statements.clear(); // prepared before the schema settled
        m_open = true;
    } catch (...) {
        // Stored before close(), which leaves m_openError alone, so the next open() rethrows this
        // same failure without touching the file.
        m_openError = std::current_exception();
        close();
        throw;
    }
}

void SqlSession::openConnection() {
    const QString path = m_options.filePath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        throw SqliteError(SqliteErrorKind::cannotOpen,
                          QStringLiteral("No se pudo crear la carpeta de la base de datos local: ") + dir);
    // From here on the connection is registered with Qt under m_connectionName, even if opening it
    // fails; close() takes it out again.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(m_options.busyTimeoutMs));
    if (!m_db.open()) {
        const QSqlError error = m_db.lastError();
        throw SqliteError(SqliteErrorKind::cannotOpen,
                          QStringLiteral("No se pudo abrir la base de datos local ") + path + QStringLiteral(": ") +
                              error.databaseText(),
                          error.databaseText());
    }
    // The driver hands out its sqlite3 pointer wrapped in a QVariant. The type name is compared
    // before the cast because constData() is untyped; with any other type m_handle stays null and
    // the opening fails below.
    const QVariant handle = m_db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_handle)
        throw SqliteError(SqliteErrorKind::cannotOpen,
                          QStringLiteral("No se pudo abrir la base de datos local ") + path +
                              QStringLiteral(": el controlador de SQLite no dio su conexión."));
}

void SqlSession::runPragmas() {
    // Switching a file from the rollback journal to WAL needs the file to itself, and
    // SQLite answers "busy" at once (without its busy handler) while another connection
    // is doing the same: retry within the busy timeout.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            executeDirect(QStringLiteral("PRAGMA journal_mode = WAL;"));
            break;
        } catch (const SqliteError &e) {
            // Any error but busy goes straight to the caller. With a timeout of 100 ms and pauses
            // of 5 ms there are about 20 tries; with a timeout of 0 the first busy answer is
            // already final.
            if (e.kind() != SqliteErrorKind::busy || waited.elapsed() >= m_options.busyTimeoutMs)
                throw;
        }
        QThread::msleep(5);
    }
    executeDirect(QStringLiteral("PRAGMA synchronous = NORMAL;"));
    // SQLite keeps this switch per connection and ignores it inside a transaction, so it is set at
    // each opening, before the migration or a Scope can begin one.
    executeDirect(QStringLiteral("PRAGMA foreign_keys = ON;"));
    executeDirect(QStringLiteral("PRAGMA busy_timeout = ") + QString::number(m_options.busyTimeoutMs) +
                  QLatin1Char(';'));
    executeDirect(QStringLiteral("PRAGMA temp_store = MEMORY;"));
}

// Works on an open, half-opened or already closed session. The prepared statements go first
// because they were made on m_handle, which belongs to the connection closed below; references
// obtained from prepared() end here.
void SqlSession::close() {
    m_statements.clear();
    m_writeTexts.clear();
    m_open = false;
    m_transactionDepth = 0;
    m_handle = nullptr;
    if (m_db.isValid()) {
        m_db.close();
        // Qt expects no QSqlDatabase object to refer to a connection that is being removed, so the
        // member is emptied first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// The exact SQL text is the key, so texts that differ only in spacing are prepared separately. The
// returned reference survives later additions to the cache, because the hash holds shared
// pointers; it ends when m_statements is cleared.
SqlSession::Prepared &SqlSession::prepared(const QString &sql) {
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return **it;
    if (!m_handle)
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("La conexión a la base de datos local está cerrada."));
    auto statement = std::make_shared<Prepared>(m_handle, sql);
    auto names = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < statement->statement.columnCount(); ++i)
        names->insert(statement->statement.columnName(i), i);
    statement->names = std::move(names);
    m_statements.insert(sql, statement);
    return *statement;
}

// Binds in list order from position 0, so the list must follow the order of the question marks.
// The caller holds a RunScope already, so that a throw from bind() or step() still resets the
// cached statement.
bool SqlSession::run(Prepared &statement, const QVariantList &params, const QString &step) {
    NativeStatement &native = statement.statement;
    for (int i = 0; i < params.size(); ++i)
        native.bind(i, params.at(i));
    return native.step(step);
}

// Reads the row the statement stands on now, so it has to be called after a step that gave a row
// and before the next one. The rows share the statement's name index instead of each building one.
SqlRow SqlSession::rowOf(const Prepared &statement) const {
    const int count = static_cast<int>(statement.names->size());
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(statement.statement.value(i));
    return SqlRow(statement.names, std::move(values));
}

QList<SqlRow> SqlSession::select(const QString &sql, const QVariantList &params) {
    Prepared &statement = prepared(sql);
    RunScope scope(statement);
    QList<SqlRow> rows;
    for (bool more = run(statement, params, QStringLiteral("consultar")); more;
         more = statement.statement.step(QStringLiteral("leer")))
        rows.append(rowOf(statement));
    return rows;
}

// The row is taken before the second step moves the statement on. That step either finds another
// row, which is an error here, or carries the statement to its end. The inserts and replaces with
// RETURNING come through here too.
std::optional<SqlRow> SqlSession::singleRow(const QString &sql, const QVariantList &params, const QString &step) {
    Prepared &statement = prepared(sql);
    RunScope scope(statement);
    if (!run(statement, params, step))
        return std::nullopt;
    SqlRow row = rowOf(statement);
    if (statement.statement.step(QStringLiteral("leer")))
        throw SqliteError(SqliteErrorKind::notSingle,
                          QStringLiteral("Se esperaba una sola fila y la base de datos local devolvió varias."));
    return row;
}

std::optional<SqlRow> SqlSession::selectSingle(const QString &sql, const QVariantList &params) {
    return singleRow(sql, params, QStringLiteral("consultar"));
}

qint64 SqlSession::execute(const QString &sql, const QVariantList &params) {
    Prepared &statement = prepared(sql);
    RunScope scope(statement);
    // A statement that answers rows (a PRAGMA, RETURNING) runs to its end.
    for (bool more = run(statement, params, QStringLiteral("escribir")); more;
         more = statement.statement.step(QStringLiteral("escribir")))
        ;
    // Read after the last step and before the RunScope resets the statement.
    return statement.statement.changes();
}

// Uses a query of its own, so nothing enters m_statements and no parameters can be bound. A
// statement without a result set gives an empty list.
QList<SqlRow> SqlSession::executeDirect(const QString &sql) {
    if (!m_db.isValid())
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("La conexión a la base de datos local está cerrada."));
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw SqliteError::fromSqlError(query.lastError(), QStringLiteral("ejecutar"));
    QList<SqlRow> rows;
    if (query.isSelect()) {
        const auto names = SqlRow::namesOf(query);
        while (query.next())
            rows.append(SqlRow::fromQuery(query, names));
    }
    query.finish();
    return rows;
}

namespace {

// The widest table whose replace of some columns keeps its statement text: the key holds
// the written and the reset columns side by side.
constexpr size_t narrowKeyColumns = 24;

QString returningClause(bool row) {
    return row ? QStringLiteral(" RETURNING *") : QString();
}

} // namespace

// Appends the values to params on every call, even when the text is already cached, in column
// order to match the question marks. A slot that is present but null is written as null; an absent
// slot is left out, so SQLite applies the column's default. The returned reference points into
// m_writeTexts, so use it before another text is built.
const QString &SqlSession::insertSql(const PartialRow &row, QVariantList &params, Returning returning) {
    const SqlTable &table = row.table();
    const auto &cols = table.columns();
    params.reserve(params.size() + qsizetype(cols.size()));
    quint64 mask = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const std::optional<QVariant> &slot = row.slot(static_cast<int>(i));
        if (!slot)
            continue;
        mask |= quint64(1) << i;
        params << toSqlValue(cols[i], *slot);
    }
    // With columns 0 and 2 present the mask is 1 + 4 = 5, and Returning::row sets bit 48 on top,
    // so the two forms of one insert get separate texts.
    const std::pair<QString, quint64> key{table.name(), mask | (quint64(returning) << 48)};
    auto it = m_writeTexts.constFind(key);
    if (it != m_writeTexts.constEnd())
        return *it;

    QStringList names;
    QStringList marks;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (mask & (quint64(1) << i)) {
            names << quoteIdentifier(cols[i].name);
            marks << QStringLiteral("?");
        }
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table.name());
    // SQL has no empty column list, so a row without any present slot needs this form.
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    sql += returningClause(returning == Returning::row);
    return *m_writeTexts.insert(key, sql);
}

// Throws when the id is absent or null, since the WHERE clause would then match nothing. Like
// insertSql(), it fills params on every call and returns a reference into m_writeTexts. The rowid
// column is never in the SET list; the id is only used to find the row.
const QString &SqlSession::replaceSql(const PartialRow &row, QVariantList &params, Returning returning,
                                      quint64 columns) {
    const SqlTable &table = row.table();
    const std::optional<QVariant> &id = row.slot(QStringLiteral("id"));
    if (!id || !id->isValid() || id->isNull())
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("No se puede reemplazar una fila de ") + table.name() +
                                                      QStringLiteral(" sin su id."));
    const auto &cols = table.columns();
    params.reserve(params.size() + qsizetype(cols.size()) + 1);
    // A replace of some columns only (of a table narrow enough that both masks fit in the key).
    const bool someColumns = columns != ~quint64(0);
    quint64 mask = 0;
    quint64 defaults = 0; // absent columns reset to their default
    for (size_t i = 0; i < cols.size(); ++i) {
        const SqlColumn &c = cols[i];
        const quint64 bit = quint64(1) << i;
        const std::optional<QVariant> &slot = row.slot(static_cast<int>(i));
        if (c.rowId || !(columns & bit))
            continue;
        // An absent column without a default appears nowhere in the statement, so its stored value
        // stays as it is.
        if (!slot) {
            if (c.hasDefault())
                defaults |= bit;
            continue;
        }
        mask |= bit;
        params << toSqlValue(c, *slot);
    }
    // Last, because the WHERE mark comes after all the marks of the SET list.
    params << id->toLongLong();
    // In a full replace the mask alone settles which defaults are reset. In a partial one an
    // absent column may be either reset or left alone, so the resets join the key: writing columns
    // 1 and 3 and resetting column 2 gives 10 | (4 << 24). Bit 62 keeps the partial texts apart
    // from the full ones.
    const quint64 shape = someColumns ? mask | (defaults << narrowKeyColumns) | (quint64(1) << 62) : mask;
    // Bit 63 separates replaces from inserts, which share this map and can have the same table and
    // mask.
    const std::pair<QString, quint64> key{table.name(), shape | (quint64(returning) << 48) | (quint64(1) << 63)};
    auto it = m_writeTexts.constFind(key);
    if (it != m_writeTexts.constEnd())
        return *it;

    // Every present slot, and every absent column that has a default, set to it again.
    QStringList sets;
    for (size_t i = 0; i < cols.size(); ++i) {
        const SqlColumn &c = cols[i];
        if (c.rowId)
            continue;
        if (mask & (quint64(1) << i))
            sets << quoteIdentifier(c.name) + QStringLiteral(" = ?");
        else if (c.hasDefault() && (columns & (quint64(1) << i)))
            sets << quoteIdentifier(c.name) + QStringLiteral(" = ") + c.defaultSql();
    }
    // A row of nothing but its id changes nothing; the statement still answers whether the row exists.
    if (sets.isEmpty())
        sets << QStringLiteral("\"id\" = \"id\"");
    const QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table.name()) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE \"id\" = ?") +
                        returningClause(returning == Returning::row);
    return *m_writeTexts.insert(key, sql);
}

std::optional<SqlRow> SqlSession::write(const QString &sql, const QVariantList &params, const PartialRow &row,
                                        const QString &step) {
    return singleRow(sql, params, step + row.table().name());
}

std::optional<SqlRow> SqlSession::insert(const PartialRow &row) {
    row.table().check(row);
    return insertUnchecked(row);
}

// Skips the write check, so the caller answers for the row's contents.
std::optional<SqlRow> SqlSession::insertUnchecked(const PartialRow &row) {
    QVariantList params;
    const QString &sql = insertSql(row, params, Returning::row);
    return write(sql, params, row, QStringLiteral("insertar en "));
}

std::optional<qint64> SqlSession::insertId(const PartialRow &row) {
    row.table().check(row);
    QVariantList params;
    const QString &sql = insertSql(row, params, Returning::nothing);
    Prepared &statement = prepared(sql);
    RunScope scope(statement);
    run(statement, params, QStringLiteral("insertar en ") + row.table().name());
    // SQLite keeps the rowid of the last successful insert, so without a new row it would report
    // an earlier one.
    if (statement.statement.changes() <= 0)
        return std::nullopt;
    return statement.statement.lastInsertRowId();
}

// SQLite counts a matched row even when its new values equal the old ones, so rewriting identical
// data still answers true.
bool SqlSession::replace(const PartialRow &row) {
    row.table().check(row);
    QVariantList params;
    const QString &sql = replaceSql(row, params, Returning::nothing);
    return execute(sql, params) > 0;
}

std::optional<SqlRow> SqlSession::replaceReturning(const PartialRow &row) {
    row.table().check(row);
    return replaceReturningUnchecked(row);
}

std::optional<SqlRow> SqlSession::replaceReturningUnchecked(const PartialRow &row) {
    QVariantList params;
    const QString &sql = replaceSql(row, params, Returning::row);
    return write(sql, params, row, QStringLiteral("reemplazar en "));
}

std::optional<qint64> SqlSession::replaceId(const PartialRow &row) {
    if (!replace(row))
        return std::nullopt;
    // The slot holds a value here: replaceSql() has already thrown if it did not.
    return row.slot(QStringLiteral("id"))->toLongLong();
}

std::optional<qint64> SqlSession::replaceColumnsId(const PartialRow &row, quint64 columns) {
    // A wider table gets a full replace, whatever columns says. With 25 columns, bit 24 of the
    // written mask would fall on the place of column 0 in the shifted defaults.
    if (row.table().columns().size() > narrowKeyColumns)
        return replaceId(row);
    row.table().check(row);
    QVariantList params;
    const QString &sql = replaceSql(row, params, Returning::nothing, columns);
    if (execute(sql, params) <= 0)
        return std::nullopt;
    return row.slot(QStringLiteral("id"))->toLongLong();
}

std::optional<SqlSession::PageCursor> SqlSession::pageCursor(const QString &name) const {
    const auto it = m_pageCursors.constFind(name);
    if (it == m_pageCursors.constEnd())
        return std::nullopt;
    return *it;
}

void SqlSession::setPageCursor(const QString &name, PageCursor cursor) {
    m_pageCursors.insert(name, cursor);
}

void SqlSession::log(LogLevel level, const QString &message, const QString &title, const QString &key) {
    m_output.push_back(DeferredOutput{DeferredOutput::Kind::log, level, message, title, key});
}

void SqlSession::print(const QString &line) {
    m_output.push_back(DeferredOutput{DeferredOutput::Kind::print, LogLevel::info, line, {}, {}});
}

// Hands over the entries in the order they were made and leaves the queue empty, so none is
// delivered twice.
std::vector<DeferredOutput> SqlSession::takeOutput() {
    return std::exchange(m_output, {});
}

SqlSession::Scope::Scope(SqlSession &session, bool keepOnFailure)
    : m_session(session)
    , m_keepOnFailure(keepOnFailure) {
    // Takes the write lock at once, so a busy database shows up before any work is done. If this
    // throws, the depth is not yet raised and no destructor runs to lower it.
    m_session.execute(QStringLiteral("BEGIN IMMEDIATE"));
    ++m_session.m_transactionDepth;
}

void SqlSession::Scope::commit() {
    // Set before COMMIT runs, so that the destructor does not end the transaction a second time
    // when COMMIT throws.
    m_done = true;
    --m_session.m_transactionDepth;
    try {
        m_session.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail. An
        // error from the rollback is dropped so that the caller sees the one from COMMIT.
        try {
            m_session.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

// Does its work only when commit() was not reached, which is when the function run in the scope
// threw.
SqlSession::Scope::~Scope() {
    if (m_done)
        return;
    --m_session.m_transactionDepth;
    if (!m_session.m_db.isValid())
        return;
    // A failure inside the scope: keep or drop what was written, never throw from here.
    try {
        m_session.execute(m_keepOnFailure ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        return;
    } catch (...) {
    }
    // Reached when the statement above failed. For a batch whose COMMIT did not go through, this
    // gives up its writes and ends the transaction.
    try {
        m_session.execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

} // namespace corvane
