/*
 * Checks OpenEncrypter against the openssl command line tool and SecretPhrase against real files
 * and the environment. The first group enciphers texts, compares them with the tool's output,
 * deciphers them again and feeds in damaged input to see that the errors reveal nothing. The
 * second group covers how a phrase is generated, kept in a file and overridden by
 * CORVANE_SECRET_PHRASE. The two meet in the last test, where an OpenEncrypter built without a
 * phrase uses the current one. The openssl program must be on the path for the comparisons to
 * pass.
 */
#include "core/cipher/open_encrypter.h"
#include "core/cipher/secret_phrase.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace corvane;

namespace {

// 46 printable characters; only the first 32 reach the key.
const QString phrase = QStringLiteral("Kf9#qL2!vB7@xR4$mN8%tY1^wZ6&pJ3*cH5(dG0)sA+eU");

// The same encipherment done by the openssl tool.
QString opensslCipher(const QByteArray &plain) {
    QProcess p;
    // Passing the key with -K as hex makes openssl use it directly, with no password derivation
    // and no salt header in the output. The -a and -A options give Base64 on a single line, the
    // form encripter() returns.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
             QString::fromLatin1(OpenEncrypter::keyFromPhrase(phrase).toHex()), QStringLiteral("-iv"),
             QStringLiteral("00000000000000000000000000000000"), QStringLiteral("-a"), QStringLiteral("-A")});
    // The returned text contains characters outside Base64, so the caller's comparison fails with
    // a message that tells why.
    if (!p.waitForStarted(5000))
        return QStringLiteral("<openssl did not start>");
    p.write(plain);
    // openssl pads and writes the last block only at end of input, so without closing the channel
    // the wait below would run to its time limit.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput().trimmed());
}

// Returns the error text so that the caller can inspect its wording. When nothing is thrown it
// records a failure and returns an empty string, which the caller's own check also rejects.
QString expectDecipherError(const OpenEncrypter &cipher, const QString &input) {
    try {
        cipher.decripter(input);
    } catch (const CipherError &e) {
        return e.text();
    }
    ADD_FAILURE() << "expected CipherError for " << input.toStdString();
    return {};
}

} // namespace

TEST(OpenEncrypter, KeyIsFirst32BytesOfPhrase) {
    EXPECT_EQ(OpenEncrypter::keyFromPhrase(phrase), phrase.left(32).toLatin1());
    // Short phrases are filled with zero bytes up to 32: three letters plus 29 zeros here. In the
    // next line a character outside ASCII becomes one question mark, not its Latin-1 or UTF-8
    // bytes.
    EXPECT_EQ(OpenEncrypter::keyFromPhrase(QStringLiteral("abc")), QByteArray("abc") + QByteArray(29, '\0'));
    EXPECT_EQ(OpenEncrypter::keyFromPhrase(QStringLiteral("ñ")), QByteArray("?") + QByteArray(31, '\0'));
}

TEST(OpenEncrypter, AsciiTextsMatchTheOpensslToolAndComeBack) {
    const OpenEncrypter cipher(phrase);
    // The lengths sit on both sides of the 16-byte block limits: 0, 1, 15, 16, 31 and 32. The last
    // text adds quotes, a backslash and characters that also occur in Base64.
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("fifteen chars!!"),
        QStringLiteral("sixteen chars!!!"),
        QStringLiteral("thirty-one characters of text.."),
        QStringLiteral("thirty-two characters of text..."),
        QStringLiteral("p@ss w0rd \"quoted\" \\ / + = ~"),
    };
    for (const QString &text : texts) {
        const QString encoded = cipher.encripter(text);
        EXPECT_EQ(encoded, opensslCipher(text.toLatin1())) << text.toStdString();
        // Equal output for equal text is part of the contract; adding a random salt or vector
        // would break this check and the match with openssl.
        EXPECT_EQ(encoded, cipher.encripter(text)) << "same text, same ciphertext";
        EXPECT_EQ(cipher.decripter(encoded), text) << text.toStdString();
        // Padding adds 1 to 16 bytes, so a text that fills its blocks gains a whole one. Base64
        // then turns each started group of 3 bytes into 4 characters. For 15 characters that is 16
        // bytes and 24 characters; for 16 it is 32 bytes, 34 / 3 = 11 groups and 44 characters.
        // Counting characters as bytes works only because these texts are ASCII.
        const int expectedLength = int((text.size() / 16 + 1) * 16 + 2) / 3 * 4;
        EXPECT_EQ(encoded.size(), expectedLength) << text.toStdString();
    }
    EXPECT_EQ(cipher.encripter(QString()).size(), 24);
    EXPECT_EQ(cipher.encripter(QStringLiteral("sixteen chars!!!")).size(), 44);
}

TEST(OpenEncrypter, NonAsciiTextsTravelAsUtf8) {
    const OpenEncrypter cipher(phrase);
    for (const QString &text : {QStringLiteral("contraseña"), QStringLiteral("café é ü"), QStringLiteral("€ 😀")}) {
        const QString encoded = cipher.encripter(text);
        EXPECT_EQ(encoded, opensslCipher(text.toUtf8()));
        EXPECT_EQ(cipher.decripter(encoded), text);
    }
}

TEST(OpenEncrypter, BytesThatAreNotUtf8BecomeQuestionMarks) {
    // Enciphered outside the program: bytes above 127 that are not UTF-8.
    const QString encoded = opensslCipher(QByteArray("a\xf1o\xff"));
    // Each undecodable byte gives exactly one question mark and its neighbours survive, so four
    // bytes come back as four characters instead of raising an error.
    EXPECT_EQ(OpenEncrypter(phrase).decripter(encoded), QStringLiteral("a?o?"));
}

TEST(OpenEncrypter, DecipherFailuresAreClearAndHideTheInput) {
    const OpenEncrypter cipher(phrase);
    // A wrong key can leave valid padding by chance, roughly once in 256 random tries. Fixed
    // phrases and a fixed text keep the outcome the same on every run.
    const QString otherKey = OpenEncrypter(QStringLiteral("another phrase entirely, 46 characters long.."))
                                 .encripter(QStringLiteral("secreto-muy-largo"));
    const QString cases[] = {
        QString(),                                      // empty
        QStringLiteral("abc"),                          // not Base64 of a block
        QStringLiteral("YWJj"),                         // valid Base64 of 3 bytes
        QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA"),       // missing padding
        QStringLiteral("AAAA AAAAAAAAAAAAAAAAAAA="),    // blank inside
        QStringLiteral("AAAAAAAA*AAAAAAAAAAAAAA="),     // outside the alphabet
        QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==AAAA"), // data after padding
        QStringLiteral("c2ZwlxM0m8Azu0PbivK0b2E="),     // 17 bytes: "secretos_secretos"
        QStringLiteral("c2VjcmV0b3Nfc2VjcmV0bw=="),     // 16 plain bytes: bad padding once deciphered
        otherKey,                                       // another key: bad padding
        QStringLiteral("contraseña1="),                 // non-ASCII
    };
    for (const QString &input : cases) {
        const QString message = expectDecipherError(cipher, input);
        EXPECT_FALSE(message.isEmpty()) << input.toStdString();
        // Every string contains the empty string, so the check would fail for the empty input
        // whatever the message said.
        if (!input.isEmpty()) {
            EXPECT_FALSE(message.contains(input)) << message.toStdString();
        }
        // The first 32 characters are the part that forms the key, so they must not appear in an
        // error text.
        EXPECT_FALSE(message.contains(phrase.left(32))) << message.toStdString();
    }
}

TEST(SecretPhrase, GeneratedPhrasesArePrintableAndDiffer) {
    const QString a = SecretPhrase::generate();
    const QString b = SecretPhrase::generate();
    ASSERT_EQ(a.size(), SecretPhrase::length);
    EXPECT_NE(a, b);
    // The limits accept codes 33 to 126, so a space (32) fails as well as control characters.
    for (const QChar c : a)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << int(c.unicode());
}

TEST(SecretPhrase, FileIsMadeOnceWithOwnerOnlyPermissions) {
    test::TempDir dir;
    // The folder does not exist yet, so loadOrCreate() has to make it along with the file.
    const QString path = dir.file(QStringLiteral("CorvaneLocal/secret-phrase"));
    const QString made = SecretPhrase::loadOrCreate(path);
    ASSERT_EQ(made.size(), SecretPhrase::length);
    ASSERT_TRUE(QFileInfo::exists(path));
#ifdef Q_OS_UNIX
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    EXPECT_EQ(SecretPhrase::loadOrCreate(path), made) << "an existing file is kept";
    // Looks in both the parent and the new folder, hidden files included, because a leftover could
    // hold a copy of the phrase.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary left";
    EXPECT_EQ(QDir(dir.file("CorvaneLocal")).entryList(QDir::Files | QDir::Hidden), QStringList("secret-phrase"));
}

// Quietly writing a new phrase would change the key, and texts enciphered with the former one
// could no longer be read. The size check shows that the file is left as it was found.
TEST(SecretPhrase, EmptyFileIsAnErrorNotAFreshPhrase) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("secret-phrase"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(SecretPhrase::loadOrCreate(path), CipherError);
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(SecretPhrase, EnvironmentWinsOverTheFile) {
    test::TempDir dir;
    const QByteArray saved = qgetenv("CORVANE_SECRET_PHRASE");
    SecretPhrase::setFileForTests(dir.file(QStringLiteral("secret-phrase")));

    qunsetenv("CORVANE_SECRET_PHRASE");
    const QString fromFile = SecretPhrase::current();
    EXPECT_EQ(fromFile.size(), SecretPhrase::length);
    // Without an argument OpenEncrypter takes the current phrase, proved here by deciphering with
    // one built from the phrase read from the file.
    const QString encoded = OpenEncrypter().encripter(QStringLiteral("clave"));
    EXPECT_EQ(OpenEncrypter(fromFile).decripter(encoded), QStringLiteral("clave"));

    qputenv("CORVANE_SECRET_PHRASE", phrase.toLatin1());
    EXPECT_EQ(SecretPhrase::current(), phrase);
    // The file still holds another phrase, so equal ciphertexts show that the variable takes
    // precedence and that the phrase read earlier was not kept.
    EXPECT_EQ(OpenEncrypter().encripter(QStringLiteral("clave")), OpenEncrypter(phrase).encripter("clave"));

    SecretPhrase::setFileForTests({});
    if (saved.isNull())
        qunsetenv("CORVANE_SECRET_PHRASE");
    else
        qputenv("CORVANE_SECRET_PHRASE", saved);
}
