/*
 * Builds the store's error objects from a failure that SQLite reports. fromSqlError takes the
 * number and message out of Qt's error and passes them to fromCode, which reduces the code to its
 * primary part and picks the kind and the Spanish text. A damaged file, a full disk and an I/O
 * failure share the kind other, so just their text tells them apart.
 */
#include "store/sqlite/sqlite_error.h"

#include <QSqlError>

namespace corvane {

namespace {

// SQLite's primary result codes (the low byte of an extended code).
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteIoError = 10;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteFull = 13;
constexpr int sqliteConstraint = 19;
constexpr int sqliteNotADatabase = 26;

} // namespace

// The base class gets a UTF-8 copy for what(), while m_text keeps the QString for display.
SqliteError::SqliteError(SqliteErrorKind kind, const QString &text, const QString &detail)
    : std::runtime_error(text.toStdString())
    , m_kind(kind)
    , m_text(text)
    , m_detail(detail) {}

SqliteError SqliteError::fromSqlError(const QSqlError &error, const QString &step) {
    bool ok = false;
    // Qt hands the code over as a string; when it holds no number, ok ends up false and -1 goes on
    // as the mark for an unknown code.
    const int code = error.nativeErrorCode().toInt(&ok);
    QString detail = error.databaseText();
    if (detail.isEmpty())
        detail = error.text();
    return fromCode(ok ? code : -1, detail, step);
}

SqliteError SqliteError::fromCode(int extendedCode, const QString &detail, const QString &step) {
    const bool ok = extendedCode >= 0;
    // The low byte is the primary code: 2067, a UNIQUE violation, gives 2067 & 0xff = 19, the
    // constraint case. A negative code has ok false, so it passes by the branches below and ends
    // in the general error at the bottom.
    const int code = extendedCode & 0xff;
    const QString suffix = QStringLiteral(" (") + step + QStringLiteral(": ") + detail + QStringLiteral(")");
    if (ok && (code == sqliteBusy || code == sqliteLocked))
        return SqliteError(SqliteErrorKind::busy,
                           QStringLiteral("La base de datos local está bloqueada por otra conexión y no respondió a "
                                          "tiempo; no se guardó este cambio, inténtalo de nuevo.") +
                               suffix,
                           detail);
    if (ok && code == sqliteReadOnly)
        return SqliteError(SqliteErrorKind::readOnly,
                           QStringLiteral("La base de datos local no se puede modificar (archivo o carpeta de solo "
                                          "lectura).") +
                               suffix,
                           detail);
    if (ok && code == sqliteCantOpen)
        return SqliteError(SqliteErrorKind::cannotOpen,
                           QStringLiteral("No se pudo abrir el archivo de la base de datos local.") + suffix, detail);
    // This text leaves out the suffix, so the step name does not appear in a constraint error;
    // SQLite's message follows the colon.
    if (ok && code == sqliteConstraint)
        return SqliteError(SqliteErrorKind::constraint,
                           QStringLiteral("La base de datos local rechazó el registro: ") + detail, detail);
    if (ok && (code == sqliteCorrupt || code == sqliteNotADatabase))
        return SqliteError(SqliteErrorKind::other,
                           QStringLiteral("El archivo de la base de datos local está dañado o no es una base de datos "
                                          "SQLite.") +
                               suffix,
                           detail);
    if (ok && code == sqliteFull)
        return SqliteError(SqliteErrorKind::other,
                           QStringLiteral("No queda espacio en el disco para la base de datos local.") + suffix,
                           detail);
    if (ok && code == sqliteIoError)
        return SqliteError(
            SqliteErrorKind::other,
            QStringLiteral("Error de lectura o escritura en el disco de la base de datos local.") + suffix, detail);
    return SqliteError(SqliteErrorKind::other, QStringLiteral("Error de la base de datos local.") + suffix, detail);
}

} // namespace corvane
