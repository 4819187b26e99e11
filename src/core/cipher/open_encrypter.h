#pragma once

#include "core/cipher/cipher_error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// Cipher of the secrets kept in the preference stores: AES-256-CBC, a zero initialisation
// vector, PKCS7 padding and standard Base64 text. The key is the first 32 bytes of the pass
// phrase. Equal texts give equal ciphertexts.
//
// An ASCII text is enciphered byte for byte; a text with other characters is enciphered as
// UTF-8 and comes back intact. Deciphered bytes that are all ASCII or valid UTF-8 are read as
// such; other bytes above 127 become "?".
class OpenEncrypter {
public:
    // Uses the installation's phrase (SecretPhrase::current()) at each call.
    OpenEncrypter() = default;
    // Uses the given phrase (tests, tools).
    explicit OpenEncrypter(const QString &phrase)
        : m_phrase(phrase) {}

    // The Base64 ciphertext of `text`. Throws CipherError only when no phrase can be had.
    QString encripter(const QString &text) const;
    // The text of a Base64 ciphertext. Throws CipherError for a text that is not strict
    // Base64, a decoded length that is 0 or not a multiple of 16, or invalid padding.
    QString decripter(const QString &cipherText) const;

    // The 32-byte key of a phrase: its bytes (a character above 127 gives "?"), cut or
    // zero-filled to 32.
    static QByteArray keyFromPhrase(const QString &phrase);

private:
    QString phrase() const;

    std::optional<QString> m_phrase;
};

} // namespace corvane
