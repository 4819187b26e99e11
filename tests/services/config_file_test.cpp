/*
 * Checks how the stored Firebird settings become the JSON in Corvane.config, and what is left on
 * disk and in the log when that fails. The first two tests call the path and port helpers of
 * DBConfig directly; the others store settings, run ServiceConfigFile and then compare bytes,
 * permissions, folder content and log lines. The settings are set through static calls and so are
 * shared state: a test that needs other values must set them before it calls saveConfigs. A
 * failure before the write gives one log line, a failed write gives two.
 */
#include "core/service/service_config_file.h"

#include "service_test_support.h"

#include "core/cipher/open_encrypter.h"
#include "core/json/json.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/service/db_config.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace corvane {
namespace {

using test::logLines;
using test::logMentions;
using test::readAll;
using test::writeAll;

// Log title under which saveConfigs reports; logLines filters on it, so lines logged under other
// titles do not disturb the counts below.
const QString kTitle = QStringLiteral("SincronizadorCorvane");

TEST(DBConfigPaths, FolderAndNameFollowWindowsRules) {
    struct Case {
        const char *path;
        const char *rutaBd;
        const char *databaseName;
    };
    // The less obvious rows: a run of separators before the name is dropped while one inside the
    // folder stays; a trailing separator after the name is ignored; only the last extension goes,
    // so EMPRESA.tar.FDB keeps EMPRESA.tar; and a name that is nothing but .fdb counts as a name,
    // not as an extension.
    const Case cases[] = {
        {"C:\\Datos\\EMPRESA.FDB", "C:\\Datos\\", "EMPRESA"},
        {"C:\\EMPRESA.FDB", "C:\\\\", "EMPRESA"},
        {"", ".\\", ""},
        {"EMPRESA.FDB", ".\\", "EMPRESA"},
        {"C:/Datos/Sub/empresa.fdb", "C:/Datos/Sub\\", "empresa"},
        {"D:\\Datos\\\\Sub\\\\EMPRESA.FDB", "D:\\Datos\\\\Sub\\", "EMPRESA"},
        {"C:\\Datos\\EMPRESA.FDB\\", "C:\\Datos\\", "EMPRESA"},
        {"C:\\Datos\\EMPRESA.tar.FDB", "C:\\Datos\\", "EMPRESA.tar"},
        {"C:\\Datos\\EMPRESA", "C:\\Datos\\", "EMPRESA"},
        {"C:\\Datos\\.fdb", "C:\\Datos\\", ".fdb"},
        {"\\\\servidor\\compartida\\EMPRESA.FDB", "\\\\servidor\\compartida\\", "EMPRESA"},
        {"\\\\servidor\\compartida\\Datos\\EMPRESA.FDB", "\\\\servidor\\compartida\\Datos\\", "EMPRESA"},
        {"\\EMPRESA.FDB", "\\\\", "EMPRESA"},
        {"Datos\\EMPRESA.FDB", "Datos\\", "EMPRESA"},
        {"/var/lib/firebird/empresa.fdb", "/var/lib/firebird\\", "empresa"},
        {"C:\\Año 2024\\Tienda Ñandú.FDB", "C:\\Año 2024\\", "Tienda Ñandú"},
    };
    for (const Case &c : cases) {
        // The table holds narrow text with letters such as ñ, so both input and expectations must
        // be decoded as UTF-8 before they are compared.
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(DBConfig::rutaBdOf(path), QString::fromUtf8(c.rutaBd)) << c.path;
        EXPECT_EQ(DBConfig::databaseNameOf(path), QString::fromUtf8(c.databaseName)) << c.path;
    }
}

// Blanks around the number are accepted, but any other stray character makes the whole text
// invalid: 3050a gives 0, not 3050. A value too large for qint64 also gives 0. The sign is kept,
// so -1 comes back as -1 and is not turned into 0.
TEST(DBConfigPort, IsTheWholeNumberOrZero) {
    const std::pair<const char *, qint64> cases[] = {
        {"3050", 3050}, {" 3050 ", 3050}, {"", 0},    {"abc", 0},
        {"30.5", 0},    {"3050a", 0},     {"-1", -1}, {"99999999999999999999999", 0},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(DBConfig::puertoOf(QString::fromUtf8(text)), port) << text;
}

// Stores one complete, valid set of settings before each test, so that a test changes only the
// value it is about. The service folder is not created here: tests that need an older file in
// place make the folder themselves.
class ConfigFileTest : public test::ServiceTestBase {
protected:
    void SetUp() override {
        ServiceTestBase::SetUp();
        Configuration::setHostFDB(QStringLiteral("192.168.0.10"));
        Configuration::setPortFDB(QStringLiteral("3050"));
        Configuration::setPathFDB(QStringLiteral("C:\\Datos\\EMPRESA.FDB"));
        Configuration::setUsernameFDB(QStringLiteral("SYSDBA"));
        // The setting must hold the enciphered form, because saveConfigs deciphers it; clear text
        // here would make it fail with the Base64 message.
        Configuration::setPasswordFDB(OpenEncrypter().encripter(QStringLiteral("clave-secreta-fb")));
        Preferences::setUsername(QStringLiteral("tienda@example.com"));
    }

    QString folder() const { return m_base.file(QStringLiteral("CorvaneServices")); }
    QString file() const { return m_base.file(QStringLiteral("CorvaneServices/Corvane.config")); }
    // Hidden entries are included so that a temporary file left behind under a dot name would show
    // up too.
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Compares the raw bytes and not a parsed object, so a change in key order, spacing or escaping
// fails as well.
TEST_F(ConfigFileTest, WritesTheTwelveKeysInOrderAsCompactUtf8) {
    EXPECT_EQ(ServiceConfigFile::path(), file());
    ASSERT_TRUE(ServiceConfigFile::saveConfigs());
    const QByteArray expected =
        R"json({"HOST":"192.168.0.10","PUERTO":3050,"RUTABD":"C:\\Datos\\","DATABASENAME":"EMPRESA",)json"
        R"json("USUARIO":"SYSDBA","CLAVE":"clave-secreta-fb","SSLMODE":"","ALLOWPUBLICKEYRETRIEVAL":"",)json"
        R"json("MANEJADORBD":"FIREBIRD","CADENACONEXION":"User={0};Password={1};Database={2}\\{3}.fdb;)json"
        R"json(DataSource={4}; Port={5};Dialect=3;Charset=NONE; Authentication=Srp; Role=USUARIO_QUENBY;)json"
        R"json(Connection lifetime=15;Pooling=true; MinPoolSize=0;MaxPoolSize=50;Packet Size=8192;ServerType=0;",)json"
        R"json("RECUERDARME":"S","EMAIL":"tienda@example.com"})json";
    EXPECT_EQ(readAll(file()), expected);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Corvane.config")}) << "no temporary file is left";
    // Success is silent under this title, so any line here means a failure was reported.
    EXPECT_TRUE(logLines(kTitle).isEmpty());
    // The password is in clear in the file by design of the format, but it must not reach the log.
    EXPECT_FALSE(logMentions(QStringLiteral("clave-secreta-fb")));
}

// Feeds values that need care in JSON: quotes, a backslash, letters outside ASCII, a port that is
// not a number and a null path.
TEST_F(ConfigFileTest, EscapesTextAndKeepsNonAsciiAsUtf8) {
    Configuration::setHostFDB(QStringLiteral("servidor-año"));
    Configuration::setPortFDB(QStringLiteral("no es un número"));
    Configuration::setPathFDB(QString());
    Configuration::setUsernameFDB(QStringLiteral("usuario \"jefe\""));
    // The password itself is contraseña\con"comillas; in the file both the backslash and the quote
    // must gain a backslash in front.
    Configuration::setPasswordFDB(OpenEncrypter().encripter(QStringLiteral("contraseña\\con\"comillas")));
    Preferences::setUsername(QStringLiteral("ñandú@example.com"));
    ASSERT_TRUE(ServiceConfigFile::saveConfigs());

    const QByteArray bytes = readAll(file());
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_TRUE(bytes.startsWith(R"json({"HOST":"servidor-año","PUERTO":0,"RUTABD":".\\","DATABASENAME":"",)json"
                                 R"json("USUARIO":"usuario \"jefe\"","CLAVE":"contraseña\\con\"comillas",)json"))
        << bytes.constData();
    EXPECT_TRUE(bytes.endsWith(R"json(,"EMAIL":"ñandú@example.com"})json")) << bytes.constData();

    // Reading the file back proves that the escapes are valid JSON and undo to the original text.
    // The key list can match only because Json keeps document order; a type that sorts its keys
    // would put ALLOWPUBLICKEYRETRIEVAL first.
    const Json parsed = parseJson(bytes);
    std::vector<std::string> keys;
    for (const auto &item : parsed.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"HOST", "PUERTO", "RUTABD", "DATABASENAME", "USUARIO", "CLAVE", "SSLMODE",
                                              "ALLOWPUBLICKEYRETRIEVAL", "MANEJADORBD", "CADENACONEXION", "RECUERDARME",
                                              "EMAIL"}));
    // A port written in quotes would read much the same in the file but fail here.
    EXPECT_TRUE(parsed["PUERTO"].is_number_integer());
    EXPECT_EQ(parsed["CLAVE"], "contraseña\\con\"comillas");
}

TEST_F(ConfigFileTest, OnlyTheOwnerMayReadTheFile) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writeAll(file(), "anterior"));
    // The old file is opened up to group and others first. Without this step the test would also
    // pass if the new file simply took over the permissions of the old one.
    ASSERT_TRUE(QFile::setPermissions(file(), QFile::permissions(file()) | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther));
    ASSERT_TRUE(ServiceConfigFile::saveConfigs());
    const QFileDevice::Permissions perms = QFileInfo(file()).permissions();
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner));
    EXPECT_TRUE(perms.testFlag(QFileDevice::WriteOwner));
    // Masking with these six flags leaves the owner bits out of the comparison, so the result must
    // be exactly empty.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(perms & others, QFileDevice::Permissions()) << "group and others get nothing";
}

#ifdef Q_OS_UNIX
// The new content goes in by a rename: a reader that holds the old file (here a second hard
// link to it) keeps the whole old content, never a half-written one.
TEST_F(ConfigFileTest, ReplacesTheFileByRenameNotInPlace) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writeAll(file(), "contenido anterior"));
    // The link lies outside the service folder, so it does not show up in folderEntries at the
    // end.
    const QString held = m_base.file(QStringLiteral("held-by-a-reader"));
    // Both names now refer to the same file data. Writing in place would change what the link
    // shows; a rename only points the Corvane.config name at new data.
    ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(held).constData()), 0);

    ASSERT_TRUE(ServiceConfigFile::saveConfigs());
    EXPECT_EQ(readAll(held), QByteArray("contenido anterior"));
    EXPECT_TRUE(readAll(file()).startsWith("{\"HOST\":\"192.168.0.10\""));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Corvane.config")});
}
#endif

// Saves twice with different settings. The second file must hold the new values and still exactly
// twelve keys, so nothing is merged with or appended to the first.
TEST_F(ConfigFileTest, EveryStartRewritesTheWholeFile) {
    ASSERT_TRUE(ServiceConfigFile::saveConfigs());
    Configuration::setHostFDB(QStringLiteral("otro-servidor"));
    Configuration::setPathFDB(QStringLiteral("E:\\B.FDB"));
    ASSERT_TRUE(ServiceConfigFile::saveConfigs());
    const Json parsed = parseJson(readAll(file()));
    EXPECT_EQ(parsed["HOST"], "otro-servidor");
    EXPECT_EQ(parsed["RUTABD"], "E:\\\\");
    EXPECT_EQ(parsed["DATABASENAME"], "B");
    EXPECT_EQ(parsed.size(), 12u);
}

// Content that cannot be built: the log says why and the file on disk stays as it was.
TEST_F(ConfigFileTest, PasswordThatDoesNotDecipherLeavesTheOldFile) {
    struct Case {
        const char *name;
        QString stored;
        const char *reason;
    };
    // The hyphens in clave-en-claro are outside the standard Base64 alphabet, so that text fails
    // at decoding, as the empty one does. The third text is valid Base64 and gets as far as
    // deciphering, where the padding check rejects it.
    const Case cases[] = {
        {"empty", QString(), "El texto cifrado no es Base64 válido."},
        {"stored in clear", QStringLiteral("clave-en-claro"), "El texto cifrado no es Base64 válido."},
        {"enciphered with another phrase",
         OpenEncrypter(QStringLiteral("otra frase de cifrado de cuarenta y seis letras")).encripter("x"),
         "No se pudo descifrar el texto: el relleno no es válido (cifrado con otra clave o no es un texto cifrado)."},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The history must be empty at the start of each case, or the count of one line below
        // would include the cases before it.
        AppLogger::instance().clearHistory();
        // Old content is put back for each case, so that the later comparison shows this very call
        // left it alone.
        ASSERT_TRUE(writeAll(file(), "contenido anterior"));
        Configuration::setPasswordFDB(c.stored);
        EXPECT_FALSE(ServiceConfigFile::saveConfigs());
        const QStringList lines = logLines(kTitle);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.first(),
                  QStringLiteral("ERROR Error validando configuraciones extra: ") + QString::fromUtf8(c.reason));
        EXPECT_EQ(readAll(file()), QByteArray("contenido anterior"));
        EXPECT_FALSE(logMentions(QStringLiteral("clave-en-claro")));
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Corvane.config")});
    }
}

// A plain file takes the name of the folder, so the folder cannot be created. The failure ends
// under the same heading as a password that does not decipher, with only one log line, since no
// write was tried.
TEST_F(ConfigFileTest, ServicesFolderThatCannotBeMadeIsLogged) {
    ASSERT_TRUE(writeAll(folder(), "un archivo donde debería haber una carpeta"));
    EXPECT_FALSE(ServiceConfigFile::saveConfigs());
    EXPECT_EQ(logLines(kTitle), QStringList{QStringLiteral("ERROR Error validando configuraciones extra: No se pudo "
                                                           "crear la carpeta ") +
                                            QDir::toNativeSeparators(folder())});
}

TEST_F(ConfigFileTest, FileThatCannotBeReplacedIsLoggedAndNothingIsLeftBehind) {
    // A folder where the file should be: the rename cannot put the new file there.
    ASSERT_TRUE(QDir().mkpath(file() + QStringLiteral("/dentro")));
    EXPECT_FALSE(ServiceConfigFile::saveConfigs());
    const QStringList lines = logLines(kTitle);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // Only the start is compared, because the rest is the reason given by the system, whose
    // wording varies.
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("ERROR Error guardando archivo %1: no se pudo reemplazar el archivo: ")
                                .arg(QDir::toNativeSeparators(file()))))
        << lines[0].toStdString();
    // The second line names the target once more, after the line about the step that failed.
    EXPECT_EQ(lines[1],
              QStringLiteral("ERROR No se pudo escribir Corvane.config en ") + QDir::toNativeSeparators(file()));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Corvane.config")}) << "the temporary file is removed";
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_FALSE(logMentions(QStringLiteral("clave-secreta-fb")));
}

#ifdef Q_OS_UNIX
TEST_F(ConfigFileTest, ReadOnlyFolderIsLoggedAndKeepsTheOldFile) {
    // Permission bits do not hold back the superuser, so the save would succeed and the test would
    // fail for no good reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writeAll(file(), "contenido anterior"));
    // Read and execute still let the owner list and enter the folder, but no new entry can be made
    // in it. The old file itself stays writable, so the failure also shows that the temporary file
    // is created beside the target.
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(ServiceConfigFile::saveConfigs());
    // Write permission comes back before the first assertion that can end the test; otherwise the
    // temporary tree could not be deleted afterwards.
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList lines = logLines(kTitle);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ERROR Error guardando archivo %1: no se pudo crear el archivo "
                                                   "temporal: ")
                                        .arg(file())));
    EXPECT_EQ(readAll(file()), QByteArray("contenido anterior"));
}
#endif

// Calls the lower step directly, with three missing folder levels. Empty content is a valid save:
// it replaces the seven bytes written before with a file of length zero.
TEST_F(ConfigFileTest, SaveFileMakesTheFoldersItNeeds) {
    const QString deep = m_base.file(QStringLiteral("a/b/c/archivo.config"));
    EXPECT_TRUE(ServiceConfigFile::saveFile(QByteArray("{\"A\":1}"), deep));
    EXPECT_EQ(readAll(deep), QByteArray("{\"A\":1}"));
    EXPECT_TRUE(ServiceConfigFile::saveFile(QByteArray(), deep));
    EXPECT_EQ(readAll(deep), QByteArray());
    // Keeps an empty file from being mistaken for a missing one.
    EXPECT_TRUE(QFileInfo::exists(deep));
}

} // namespace
} // namespace corvane
