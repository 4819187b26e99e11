// The platform service's catalogue wrappers: what each gives and logs on success and failure.
#include "platform_fixture.h"

#include <QTcpServer>

using namespace corvane;
using namespace corvane::test;

namespace {

// Fixture for calls that should reach the endpoint under test directly, with the logged errors as
// the second thing to check beside the result.
class ServiceTest : public PlatformTest {
protected:
    // The stored token has an hour left, far outside the renewal margin, so no login comes before
    // the calls. It must be stored before a test builds its service, since the constructor reads
    // the session.
    void SetUp() override {
        PlatformTest::SetUp();
        SessionToken::store(tokenExpiringIn(3600));
    }
    QList<LogEntry> errors() const { return logged(LogLevel::error); }
};

} // namespace

// The config is a snapshot of the session taken in the constructor. Tests that change a preference
// afterwards therefore build a new service to see it.
TEST_F(ServiceTest, ConstructionReadsTheSessionAndCallsNothing) {
    CorvaneApiService service;
    const CorvaneApiConfig &c = service.client()->config();
    EXPECT_EQ(c.urlApi, platform.baseUrl());
    EXPECT_EQ(c.username, kUser);
    EXPECT_EQ(c.password, Preferences::password()); // still enciphered
    EXPECT_EQ(c.token, SessionToken::read());
    EXPECT_EQ(c.empresaId, 3);
    EXPECT_EQ(c.sucursalId, 5);
    EXPECT_EQ(service.urlApi(), platform.baseUrl());
    // No request at all, so construction does not log in either, whatever state the token is in.
    EXPECT_TRUE(platform.requests().isEmpty());
}

// Separates an article that does not exist, which is a normal answer, from a platform that cannot
// be reached, which gives the same nullopt but leaves log entries.
TEST_F(ServiceTest, ArticleLookupGivesNoneQuietlyWhenUnknownAndLogsTwiceWhenUnreachable) {
    CorvaneApiService service;
    EXPECT_EQ(run(service.getArtByClave(QStringLiteral("NO-EXISTE"))), std::nullopt);
    // The first lookup gets the double's own answer for an unknown key and this one a 204 without
    // a body. Both must read as "none" and log nothing.
    platform.fail("GET", "Articulos", PlatformFault::status(204));
    EXPECT_EQ(run(service.getArtByClave(QStringLiteral("NO-EXISTE"))), std::nullopt);
    EXPECT_TRUE(errors().isEmpty());

    // Listening on port 0 lets the system pick a free port. Closing the probe leaves an address
    // where nobody listens, so the connection is refused at once instead of waiting for a time
    // limit. The port has to be read before the close.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    Preferences::setUrlApi(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    probe.close();
    // A second service is needed because the first one took its URL when it was built.
    CorvaneApiService unreachable;
    EXPECT_EQ(run(unreachable.getArtByClave(QStringLiteral("K-1"))), std::nullopt);
    const QList<LogEntry> e = errors();
    // One failure is logged twice with the same message: under the article key, then under the
    // fixed synchronisation key.
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].key, QStringLiteral("K-1"));
    EXPECT_EQ(e[1].key, QStringLiteral("DESKTOP_SYNC_ARTICLE"));
    EXPECT_EQ(e[0].message, e[1].message);
    EXPECT_TRUE(e[0].message.startsWith(
        QStringLiteral("ERROR AL OBTENER ARTICULO POR CLAVE K-1: APICorvaneException(metodo: ARTICULO, message: "
                       "Exception: No se pudo conectar")))
        << e[0].message.toStdString();
    // No HTTP status was ever received; 500 is the code the transport gives to a host failure.
    EXPECT_TRUE(e[0].message.contains(QStringLiteral("errorCode: 500")));
    // The exception field is the tail of the message, from the exception's name to the end,
    // without the "ERROR AL OBTENER..." lead.
    EXPECT_EQ(e[0].exception, e[0].message.mid(e[0].message.indexOf(QStringLiteral("APICorvaneException"))));
}

// Four lookups meet four kinds of failure, and each gives an empty result plus one error entry
// instead of throwing.
TEST_F(ServiceTest, LookupsNeverFail) {
    CorvaneApiService service;
    EXPECT_TRUE(run(service.getTipoImpuesto()).empty()); // 204
    EXPECT_TRUE(errors().isEmpty());

    // These faults stay in force for the whole test and differ on purpose: a bare status, an HTML
    // page, JSON that is cut off and a 404 take different paths to the same outcome.
    platform.failAlways("GET", "TiposImpuestos/GetList", PlatformFault::status(500));
    platform.failAlways("GET", "Categorias/Etiqueta", PlatformFault::html500());
    platform.failAlways("GET", "Categorias/GetByClave", PlatformFault::truncatedJson());
    platform.failAlways("GET", "Articulos/ComponentesByPaquete", PlatformFault::status(404));
    EXPECT_TRUE(run(service.getTipoImpuesto()).empty());
    EXPECT_EQ(run(service.getEtiquetaByClave(QStringLiteral("E1"))), std::nullopt);
    // The category exists on the double, so the nullopt below is caused by the truncated answer
    // and not by an unknown key.
    platform.putCategoria(Json{{"clave_Categoria", "C1"}, {"nombre", "Hogar y jardín"}});
    EXPECT_EQ(run(service.getCategoriaByClave(QStringLiteral("C1"))), std::nullopt);
    EXPECT_TRUE(run(service.getComponentesByArticuloId(44, QStringLiteral("PAQ"))).empty());

    const QList<LogEntry> e = errors();
    ASSERT_EQ(e.size(), 4);
    // This lookup takes no argument that could serve as a key, and the entry carries the text
    // "null" in its place.
    EXPECT_EQ(e[0].key, QStringLiteral("null"));
    EXPECT_TRUE(e[0].message.startsWith(QStringLiteral("ERROR AL OBTENER TIPOS DE IMPUESTO: APICorvaneException(")));
    EXPECT_EQ(e[1].key, QStringLiteral("DESKTOP_SYNC_ETIQUETA"));
    EXPECT_TRUE(e[1].message.startsWith(QStringLiteral("ERROR AL OBTENER ETIQUETA POR CLAVE E1: APICorvaneException("
                                                       "metodo: ETIQUETA, message: <!DOCTYPE html>")));
    EXPECT_EQ(e[2].key, QStringLiteral("DESKTOP_SYNC_CATEGORIA"));
    // The cut-off JSON appears as a plain "Exception: ", without the APICorvaneException wrapper
    // that the status and HTML failures have.
    EXPECT_TRUE(e[2].message.startsWith(QStringLiteral("ERROR AL OBTENER CATEGORIA POR CLAVE C1: Exception: ")));
    // The key is the package's clave passed as second argument, while the message names the
    // numeric id 44.
    EXPECT_EQ(e[3].key, QStringLiteral("PAQ"));
    EXPECT_TRUE(e[3].message.startsWith(QStringLiteral("ERROR AL OBTENER COMPONENTES DEL ARTICULO 44: ")));
    for (const LogEntry &entry : e)
        EXPECT_FALSE(entry.exception.isEmpty());
}

// Pins down who handles a failure: most calls log and rethrow, saving components logs and returns
// false, and deleting an article only throws. Callers depend on these differences, so changing one
// changes their error handling.
TEST_F(ServiceTest, WritesLogAndRethrowExceptComponentsAndDelete) {
    CorvaneApiService service;
    platform.failAlways("POST", "Articulos", PlatformFault::status(400, Json::parse(R"({"errors":{"Sku":["dup"]}})")));
    platform.failAlways("POST", "ImpuestosArticulos", PlatformFault::status(500));
    platform.failAlways("POST", "Articulos/ComponentesPaquete",
                        PlatformFault::status(400, Json::parse(R"({"MENSAJES":["sin paquete"]})")));
    platform.failAlways("POST", "Categorias/Etiqueta", PlatformFault::status(409));
    platform.failAlways("POST", "Categorias", PlatformFault::status(409));
    platform.failAlways("GET", "Sucursales/GetListSucursales", PlatformFault::status(500));
    platform.failAlways("DELETE", "Articulos", PlatformFault::status(500));

    Articulo a;
    a.clave = QStringLiteral("A-7");
    EXPECT_THROW(run(service.saveArtCorvane(a)), APICorvaneException);
    ImpuestoArticulo tax;
    tax.articuloId = 9;
    EXPECT_THROW(run(service.saveImpuestoArticulo(tax, QStringLiteral("A-7"))), APICorvaneException);
    // The only call here that swallows its failure; the caller learns of it from the false alone.
    EXPECT_FALSE(run(service.saveComponentesArticulo({}, 12, QStringLiteral("PAQ-1"))));
    Etiqueta tag;
    tag.claveEtiqueta = QStringLiteral("E-1");
    EXPECT_THROW(run(service.saveEtiquetaCorvane(tag)), APICorvaneException);
    EXPECT_THROW(run(service.saveCategoriaCorvane(Categoria{})), APICorvaneException);
    // A read, yet it rethrows like the writes, unlike the lookups that give an empty result.
    EXPECT_THROW(run(service.getSucursales(QString())), APICorvaneException);
    // The count is taken just before the delete so that the comparison covers that call alone.
    const int before = int(errors().size());
    EXPECT_THROW(run(service.deleteArtCorvane(3)), APICorvaneException);
    EXPECT_EQ(errors().size(), before); // not caught, not logged

    const QList<LogEntry> e = errors();
    // Saving the article logs two entries and the other five logged calls one each: 2 + 5 = 7. The
    // indexes below follow the order of the calls.
    ASSERT_EQ(e.size(), 7);
    EXPECT_EQ(e[0].key, QStringLiteral("A-7"));
    EXPECT_EQ(e[1].key, QStringLiteral("DESKTOP_SYNC_ARTICLE"));
    // The body {"errors":{"Sku":["dup"]}} is flattened to "[Sku - dup]" and a line break, which is
    // why the comma starts a new line in the message.
    EXPECT_TRUE(e[0].message.startsWith(QStringLiteral("ERROR AL GUARDAR ARTICULO A-7: APICorvaneException(metodo: "
                                                       "ARTICULO, message: [Sku - dup]\n, errorCode: 400")));
    EXPECT_EQ(e[2].key, QStringLiteral("A-7"));
    EXPECT_TRUE(e[2].message.startsWith(QStringLiteral("ERROR AL GUARDAR IMPUESTO ARTICULO 9: ")));
    EXPECT_EQ(e[3].key, QStringLiteral("PAQ-1"));
    // Here the refusal came as a MENSAJES list, whose text is used as it is, without brackets or
    // line break.
    EXPECT_TRUE(e[3].message.startsWith(QStringLiteral("ERROR AL GUARDAR COMPONENTES DEL ARTICULO 12: "
                                                       "APICorvaneException(metodo: COMPONENTES_ARTICULO, message: "
                                                       "sin paquete, errorCode: 400")));
    EXPECT_EQ(e[4].key, QStringLiteral("DESKTOP_SYNC_ETIQUETA"));
    EXPECT_TRUE(e[4].message.startsWith(QStringLiteral("ERROR AL GUARDAR ETIQUETA E-1: APICorvaneException(metodo: "
                                                       "ETIQUETA")));
    EXPECT_EQ(e[5].key, QStringLiteral("DESKTOP_SYNC_CATEGORIA"));
    // The default Categoria has no key, and the message shows "null" where the key would stand.
    EXPECT_TRUE(e[5].message.startsWith(QStringLiteral("ERROR AL GUARDAR CATEGORIA null: ")));
    EXPECT_EQ(e[6].key, QStringLiteral("DESKTOP_SYNC_SUCURSALES"));
    EXPECT_TRUE(e[6].message.startsWith(QStringLiteral("ERROR AL OBTENER SUCURSALES: ")));
}

// The counterpart of the failure tests: results arrive unchanged and the error log stays empty.
// The order matters, since the article is looked up by key before it is deleted by the id that
// saving gave it.
TEST_F(ServiceTest, GoodAnswersPassThrough) {
    CorvaneApiService service;
    Articulo a;
    a.clave = QStringLiteral("OK-1");
    a.nombre = QStringLiteral("Martillo");
    const Articulo saved = run(service.saveArtCorvane(a));
    // Guards the dereference of saved.id in the delete below.
    ASSERT_TRUE(saved.id.has_value());
    EXPECT_EQ(run(service.getArtByClave(QStringLiteral("OK-1")))->id, saved.id);
    EXPECT_TRUE(run(service.deleteArtCorvane(*saved.id)));
    EXPECT_TRUE(run(service.saveComponentesArticulo({ComponenteArticulo{}}, 3, QStringLiteral("P"))));
    EXPECT_EQ(run(service.getComponentesByArticuloId(3, QStringLiteral("P"))).size(), 1u);
    platform.addSucursal(Json{{"id", 5}, {"nombre", "Matriz"}});
    EXPECT_EQ(run(service.getSucursales(QString()))->size(), 1u);
    EXPECT_TRUE(errors().isEmpty());
}
