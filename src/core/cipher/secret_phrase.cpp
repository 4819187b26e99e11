/*
 * Finds the cipher phrase, making one on first need. The environment variable is looked at on each
 * call and goes first; otherwise the file path is worked out and the phrase comes from an
 * in-memory table or, the first time for that path, from disk. A phrase once read from a file is
 * kept until the process ends, so a later edit of the file has no effect on it. One mutex guards
 * the table and the test path, but is not held during file work.
 */
#include "core/cipher/secret_phrase.h"

#include "core/cipher/cipher_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <openssl/rand.h>

namespace corvane {

namespace {

struct State {
    // Not recursive: code that holds it must not call filePath(), which locks it too.
    QMutex mutex;
    QString fileOverride;
    QHash<QString, QString> loaded; // file path -> phrase read from it
};

State &state() {
    static State s;
    return s;
}

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString readPhraseFile(QFile &file) {
    if (!file.open(QIODevice::ReadOnly))
        throw CipherError(QStringLiteral("No se pudo leer el archivo de la frase de cifrado: %1").arg(file.fileName()));
    QByteArray bytes = file.readAll();
    // A line end added by an editor must not change the key. Blanks at the end are kept as part of
    // the phrase, and a file of line ends alone counts as empty.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.isEmpty())
        throw CipherError(QStringLiteral("El archivo de la frase de cifrado está vacío: %1").arg(file.fileName()));
    return QString::fromUtf8(bytes);
}

} // namespace

QString SecretPhrase::generate() {
    // Printable ASCII without the blank: '!' (33) to '~' (126), 94 characters. Bytes at or
    // above the largest multiple of 94 are drawn again so that every character is as likely.
    constexpr int first = 33;
    constexpr int span = 94;
    // 256 % 94 is 68, so the limit is 188 and the bytes 0 to 187 cover the 94 characters exactly
    // twice: 94 gives '!' again and 187 gives '~'. Without the limit, the first 68 characters
    // would come up more often.
    constexpr int limit = 256 - 256 % span;
    QString out;
    out.reserve(length);
    unsigned char buffer[64];
    // About a quarter of the bytes are dropped, so one buffer of 64 may not yield 46 characters
    // and another is drawn.
    while (out.size() < length) {
        if (RAND_bytes(buffer, sizeof buffer) != 1)
            throw CipherError(QStringLiteral("No se pudo generar la frase de cifrado."));
        for (const unsigned char b : buffer) {
            if (out.size() == length)
                break;
            if (b < limit)
                out.append(QChar(first + b % span));
        }
    }
    return out;
}

QString SecretPhrase::filePath() {
    {
        QMutexLocker lock(&state().mutex);
        if (!state().fileOverride.isEmpty())
            return state().fileOverride;
    }
    const QString env = qEnvironmentVariable("CORVANE_SECRET_PHRASE_FILE");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("CorvaneLocal/secret-phrase"));
}

void SecretPhrase::setFileForTests(const QString &path) {
    QMutexLocker lock(&state().mutex);
    state().fileOverride = path;
}

QString SecretPhrase::current() {
    const QString env = qEnvironmentVariable("CORVANE_SECRET_PHRASE");
    if (!env.isEmpty())
        return env;
    const QString path = filePath();
    {
        QMutexLocker lock(&state().mutex);
        const auto it = state().loaded.constFind(path);
        if (it != state().loaded.constEnd())
            return *it;
    }
    // Two threads may both get here for the same path. If the file is missing, the one that loses
    // the rename reads the winner's file, so both insert the same phrase.
    const QString phrase = loadOrCreate(path);
    QMutexLocker lock(&state().mutex);
    state().loaded.insert(path, phrase);
    return phrase;
}

QString SecretPhrase::loadOrCreate(const QString &path) {
    QFile existing(path);
    if (existing.exists())
        return readPhraseFile(existing);

    const QFileInfo info(path);
    QDir dir = info.dir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            throw CipherError(QStringLiteral("No se pudo crear la carpeta de la frase de cifrado: %1").arg(dir.path()));
        // Touches only a folder made just now, not one that was already there. The owner needs the
        // execute bit to reach files inside it.
        QFile::setPermissions(dir.path(), ownerOnly | QFileDevice::ExeOwner);
    }

    // Written whole under a private name, then moved into place without replacing a file that
    // another process made meanwhile: every process ends up with the phrase on disk.
    const QString phrase = generate();
    // Hex, because a phrase may hold '/' and other characters that do not suit a file name; 8
    // characters give 16 digits. The name lies beside the target, so the rename stays within one
    // folder.
    const QString temp = path + QStringLiteral(".new-") + generate().left(8).toLatin1().toHex();
    {
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw CipherError(QStringLiteral("No se pudo crear el archivo de la frase de cifrado: %1").arg(path));
        const QByteArray bytes = phrase.toLatin1();
        // write() may only fill a buffer; the flush brings out an error such as a full disk before
        // the file gets its final name.
        const bool written = out.write(bytes) == bytes.size() && out.flush();
        out.close();
        if (!written) {
            QFile::remove(temp);
            throw CipherError(QStringLiteral("No se pudo escribir el archivo de la frase de cifrado: %1").arg(path));
        }
    }
    // QFile::rename fails when the target exists. The fresh phrase is then dropped for the one on
    // disk, as a secret enciphered with it could not be read by the other processes.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        QFile raced(path);
        if (raced.exists())
            return readPhraseFile(raced);
        throw CipherError(QStringLiteral("No se pudo crear el archivo de la frase de cifrado: %1").arg(path));
    }
    return phrase;
}

} // namespace corvane
