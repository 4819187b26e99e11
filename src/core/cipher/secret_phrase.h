#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// The pass phrase of the stored-secret cipher: one value per installation, never in the
// source and never logged. Taken from the environment variable CORVANE_SECRET_PHRASE when it
// is set (an installation keeps an earlier phrase this way), else from a per-user file that
// is made on first use with a random phrase readable by its owner only.
class SecretPhrase {
public:
    static constexpr int length = 46;

    // The phrase in force. Throws CipherError when the per-user file can be neither read nor made.
    static QString current();

    // The per-user file: setFileForTests, else CORVANE_SECRET_PHRASE_FILE, else
    // "CorvaneLocal/secret-phrase" in the user's configuration folder.
    static QString filePath();
    static void setFileForTests(const QString &path); // empty restores the default

    // Reads the phrase kept in `path`; when the file is missing, makes it (and its folder)
    // with a fresh phrase and owner-only permissions. An existing file is never replaced.
    // Throws CipherError when the file is empty or cannot be read or made.
    static QString loadOrCreate(const QString &path);

    // A fresh phrase of `length` printable ASCII characters (no blanks) from the system's
    // cryptographic random source.
    static QString generate();
};

} // namespace corvane
