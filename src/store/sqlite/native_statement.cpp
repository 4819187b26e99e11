/*
 * Prepares one SQL statement through SQLite's C interface, binds its parameters, steps through its
 * rows and reads their columns. A run goes in order: bind each parameter, call step() until it
 * returns false while reading the columns after each true, then reset() before binding again.
 * Texts are encoded into m_texts and SQLite reads them from there, so that buffer and the
 * statement are tied together until the bindings are cleared. Failures leave as SqliteError, built
 * from the error state of the shared connection, which has to be read before another call on that
 * connection replaces it.
 */
#include "store/sqlite/native_statement.h"

#include "store/sqlite/sqlite_error.h"

#include <QDateTime>

#include <algorithm>

#include <sqlite3.h>

namespace corvane {

NativeStatement::NativeStatement(sqlite3 *db, const QString &sql)
    : m_db(db) {
    if (!m_db)
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("La conexión a la base de datos local está cerrada."));
    // The length is passed in bytes, not characters: a text of 10 UTF-16 units gives 20. The
    // persistent flag tells SQLite that the statement will be kept and run many times.
    const int code = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)),
                                          SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
    if (code != SQLITE_OK) {
        // After a failed prepare the pointer is null, and finalizing null does nothing, so the
        // connection still holds the error that throwError reads next. The destructor does not run
        // when a constructor throws, so cleanup has to happen here.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throwError(m_db, code, QStringLiteral("preparar"));
    }
    if (!m_statement) // only blanks or a comment
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("Error de la base de datos local. (preparar: la "
                                                                 "sentencia está vacía)"));
}

NativeStatement::~NativeStatement() {
    // This body runs before m_texts is destroyed, so SQLite lets go of the bound texts while they
    // still exist. The connection must still be open at this point.
    sqlite3_finalize(m_statement);
}

void NativeStatement::throwError(sqlite3 *db, int code, const QString &step) {
    // The extended code is more precise than the primary one, for example 517 (busy snapshot)
    // where the primary code is 5 (busy). Without a connection, only the generic text for the code
    // is available.
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const QString detail = db ? QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db)))
                              : QString::fromUtf8(sqlite3_errstr(code));
    // An extended code of 0 means that the connection recorded no error, so the caller's code is
    // used instead.
    throw SqliteError::fromCode(extended ? extended : code, detail, step);
}

int NativeStatement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_statement);
}

void NativeStatement::bind(int index, const QVariant &value) {
    // Callers count parameters from 0 and SQLite from 1: index 0 is slot 1.
    const int slot = index + 1;
    int code = SQLITE_OK;
    // Nulls are settled before the switch, because a null variant can still carry a type and would
    // otherwise be bound as 0 or as an empty text.
    if (!value.isValid() || value.isNull()) {
        code = sqlite3_bind_null(m_statement, slot);
    } else {
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            code = sqlite3_bind_int64(m_statement, slot, value.toLongLong());
            break;
        case QMetaType::Bool:
            code = sqlite3_bind_int64(m_statement, slot, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            code = sqlite3_bind_double(m_statement, slot, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // The bytes die at the end of this block, so SQLITE_TRANSIENT makes SQLite take its
            // own copy during the call.
            const QByteArray bytes = value.toByteArray();
            code = sqlite3_bind_blob64(m_statement, slot, bytes.constData(), sqlite3_uint64(bytes.size()),
                                       SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            code = bindText(slot, value.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QString:
            // Reads the string inside the variant directly, which the type check of this case
            // makes valid, and so avoids a temporary QString.
            code = bindText(slot, *static_cast<const QString *>(value.constData()));
            break;
        default:
            code = bindText(slot, value.toString());
            break;
        }
    }
    if (code != SQLITE_OK)
        throwError(m_db, code, QStringLiteral("enlazar"));
}

bool NativeStatement::step(const QString &step) {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Code and message are taken before reset(), since they belong to the connection and later
    // calls on it may replace them.
    const int extended = sqlite3_extended_errcode(m_db);
    const QString detail = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_db)));
    reset();
    throw SqliteError::fromCode(extended ? extended : code, detail, step);
}

void NativeStatement::reset() {
    // The result is ignored because sqlite3_reset only repeats the error of the last step, which
    // step() has already collected. Resetting keeps the bindings, so they are cleared separately;
    // a parameter not bound again then runs as NULL.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    // The texts stay allocated for the next run; SQLite no longer points at them.
}

int NativeStatement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

QString NativeStatement::columnName(int index) const {
    return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(m_statement, index)));
}

bool NativeStatement::isNull(int index) const {
    return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

qint64 NativeStatement::integer(int index) const {
    return sqlite3_column_int64(m_statement, index);
}

double NativeStatement::real(int index) const {
    return sqlite3_column_double(m_statement, index);
}

QString NativeStatement::text(int index) const {
    // The file keeps its texts in UTF-8: read as they are stored, without SQLite's conversion.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
    // The byte count is asked for after the text, because fetching the text may convert the value
    // and change its length. Passing the count also keeps any zero characters inside the text.
    const int bytes = sqlite3_column_bytes(m_statement, index);
    return data ? QString::fromUtf8(data, bytes) : QString();
}

int NativeStatement::bindText(int slot, const QString &text) {
    // The buffers are created at the first text bind, one per parameter, so a statement without
    // texts allocates none. The minimum of 1 keeps the vector from staying empty when there are no
    // parameters.
    if (m_texts.empty())
        m_texts.resize(size_t(std::max(parameterCount(), 1)));
    if (slot < 1 || size_t(slot) > m_texts.size()) // out of range: SQLite answers the error
        return sqlite3_bind_text64(m_statement, slot, "", 0, SQLITE_STATIC, SQLITE_UTF8);
    if (text.isEmpty()) // an empty text, never NULL
        return sqlite3_bind_text64(m_statement, slot, "", 0, SQLITE_STATIC, SQLITE_UTF8);
    QByteArray &utf8 = m_texts[size_t(slot - 1)];
    const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // For example, "abc" is copied unit by unit, while "ñ" (0xF1) fails the test and is encoded as
    // the two bytes C3 B1.
    if (std::all_of(chars, chars + size, [](char16_t c) { return c < 0x80; })) {
        // ASCII is its own UTF-8: copied into the slot's buffer, which keeps its room.
        utf8.resize(size);
        std::copy(chars, chars + size, utf8.data());
    } else {
        utf8 = text.toUtf8();
    }
    // SQLITE_STATIC means that SQLite keeps the pointer without copying, so the bytes must stay in
    // the member buffer; a local array would be gone by the time of the step.
    return sqlite3_bind_text64(m_statement, slot, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                               SQLITE_UTF8);
}

QVariant NativeStatement::value(int index) const {
    // The stored type is read before any accessor, since a conversion made by an accessor leaves
    // the column type undefined.
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(integer(index));
    case SQLITE_FLOAT:
        return QVariant::fromValue<double>(real(index));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, index));
        return QByteArray(data, sqlite3_column_bytes(m_statement, index));
    }
    case SQLITE_NULL:
        // A null variant typed as QString: isNull() is true although typeId() still reports a
        // text.
        return QVariant(QMetaType::fromType<QString>());
    default:
        return text(index);
    }
}

qint64 NativeStatement::changes() const {
    // The count belongs to the connection, not to this statement, so read it before another write
    // runs there.
    return sqlite3_changes64(m_db);
}

qint64 NativeStatement::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

} // namespace corvane
