// The catalogue endpoints: the exact request each sends, how it reads a good answer and each
// error status.
#include "platform_fixture.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Runs one client with a valid token against the platform double and compares both ends of a call:
// the request the double recorded and the value or exception the caller gets. SetUp builds the
// client, last() gives the newest recorded request, and refusal() turns an expected
// APICorvaneException into a value whose tag, code and message can be checked. Records are seeded
// straight into the double, while fail and failAlways script its answers; failAlways holds until
// the faults are cleared. Logs, diagnostics and pauses are checked as side effects of the same
// calls.
class CatalogTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        client = std::make_unique<APICorvane>(config(tokenExpiringIn(3600)), [](const QString &) {});
    }

    // With nothing recorded the index is -1, and value() then gives an empty request instead of
    // reading out of range, so the comparisons that follow fail in the normal way.
    RecordedRequest last() const { return platform.requests().value(platform.requests().size() - 1); }

    // The task is moved into run and its result is dropped, so one helper serves calls of
    // different result types. An exception of an unrelated type is not caught here and fails the
    // test by itself.
    template <typename T> APICorvaneException refusal(QCoro::Task<T> &&task) {
        try {
            run(std::move(task));
        } catch (const APICorvaneException &e) {
            return e;
        }
        // ADD_FAILURE is used because the fatal macros need a function that returns void. The
        // placeholder returned next has code 0 and empty texts, so the caller can go on to its own
        // checks.
        ADD_FAILURE() << "sin APICorvaneException";
        return APICorvaneException(0, QString(), QString());
    }

    std::unique_ptr<APICorvane> client;
};

// The texts derive from the key, so "EXISTE" gives the SKU "EXISTE-SKU". Company and branch are
// left unset on purpose for the save to fill in, and without an id the article counts as new.
Articulo articulo(const QString &clave, std::optional<qint64> id = std::nullopt) {
    Articulo a;
    a.id = id;
    a.clave = clave;
    a.sku = clave + QStringLiteral("-SKU");
    a.nombre = QStringLiteral("Artículo ") + clave;
    a.precioBase = 10.5;
    a.existencias = 3.0;
    return a;
}

} // namespace

TEST_F(CatalogTest, ArticleSaveChoosesMethodByIdAndStampsCompanyAndBranch) {
    struct Case {
        std::optional<qint64> id;
        QByteArray method;
    };
    // The key is stored beforehand under id 1, so a POST of the same key and a PUT of id 1 lead to
    // the same record and the four rounds can expect the same saved id.
    platform.putArticulo(Json{{"clave", "EXISTE"}, {"id", 1}});
    // For articles an id counts only when it is above zero: none, 0 and -3 post, 1 puts. Taxes,
    // tags and categories follow another rule, where having an id is enough.
    for (const Case &c : {Case{std::nullopt, "POST"}, Case{0, "POST"}, Case{-3, "POST"}, Case{1, "PUT"}}) {
        // Without this, a save that sent nothing would be judged by the request of the round
        // before.
        platform.clearRequests();
        const Articulo saved = run(client->saveArticulo(articulo(QStringLiteral("EXISTE"), c.id)));
        const RecordedRequest sent = last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.path, QStringLiteral("/Articulos"));
        EXPECT_EQ(sent.rawQuery, "sucursal_Id=5&descarga=false&conDetalle=true&autoAsignarBySKU=true");
        const Json body = sent.json();
        // Neither value was set on the article, so 3 and 5 can only have been stamped from the
        // client's configuration. The branch also travels in the query, and both places must
        // agree.
        EXPECT_EQ(body.value("Empresa_Id", 0), 3);
        EXPECT_EQ(body.value("Sucursal_Id", 0), 5);
        EXPECT_EQ(body.value("Clave", ""), "EXISTE");
        EXPECT_EQ(saved.id, std::optional<qint64>(1));
        EXPECT_EQ(saved.clave, std::optional<QString>(QStringLiteral("EXISTE")));
        EXPECT_EQ(saved.precioBase, std::optional<double>(10.5));
    }
}

TEST_F(CatalogTest, WritesSendTheirPathsMethodsAndBodies) {
    ArticuloSimple push;
    // A slash, a space and a letter outside ASCII in one key show that it reaches the JSON body,
    // the log and the double's store unchanged.
    push.clave = QStringLiteral("A/1 ñ");
    push.existencias = 4.0;
    push.diferenciaExistencia = true;
    push.existenciaPublicaciones =
        std::vector<ExistenciaPublicacion>{{.claveArticulo = QStringLiteral("A/1 ñ"), .existencia = 4.0}};
    EXPECT_TRUE(run(client->addArticuloSimple(push)));
    RecordedRequest sent = last();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.path, QStringLiteral("/Articulos/ActualizarPrecioExistenciaByClave"));
    EXPECT_EQ(sent.rawQuery, "erp=VELNOR&descarga=false&crearNoExistentes=true&autoAsignarBySKU=true");
    // Comparing the whole text fixes the order and the spelling of the keys as well as the values.
    // Diferencia_Precio is written as false although the push never sets it.
    EXPECT_EQ(dumpJson(sent.json()), R"({"Empresa_Id":3,"Sucursal_Id":5,"Clave":"A/1 ñ","Existencias":4.0,)"
                                     R"("Diferencia_Existencia":true,"Diferencia_Precio":false,)"
                                     R"("ExistenciaPublicaciones":[{"clave_Articulo":"A/1 ñ","existencia":4.0}]})");
    // One push leaves exactly one info entry, and its key field carries the article's key apart
    // from the message.
    const QList<LogEntry> info = logged(LogLevel::info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].message, QStringLiteral("ARTÍCULO SINCRONIZADO A CORVANE: A/1 ñ"));
    EXPECT_EQ(info[0].key, QStringLiteral("A/1 ñ"));

    // The push gave no id. The double assigned one when it created the article, and deleting needs
    // it because the delete request names the article by id, not by key.
    const qint64 id = platform.articulo(QStringLiteral("A/1 ñ"))->value("id", qint64(0));
    EXPECT_TRUE(run(client->deleteArticulo(id)));
    sent = last();
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_EQ(sent.path, QStringLiteral("/Articulos"));
    EXPECT_EQ(sent.rawQuery, "articulo_id=" + QByteArray::number(id));
    EXPECT_TRUE(sent.body.isEmpty());
    EXPECT_FALSE(platform.articulo(QStringLiteral("A/1 ñ")).has_value());

    ImpuestoArticulo tax;
    tax.articuloId = 9;
    tax.tipoImpuestosId = 2;
    tax.clave = QStringLiteral("002");
    tax.porcentaje = 16.0;
    // The tax goes to its own path with no query; the article it belongs to is named in the body
    // by articuloId.
    const ImpuestoArticulo savedTax = run(client->saveImpuestoArticulo(tax));
    sent = last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, QStringLiteral("/ImpuestosArticulos"));
    EXPECT_TRUE(sent.rawQuery.isEmpty());
    EXPECT_EQ(sent.json().value("porcentaje", 0.0), 16.0);
    ASSERT_TRUE(savedTax.id.has_value());
    EXPECT_EQ(savedTax.articuloId, std::optional<qint64>(9));
    tax.id = 0; // an id, even 0, updates
    // No record has id 0, so the platform refuses the update and the call throws. The request was
    // still recorded, which is why the method can be checked on the next line.
    EXPECT_THROW(run(client->saveImpuestoArticulo(tax)), APICorvaneException);
    EXPECT_EQ(last().method, "PUT");

    std::vector<ComponenteArticulo> parts(2);
    parts[0].clave = QStringLiteral("C1");
    parts[0].existencias = 2.0;
    parts[1].clave = QStringLiteral("C2");
    parts[1].existencias = 1.0;
    // The package id goes in the query alone; the body is a bare array of components that does not
    // repeat it.
    EXPECT_TRUE(run(client->saveComponentesArticulo(parts, 77)));
    sent = last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, QStringLiteral("/Articulos/ComponentesPaquete"));
    EXPECT_EQ(sent.rawQuery, "articulo_id=77");
    // Fields left unset in a component are left out of the body instead of being sent as null.
    EXPECT_EQ(dumpJson(sent.json()), R"([{"clave":"C1","existencias":2.0},{"clave":"C2","existencias":1.0}])");

    Etiqueta tag;
    tag.claveEtiqueta = QStringLiteral("E1");
    tag.nombre = QStringLiteral("Oferta");
    const Etiqueta savedTag = run(client->saveEtiqueta(tag));
    sent = last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, QStringLiteral("/Categorias/Etiqueta"));
    EXPECT_EQ(sent.rawQuery, "empresa_id=3");
    // The company goes in the query and the branch in the body, though the tag sets neither.
    // Categories below are sent the same way.
    EXPECT_EQ(sent.json().value("sucursal_Id", 0), 5);
    EXPECT_EQ(savedTag.claveEtiqueta, tag.claveEtiqueta);
    ASSERT_TRUE(savedTag.id.has_value());
    tag.id = 0; // only a missing id posts
    // As with the tax, the throw comes from the platform's refusal of id 0, after the PUT has gone
    // out.
    EXPECT_THROW(run(client->saveEtiqueta(tag)), APICorvaneException);
    EXPECT_EQ(last().method, "PUT");

    Categoria category;
    category.claveCategoria = QStringLiteral("CAT-1");
    category.nombre = QStringLiteral("Ferretería");
    const Categoria savedCategory = run(client->saveCategoria(category));
    sent = last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, QStringLiteral("/Categorias"));
    EXPECT_EQ(sent.rawQuery, "empresa_id=3");
    EXPECT_EQ(sent.json().value("sucursal_Id", 0), 5);
    EXPECT_EQ(savedCategory.claveCategoria, category.claveCategoria);
    EXPECT_EQ(savedCategory.nombre, category.nombre);
    EXPECT_TRUE(savedCategory.id.has_value());
    // The copy of the saved record carries the id the platform gave, and that id alone turns the
    // same call from POST into PUT.
    Categoria update = savedCategory;
    update.nombre = QStringLiteral("Herramientas");
    EXPECT_EQ(run(client->saveCategoria(update)).nombre, update.nombre);
    EXPECT_EQ(last().method, "PUT");
}

TEST_F(CatalogTest, WriteRuleAcceptsOnly200And201) {
    struct Case {
        PlatformFault fault;
        int code;
        QString message;
    };
    // A 2xx status is not enough for a write: 202 and 204 are refusals with an empty message. A
    // validation body becomes one bracketed line per field, ended by a newline, so Clave with
    // "vacía" gives "[Clave - vacía]\n". A message list is joined with newlines and has none at
    // the end.
    const QList<Case> cases = {
        {PlatformFault::status(202, Json::object()), 202, QString()},
        {PlatformFault::status(204), 204, QString()},
        {PlatformFault::status(400, Json::parse(R"({"title":"x","errors":{"Clave":["vacía"]}})")), 400,
         QStringLiteral("[Clave - vacía]\n")},
        {PlatformFault::status(409, Json::parse(R"({"MENSAJES":["Ya existe","Otra vez"]})")), 409,
         QStringLiteral("Ya existe\nOtra vez")},
        {PlatformFault::html500(), 500, QString()},
    };
    ArticuloSimple push;
    push.clave = QStringLiteral("P1");
    for (const Case &c : cases) {
        platform.fail("PUT", "Articulos/ActualizarPrecioExistenciaByClave", c.fault);
        const APICorvaneException e = refusal(client->addArticuloSimple(push));
        EXPECT_EQ(e.metodo(), QStringLiteral("ARTICULO"));
        EXPECT_EQ(e.errorCode(), c.code);
        // The HTML page is carried whole as the message, so its start is enough to recognise it;
        // the other cases must match to the last character.
        if (c.code == 500)
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("<!DOCTYPE html>"))) << e.message().toStdString();
        else
            EXPECT_EQ(e.message(), c.message);
    }

    // Deleting is stricter than the saves: 201 is refused here and 200 passes.
    platform.fail("DELETE", "Articulos", PlatformFault::status(201, Json::object()));
    EXPECT_EQ(refusal(client->deleteArticulo(5)).errorCode(), 201);
    platform.fail("DELETE", "Articulos", PlatformFault::status(200, Json::object()));
    EXPECT_TRUE(run(client->deleteArticulo(5)));

    platform.fail("POST", "Categorias", PlatformFault::status(500, Json::parse(R"({"MENSAJES":["caída"]})")));
    // Empty records are enough because the answers are scripted. What counts from here on is the
    // tag, which tells the caller which kind of record failed.
    const APICorvaneException category = refusal(client->saveCategoria(Categoria{}));
    EXPECT_EQ(category.metodo(), QStringLiteral("CATEGORIA"));
    platform.fail("POST", "Categorias/Etiqueta", PlatformFault::status(500));
    EXPECT_EQ(refusal(client->saveEtiqueta(Etiqueta{})).metodo(), QStringLiteral("ETIQUETA"));
    platform.fail("POST", "ImpuestosArticulos", PlatformFault::status(500));
    EXPECT_EQ(refusal(client->saveImpuestoArticulo(ImpuestoArticulo{})).metodo(), QStringLiteral("IMPUESTO_ARTICULO"));
    platform.fail("POST", "Articulos/ComponentesPaquete", PlatformFault::status(500));
    EXPECT_EQ(refusal(client->saveComponentesArticulo({}, 1)).metodo(), QStringLiteral("COMPONENTES_ARTICULO"));
}

TEST_F(CatalogTest, AnswerThatIsNotTheRecordFailsTheWrite) {
    // The request went out and the failure lies in reading the answer, so it surfaces as
    // JsonReadError and not as a refusal by the platform.
    platform.fail("POST", "Articulos", PlatformFault::truncatedJson());
    EXPECT_THROW(run(client->saveArticulo(articulo(QStringLiteral("T1")))), JsonReadError);
    // This body is valid JSON of the wrong kind, an array where an object is expected. A 200 alone
    // does not make the push a success.
    platform.fail("PUT", "Articulos/ActualizarPrecioExistenciaByClave", PlatformFault::status(200, Json::array()));
    ArticuloSimple push;
    push.clave = QStringLiteral("T1");
    EXPECT_THROW(run(client->addArticuloSimple(push)), JsonReadError);
}

TEST_F(CatalogTest, FailingWritePausesAndFailingArticleLookupDoesNot) {
    std::vector<std::chrono::milliseconds> pauses;
    // The observer receives the length each pause asks for, so the test compares durations without
    // measuring time.
    Pauses::setObserverForTests([&pauses](std::chrono::milliseconds requested) { pauses.push_back(requested); });
    platform.failAlways("POST", "Categorias", PlatformFault::status(500));
    platform.failAlways("GET", "Articulos", PlatformFault::status(500));
    EXPECT_THROW(run(client->saveCategoria(Categoria{})), APICorvaneException);
    // The list must hold one entry: a single pause of 1000 ms for the one failed save.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{1000ms});
    // Emptied so that the check below speaks of the lookup alone.
    pauses.clear();
    EXPECT_THROW(run(client->getArticulo(QStringLiteral("X"))), APICorvaneException);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(CatalogTest, LookupsSendTheirQueriesAndMapNotFoundToNone) {
    platform.putArticulo(Json{{"clave", "A B/1"}, {"nombre", "Caja"}, {"precio_Base", 3.5}});
    const std::optional<Articulo> found = run(client->getArticulo(QStringLiteral("A B/1")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->nombre, std::optional<QString>(QStringLiteral("Caja")));
    // The key is percent-encoded as a whole, slash included: "A B/1" becomes "A%20B%2F1". The
    // branch comes from the configuration, since the caller passes just the key.
    EXPECT_EQ(last().rawQuery, "clave=A%20B%2F1&sucursal_id=5&conDetalle=true");
    EXPECT_EQ(run(client->getArticulo(QStringLiteral("NO"))), std::nullopt); // 404 "Articulo no encontrado"
    // For a lookup 204 means that there is no such record, whereas the write rule treats the same
    // status as a failure.
    platform.fail("GET", "Articulos", PlatformFault::status(204));
    EXPECT_EQ(run(client->getArticulo(QStringLiteral("X"))), std::nullopt);

    platform.putEtiqueta(Json{{"clave_Etiqueta", "E1"}, {"nombre", "Nuevo"}});
    EXPECT_EQ(run(client->getEtiqueta(QStringLiteral("E1")))->nombre, std::optional<QString>(QStringLiteral("Nuevo")));
    EXPECT_EQ(last().path, QStringLiteral("/Categorias/Etiqueta"));
    // The raw text is compared, so the order and letter case of the parameters count: tags and
    // categories send sucursal_Id, articles sucursal_id.
    EXPECT_EQ(last().rawQuery, "sucursal_Id=5&clave_etiqueta=E1");
    EXPECT_EQ(run(client->getEtiqueta(QStringLiteral("E9"))), std::nullopt);

    platform.putCategoria(Json{{"clave_Categoria", "C1"}, {"nombre", "Hogar"}});
    EXPECT_EQ(run(client->getCategoria(QStringLiteral("C1")))->nombre, std::optional<QString>(QStringLiteral("Hogar")));
    EXPECT_EQ(last().path, QStringLiteral("/Categorias/GetByClave"));
    EXPECT_EQ(last().rawQuery, "clave=C1&sucursal_Id=5");
    EXPECT_EQ(run(client->getCategoria(QStringLiteral("C9"))), std::nullopt);

    EXPECT_EQ(run(client->getTipoImpuesto()), std::nullopt); // 204
    EXPECT_EQ(last().path, QStringLiteral("/TiposImpuestos/GetList"));
    EXPECT_EQ(last().rawQuery, "paginas=1&totalXpagina=1000");
    // The same call gave none a moment ago; one stored type turns it into a list of one.
    platform.addTipoImpuesto(Json{{"id", 1}, {"clave", "002"}, {"porcentaje", 16.0}});
    const auto tipos = run(client->getTipoImpuesto());
    ASSERT_TRUE(tipos.has_value());
    ASSERT_EQ(tipos->size(), 1u);
    EXPECT_EQ(tipos->at(0).clave, std::optional<QString>(QStringLiteral("002")));

    platform.addSucursal(Json{{"id", 5}, {"nombre", "Centro Norte"}});
    platform.addSucursal(Json{{"id", 6}, {"nombre", "Sur"}});
    EXPECT_EQ(run(client->getSucursales(QString()))->size(), 2u);
    // An empty search text leaves busqueda out of the query instead of sending it blank. Branches
    // ask for page 0 while tax types ask for page 1.
    EXPECT_EQ(last().rawQuery, "paginas=0&totalXpagina=1000");
    const auto centro = run(client->getSucursales(QStringLiteral("Centro Norte")));
    EXPECT_EQ(last().rawQuery, "paginas=0&totalXpagina=1000&busqueda=Centro%20Norte");
    // Two branches are stored, so getting one back shows that the search text took effect on the
    // platform's side.
    ASSERT_EQ(centro->size(), 1u);
    EXPECT_EQ(centro->at(0).id, std::optional<qint64>(5));
    // For branches this 404 text also counts as nothing found, although it speaks of a connection
    // and not of a record.
    platform.fail("GET", "Sucursales/GetListSucursales",
                  PlatformFault::status(404, Json::parse(R"({"MENSAJES":["No se encontro la conexion"]})")));
    EXPECT_EQ(run(client->getSucursales(QStringLiteral("x"))), std::nullopt);
}

// The platform keeps tax assignments as records of their own and answers an article with
// its assignments, each with its id: a pass that compares them finds nothing new to post.
TEST_F(CatalogTest, ArticleLookupAnswersItsTaxAssignmentsWithTheirIds) {
    // putArticulo gives back the stored record, from which the assigned id is read. The second
    // article has no taxes and shows that assignments do not spill over to others.
    const qint64 id = platform.putArticulo(Json{{"clave", "T1"}, {"nombre", "Con impuestos"}}).value("id", qint64(0));
    platform.putArticulo(Json{{"clave", "T2"}, {"nombre", "Otro"}});
    std::vector<ImpuestoArticulo> saved;
    // Both assignments share the tax type and differ in their key, and they must still be kept as
    // two records.
    for (const char *clave : {"002", "003"}) {
        ImpuestoArticulo tax;
        tax.articuloId = id;
        tax.tipoImpuestosId = 1;
        tax.clave = QString::fromLatin1(clave);
        saved.push_back(run(client->saveImpuestoArticulo(tax)));
    }
    const std::optional<Articulo> found = run(client->getArticulo(QStringLiteral("T1")));
    ASSERT_TRUE(found && found->impuestosArticulos);
    ASSERT_EQ(found->impuestosArticulos->size(), 2u);
    // Comparing by index also requires the answer to keep the order in which the assignments were
    // saved.
    for (size_t i = 0; i < saved.size(); ++i) {
        ASSERT_TRUE(saved[i].id.has_value());
        EXPECT_EQ(found->impuestosArticulos->at(i).id, saved[i].id);
        EXPECT_EQ(found->impuestosArticulos->at(i).clave, saved[i].clave);
        EXPECT_EQ(found->impuestosArticulos->at(i).articuloId, std::optional<qint64>(id));
    }
    const std::optional<Articulo> other = run(client->getArticulo(QStringLiteral("T2")));
    ASSERT_TRUE(other.has_value());
    // An absent list and an empty one are equally good answers for an article without taxes.
    EXPECT_TRUE(!other->impuestosArticulos || other->impuestosArticulos->empty());
}

// The double keeps its look-ups by id in step with records that change hands: an assignment
// moved to another article, an article renamed under its id, a key stored again under a new id.
TEST_F(CatalogTest, DoubleFollowsRecordsThatChangeHands) {
    const qint64 first = platform.putArticulo(Json{{"clave", "M1"}, {"nombre", "Uno"}}).value("id", qint64(0));
    const qint64 second = platform.putArticulo(Json{{"clave", "M2"}, {"nombre", "Dos"}}).value("id", qint64(0));
    // Reads through the client and not from the double's store, so it sees what a caller would. An
    // article that is not found and one without assignments both give an empty list.
    const auto taxesOf = [this](const char *clave) {
        std::vector<std::optional<qint64>> ids;
        const std::optional<Articulo> found = run(client->getArticulo(QString::fromLatin1(clave)));
        if (found && found->impuestosArticulos)
            for (const ImpuestoArticulo &t : *found->impuestosArticulos)
                ids.push_back(t.id);
        return ids;
    };
    ImpuestoArticulo tax;
    tax.articuloId = first;
    tax.tipoImpuestosId = 1;
    tax.clave = QStringLiteral("002");
    // Taking the saved record back gives tax its id; without it the next save would post a second
    // assignment instead of moving this one.
    tax = run(client->saveImpuestoArticulo(tax));
    tax.articuloId = second;
    run(client->saveImpuestoArticulo(tax));
    EXPECT_TRUE(taxesOf("M1").empty());
    // The moved assignment keeps its id and is the single one under its new article.
    EXPECT_EQ(taxesOf("M2"), std::vector<std::optional<qint64>>{tax.id});

    Articulo renamed;
    // The old id with a new key makes this a PUT that renames. The old key must stop leading to
    // the article, or one record would be reachable under two keys.
    renamed.id = first;
    renamed.clave = QStringLiteral("M1-B");
    renamed.nombre = QStringLiteral("Uno bis");
    run(client->saveArticulo(renamed));
    EXPECT_FALSE(platform.articulo(QStringLiteral("M1")).has_value());
    EXPECT_EQ(platform.articulo(QStringLiteral("M1-B"))->value("id", qint64(0)), first);

    // The key M2 now belongs to id 5000, so the id it had before must lead nowhere: deleting by it
    // gives 404, while 5000 works.
    platform.putArticulo(Json{{"clave", "M2"}, {"id", 5000}});
    EXPECT_EQ(refusal(client->deleteArticulo(second)).errorCode(), 404);
    EXPECT_TRUE(run(client->deleteArticulo(5000)));
    // The renamed article is still deleted by its first id. The repeat gives 404, which shows that
    // the look-up by id went away with the record.
    EXPECT_TRUE(run(client->deleteArticulo(first)));
    EXPECT_EQ(refusal(client->deleteArticulo(first)).errorCode(), 404);
    EXPECT_TRUE(platform.articulos().isEmpty());
}

TEST_F(CatalogTest, NotFoundTextIsMatchedWithoutLetterCase) {
    // The text is in capitals and goes on after the known phrase, so the match is by content and
    // not by equality.
    platform.fail("GET", "Articulos",
                  PlatformFault::status(404, Json::parse(R"({"MENSAJES":["ARTICULO NO ENCONTRADO en sucursal"]})")));
    EXPECT_EQ(run(client->getArticulo(QStringLiteral("X"))), std::nullopt);
    // Finding nothing is a normal outcome and leaves no diagnostic, unlike the failures in the
    // next test.
    EXPECT_TRUE(diagnostics.isEmpty());
}

TEST_F(CatalogTest, LookupFailuresAreThrownWithTheirTagAndDiagnosed) {
    // These faults stay in force, so the order of the calls below does not matter; they must be
    // cleared before the last part can get a good status.
    platform.failAlways("GET", "Articulos", PlatformFault::status(500, Json::parse(R"({"MENSAJES":["caída"]})")));
    platform.failAlways("GET", "Categorias/Etiqueta", PlatformFault::html500());
    platform.failAlways("GET", "Categorias/GetByClave", PlatformFault::status(403));
    platform.failAlways("GET", "TiposImpuestos/GetList", PlatformFault::status(502));
    platform.failAlways("GET", "Sucursales/GetListSucursales", PlatformFault::status(500));

    APICorvaneException e = refusal(client->getArticulo(QStringLiteral("A")));
    EXPECT_EQ(e.metodo(), QStringLiteral("ARTICULO"));
    EXPECT_EQ(e.errorCode(), 500);
    EXPECT_EQ(e.message(), QStringLiteral("caída"));
    EXPECT_EQ(diagnostics.last().message, QStringLiteral("Error inesperado"));
    // Just the start is compared, because the exception's text ends with its time of creation.
    EXPECT_TRUE(diagnostics.last().failure.startsWith(QStringLiteral("APICorvaneException(metodo: ARTICULO")));

    EXPECT_EQ(refusal(client->getEtiqueta(QStringLiteral("E"))).metodo(), QStringLiteral("ETIQUETA"));
    EXPECT_EQ(refusal(client->getCategoria(QStringLiteral("C"))).errorCode(), 403);
    EXPECT_EQ(refusal(client->getTipoImpuesto()).metodo(), QStringLiteral("TIPO_IMPUESTO"));
    EXPECT_EQ(refusal(client->getSucursales(QString())).metodo(), QStringLiteral("SUCURSALES"));

    // A reading failure of a good status is thrown and diagnosed too.
    platform.clearFaults();
    platform.fail("GET", "Articulos", PlatformFault::truncatedJson());
    platform.putArticulo(Json{{"clave", "A"}, {"nombre", "Caja grande de cartón"}});
    // The failures above left their own entries; clearing them lets the count of 1 stand for this
    // lookup.
    diagnostics.clear();
    EXPECT_THROW(run(client->getArticulo(QStringLiteral("A"))), JsonReadError);
    EXPECT_EQ(diagnostics.size(), 1);
}

TEST_F(CatalogTest, PackageComponentsList) {
    // No components is an empty list here, not an empty optional as in the other lookups.
    EXPECT_TRUE(run(client->getComponentesArticulo(8)).empty()); // 204
    EXPECT_EQ(last().path, QStringLiteral("/Articulos/ComponentesByPaquete"));
    EXPECT_EQ(last().rawQuery, "articulo_id=8");
    platform.setComponentes(8, Json::parse(R"([{"id":1,"clave":"C1","existencias":2.0}])"));
    const auto parts = run(client->getComponentesArticulo(8));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].clave, std::optional<QString>(QStringLiteral("C1")));
    EXPECT_EQ(parts[0].existencias, std::optional<double>(2.0));
    // A 404 without text is thrown for components, so an unknown package is not mistaken for one
    // that has no parts.
    platform.fail("GET", "Articulos/ComponentesByPaquete", PlatformFault::status(404));
    EXPECT_EQ(refusal(client->getComponentesArticulo(8)).metodo(), QStringLiteral("COMPONENTES_ARTICULO"));
}
