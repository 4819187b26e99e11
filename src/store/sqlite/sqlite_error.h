#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace corvane {

// What went wrong with a statement of the local SQLite store. Callers that must tell a
// failure apart (a lock to retry, bad data to report) look at the kind, never at the text.
enum class SqliteErrorKind {
    invalidData, // the write check refused the row before any SQL ran
    constraint,  // SQLite refused the row (UNIQUE, NOT NULL, CHECK, primary key)
    busy,        // another connection held the file locked beyond the busy timeout
    cannotOpen,  // the folder or the file cannot be made or opened
    readOnly,    // the file or its folder cannot be written
    notSingle,   // a single-row read found two or more rows
    failed,      // an operation of the store refused its own result
    other,       // any other SQLite failure
};

// Error of the local SQLite store. The text is the one shown to the user; `detail` keeps
// SQLite's own words for the log.
class SqliteError : public std::runtime_error {
public:
    SqliteError(SqliteErrorKind kind, const QString &text, const QString &detail = {});

    SqliteErrorKind kind() const { return m_kind; }
    QString text() const { return m_text; }
    QString detail() const { return m_detail; }

    // An error of a failed statement or connection, in Spanish, with SQLite's own text
    // attached. `what` names the step ("abrir", "consultar", ...) for the log.
    static SqliteError fromSqlError(const QSqlError &error, const QString &step);
    // The same from SQLite's own result code (primary or extended) and message.
    static SqliteError fromCode(int code, const QString &detail, const QString &step);

private:
    SqliteErrorKind m_kind;
    QString m_text;
    QString m_detail;
};

// The write check's refusal. Its text is the one the store has always shown:
// "Sorry, <partial row> cannot be used for that because: " and one line per column.
class InvalidDataError : public SqliteError {
public:
    explicit InvalidDataError(const QString &text)
        : SqliteError(SqliteErrorKind::invalidData, text) {}
};

} // namespace corvane
