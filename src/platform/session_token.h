#pragma once

#include <QString>

namespace corvane {

// The platform bearer token as the preference `token` keeps it: enciphered with OpenEncrypter.
// Every reader deciphers it before use; a stored value that does not decipher (a token stored
// in the clear by an earlier version) is used unchanged.
class SessionToken {
public:
    // The plain token of the stored preference; the empty text when none is stored.
    static QString read();
    // Enciphers `plainToken` and stores it (store and in-memory fallback). When it cannot be
    // enciphered nothing is stored (a warning is logged, never the token), so the next client
    // logs in again instead of finding the token in the clear.
    static void store(const QString &plainToken);

    // The two halves, for callers that hold a stored value of their own.
    static QString decipher(const QString &storedValue);
    static QString encipher(const QString &plainToken); // throws CipherError
};

} // namespace corvane
