#pragma once

#include <QString>

#include <stdexcept>

namespace corvane {

// A stored secret that cannot be enciphered or deciphered, or a cipher phrase that cannot be
// read or made. The message is Spanish and never holds the secret, the ciphertext or the phrase.
class CipherError : public std::runtime_error {
public:
    explicit CipherError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace corvane
