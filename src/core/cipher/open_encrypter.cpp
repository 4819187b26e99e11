/*
 * Enciphers text to Base64 and back through OpenSSL. Both directions share one routine, which
 * derives the key from the phrase for that call alone and wipes it on leaving, also when it
 * throws. Text becomes bytes before enciphering, and its encoding is worked out again after
 * deciphering, since the ciphertext carries no mark of it. The object holds nothing but an
 * optional fixed phrase; without one, the phrase is asked for at each call.
 */
#include "core/cipher/open_encrypter.h"

#include "core/cipher/secret_phrase.h"

#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace corvane {

namespace {

constexpr int keySize = 32;
constexpr int blockSize = 16;

// One byte per UTF-16 code unit; a unit above 127 gives "?".
QByteArray asciiBytes(const QString &text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        out[i] = unit < 128 ? char(unit) : '?';
    }
    return out;
}

bool isAscii(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

bool isAscii(const QByteArray &bytes) {
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) >= 128)
            return false;
    return true;
}

// Tries the strictest reading first. The bytes 0x41 0xE9 0x42 are not valid UTF-8, as 0xE9 needs a
// continuation byte after it, so they reach the last loop and give "A?B".
QString textFromPlainBytes(const QByteArray &bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // The flag keeps a leading byte order mark as a character; by default the decoder drops it,
    // and a text that begins with one would come back shorter.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = b < 128 ? QChar(b) : QLatin1Char('?');
    }
    return out;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Wipes the key when it goes out of scope.
struct KeyBytes {
    explicit KeyBytes(const QString &phrase)
        : bytes(OpenEncrypter::keyFromPhrase(phrase)) {}
    ~KeyBytes() { OPENSSL_cleanse(bytes.data(), size_t(bytes.size())); }
    // QByteArray shares its buffer between copies, and data() on a shared one detaches first. The
    // destructor would then wipe a fresh copy and leave the key in the other, so copying is off.
    KeyBytes(const KeyBytes &) = delete;
    KeyBytes &operator=(const KeyBytes &) = delete;
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(bytes.constData()); }
    QByteArray bytes;
};

const unsigned char zeroIv[blockSize] = {};

QByteArray runCipher(bool encrypt, const QString &phrase, const QByteArray &input) {
    const KeyBytes key(phrase);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), zeroIv, encrypt ? 1 : 0) != 1)
        throw CipherError(QStringLiteral("No se pudo preparar el cifrado AES."));
    // The output can exceed the input by one block at most. Enciphering always adds padding: 5
    // bytes give 16, 16 bytes give 32, and an empty text gives 16.
    QByteArray out(input.size() + blockSize, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto *outData = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outData, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size())) != 1)
        throw CipherError(encrypt ? QStringLiteral("No se pudo cifrar el texto.")
                                  : QStringLiteral("No se pudo descifrar el texto."));
    // Writes behind the bytes of the update and, when deciphering, checks the padding. The buffer
    // may already hold deciphered bytes by then, hence the wipe before the throw.
    if (EVP_CipherFinal_ex(ctx.get(), outData + written, &last) != 1) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        throw CipherError(encrypt ? QStringLiteral("No se pudo cifrar el texto.")
                                  : QStringLiteral("No se pudo descifrar el texto: el relleno no es válido "
                                                   "(cifrado con otra clave o no es un texto cifrado)."));
    }
    out.resize(written + last);
    return out;
}

} // namespace

QByteArray OpenEncrypter::keyFromPhrase(const QString &phrase) {
    // A phrase of 5 characters gives 5 bytes and 27 zeros. Of a generated phrase of 46 characters
    // only the first 32 reach the key.
    QByteArray key = asciiBytes(phrase.left(keySize));
    key.append(QByteArray(keySize - key.size(), '\0'));
    return key;
}

QString OpenEncrypter::phrase() const {
    return m_phrase ? *m_phrase : SecretPhrase::current();
}

QString OpenEncrypter::encripter(const QString &text) const {
    const QByteArray plain = isAscii(text) ? asciiBytes(text) : text.toUtf8();
    return QString::fromLatin1(runCipher(true, phrase(), plain).toBase64());
}

QString OpenEncrypter::decripter(const QString &cipherText) const {
    // Strict standard Base64: alphabet, "=" padding and whole quartets only.
    if (cipherText.isEmpty() || cipherText.size() % 4 != 0 || !isAscii(cipherText))
        throw CipherError(QStringLiteral("El texto cifrado no es Base64 válido."));
    // This decoder also takes text without padding, so the check for whole quartets has to come
    // before it.
    const auto decoded = QByteArray::fromBase64Encoding(
        cipherText.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw CipherError(QStringLiteral("El texto cifrado no es Base64 válido."));
    // A ciphertext cut at a quartet boundary still decodes; the length shows the damage before the
    // cipher runs. One block of 16 bytes is 24 Base64 characters.
    if (decoded.decoded.isEmpty() || decoded.decoded.size() % blockSize != 0)
        throw CipherError(QStringLiteral("El texto cifrado tiene una longitud no válida."));
    QByteArray plain = runCipher(false, phrase(), decoded.decoded);
    QString text = textFromPlainBytes(plain);
    // The returned text has its own storage, so wiping the bytes does not touch it.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return text;
}

} // namespace corvane
