/*
 * Pins how an article and its entry records (stock, prices, images, variants, keys, taxes) are
 * read from JSON and written back. Reading takes lower-case keys and, for some members, an
 * upper-case twin; writing an article uses a third spelling such as "Clave_Prod_Serv", so its
 * output is not input for the reader. Defaults also depend on the path: a record read from an
 * empty object differs from one built in code. The tests compare exact texts, so key order,
 * omitted keys and the form of numbers count. They share only helpers and can run in any order.
 */
#include "records/articulo.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;
using corvane::test::wire;

namespace {

// Gives expected dates in UTC from milliseconds. The spec matters as well as the instant, because
// the date test compares both.
QDateTime utc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// --- Writer: exact wire texts ------------------------------------------------------------

TEST(ArticuloWriter, EmptyArticleReadFromEmptyObject) {
    // The reader turns absent lists into empty ones, which are written as []. "Descripcion" and
    // "Estatus" are missing from the output because the reader leaves them without a value.
    const Articulo a = Articulo::fromJson(json("{}"));
    EXPECT_EQ(wire(a.toJson()),
              R"({"Clave_Prod_Serv":"","No_Identificacion":"","Es_Paquete":"N","Tiene_Variante":"N",)"
              R"("Existencias":0.0,"Envio_Gratis":"N","Es_Full":"N","ActStockAut":"N","Producto_Fisico":"N",)"
              R"("Vendido_Individual":"N","Articulo_Variantes":[],"ExistenciaPublicaciones":[],"ClavesArticulo":[],)"
              R"("PreciosPublicacion":[],"imagenes":[],"impuestos_Articulos":[],"categorias":[],"etiquetas":[]})");
    // The local state takes the defaults, and nothing of it is written.
    EXPECT_FALSE(a.estatus.has_value());
    // This is where reading and building part: Articulo{} starts with an empty description and "A"
    // as status, as the next test shows, while the reader replaces both with none if their keys
    // are absent.
    EXPECT_FALSE(a.descripcion.has_value());
    EXPECT_FALSE(a.esNuevo);
    EXPECT_FALSE(a.eliminado);
    EXPECT_EQ(a.syncParcial, "N");
}

TEST(ArticuloWriter, ArticleBuiltFromItsRequiredMembers) {
    // Lists not set here stay none and their keys are left out, in contrast to the [] of an
    // article that was read. The two API ids are set but do not appear in the output. Designated
    // initialisers must follow the order in which the members are declared.
    const Articulo a{.empresaApiId = 1,
                     .sucursalApiId = 2,
                     .clave = QStringLiteral("A-1"),
                     .sku = QStringLiteral("T1"),
                     .nombre = QStringLiteral("Taza"),
                     .esPaquete = QStringLiteral("N"),
                     .claveCategoria = QStringLiteral("CAT")};
    EXPECT_EQ(wire(a.toJson()),
              R"({"Clave_Prod_Serv":"","No_Identificacion":"","Descripcion":"","Estatus":"A","Clave":"A-1",)"
              R"("Sku":"T1","Nombre":"Taza","Es_Paquete":"N","Tiene_Variante":"N","Existencias":0.0,)"
              R"("Envio_Gratis":"N","Es_Full":"N","ActStockAut":"N","Producto_Fisico":"N",)"
              R"("Vendido_Individual":"N","Clave_Categoria":"CAT"})");
    // With the required members all null.
    EXPECT_EQ(wire(Articulo{}.toJson()),
              R"({"Clave_Prod_Serv":"","No_Identificacion":"","Descripcion":"","Estatus":"A",)"
              R"("Es_Paquete":"N","Tiene_Variante":"N","Existencias":0.0,"Envio_Gratis":"N","Es_Full":"N",)"
              R"("ActStockAut":"N","Producto_Fisico":"N","Vendido_Individual":"N"})");
}

TEST(ArticuloWriter, FullArticleWritesFortyKeysInOrderAndNoLocalState) {
    // Local members are given values too, mostly ones that differ from their defaults, so that any
    // of them slipping into the output breaks the comparison. They run from .articulosPaquete to
    // the end, together with the two API ids near the top.
    Articulo a{.id = 10,
               .empresaApiId = 1,
               .sucursalApiId = 2,
               .empresaId = 3,
               .sucursalId = 4,
               .peso = 1.5,
               .claveProdServ = "P",
               .noIdentificacion = "NI",
               .claveUnidad = "H87",
               .descripcion = "D",
               .precioBase = 15.0,
               .estatus = "A",
               .clave = "K",
               .articulopId = "AP",
               .sku = "S",
               .nombre = "Lápiz",
               .url = "u",
               .esPaquete = "S",
               .tieneVariante = "S",
               .existencias = 2,
               .envioGratis = "S",
               .esFull = "S",
               .actStockAut = "S",
               .productoFisico = "S",
               .vendidoIndividual = "S",
               .costoEnvio = 1.0,
               .costoComision = 2.0,
               .costoUnidad = 3.0,
               .metodoEnvio = "M",
               .tipoPublicacion = "T",
               .claveVariante = "V",
               .claveCategoria = "C",
               .fechaRegistro = utc(86400000),
               .fechaActualizacion = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime),
               .imagenes = std::vector<Imagen>{{.claveImagen = "I", .urlImagen = "http://x"}},
               .articuloVariantes = std::vector<ArticuloVariante>{{.nombre = "v"}},
               .existenciaPublicaciones =
                   std::vector<ExistenciaPublicacion>{{.claveAlmacen = "A", .claveArticulo = "K", .existencia = 4.0}},
               .preciosPublicacion =
                   std::vector<PrecioPublicacion>{{.claveListaPrecio = "L", .claveArticulo = "K", .precio = 9.5}},
               .clavesArticulo = std::vector<ClavePublicacion>{{.nombreClave = "EAN", .clave = "123"}},
               .impuestosArticulos = std::vector<ImpuestoArticulo>{{.clave = "002", .porcentaje = 16.0}},
               .categorias = std::vector<Categoria>{{.claveCategoria = "C", .nombre = "Cat"}},
               .etiquetas = std::vector<Etiqueta>{{.claveEtiqueta = "E", .nombre = "Et", .padre = "p"}},
               .articulosPaquete = std::vector<Articulo>{Articulo{}},
               .cantidadPaquete = 2.0,
               .precioAnterior = 1.0,
               .existenciasAnterior = 1.0,
               .esNuevo = true,
               .claveDepartamento = "D1",
               .clavesEtiqueta = QStringList{"E"},
               .actualizado = true,
               .syncParcial = "S",
               .eliminado = true,
               .precioActual = 3.0,
               .existenciasActual = 4.0};
    // The order is the writer's own: "Peso" comes after "Clave" although it is declared before it.
    // Entries drop members as well: the stock entry its warehouse, the price its price list, the
    // label its parent. A category does the opposite and writes defaults that were never set,
    // among them a null "clave_Sat". The UTC date ends in Z, the local one has no zone mark.
    EXPECT_EQ(wire(a.toJson()),
              R"({"Id":10,"Empresa_Id":3,"Sucursal_Id":4,"Clave_Prod_Serv":"P","No_Identificacion":"NI",)"
              R"("Clave_Unidad":"H87","Descripcion":"D","Precio_Base":15.0,"Estatus":"A","Clave":"K","Peso":1.5,)"
              R"("Articulop_Id":"AP","Sku":"S","Nombre":"Lápiz","Url":"u","Es_Paquete":"S","Tiene_Variante":"S",)"
              R"("Existencias":2.0,"Envio_Gratis":"S","Es_Full":"S","ActStockAut":"S","Producto_Fisico":"S",)"
              R"("Vendido_Individual":"S","Costo_Envio":1.0,"Costo_Comision":2.0,"Costo_Unidad":3.0,)"
              R"("Metodo_Envio":"M","Tipo_Publicacion":"T","Clave_Variante":"V","Clave_Categoria":"C",)"
              R"("Fecha_Registro":"1970-01-02T00:00:00.000Z","Articulo_Variantes":[{"nombre":"v"}],)"
              R"("ExistenciaPublicaciones":[{"clave_Articulo":"K","existencia":4.0}],)"
              R"("ClavesArticulo":[{"nombreClave":"EAN","clave":"123"}],)"
              R"("PreciosPublicacion":[{"clave_Articulo":"K","precio":9.5}],)"
              R"("Fecha_Actualizacion":"2025-03-04T05:06:07.000",)"
              R"("imagenes":[{"clave_Imagen":"I","urlImagen":"http://x"}],)"
              R"("impuestos_Articulos":[{"clave":"002","porcentaje":16.0}],)"
              R"("categorias":[{"categoria_Padre_Id":0,"clave_Categoria":"C","clave_Categoria_Padre":"",)"
              R"("nombre":"Cat","estatus":"A","tipo_Categoria":"P","tienda":"undefined","clave_Sat":null,)"
              R"("publicado":true}],"etiquetas":[{"clave_Etiqueta":"E","nombre":"Et"}]})");
    // The text function must give the same bytes as the helper, with "á" written as itself and not
    // as an escape.
    EXPECT_EQ(articuloToJson(a).toStdString(), wire(a.toJson()));
}

TEST(ArticuloWriter, EntryRecords) {
    // Id and warehouse are read but not written back, and a null stock becomes 0.0 instead of
    // being left out.
    EXPECT_EQ(wire(ExistenciaPublicacion::fromJson(json(R"({"ID":9,"CLAVE_ALMACEN":"A","EXISTENCIA":null})")).toJson()),
              R"({"existencia":0.0})");
    EXPECT_EQ(wire(PrecioPublicacion::fromJson(json("{}")).toJson()), "{}");
    // The reader fills an image's four texts with "" and leaves its ids none. The built image
    // below is the reverse: its ids are written and its unset texts are omitted.
    EXPECT_EQ(wire(Imagen::fromJson(json("{}")).toJson()),
              R"({"clave_Articulo":"","clave_Variante":"","clave_Imagen":"","urlImagen":""})");
    // Five different numbers make a swap of two ids visible. The branch is written before the
    // company although it is declared after it.
    EXPECT_EQ(wire(Imagen{.id = 1, .articuloId = 2, .articuloVarianteId = 3, .empresaId = 4, .sucursalId = 5}.toJson()),
              R"({"id":1,"articulo_Id":2,"articulo_Variante_Id":3,"sucursal_Id":5,"empresa_Id":4})");
    EXPECT_EQ(wire(ArticuloVariante::fromJson(json("{}")).toJson()),
              R"({"nombre":"","estatus":"A","clave_Prod_Serv":"","no_Identificacion":"","clave_Unidad":""})");
    // Whole numbers given to real members are written with a decimal part, so 4 becomes 4.0. Texts
    // not set here are omitted, whereas the variant read from {} above writes its defaults.
    EXPECT_EQ(wire(ArticuloVariante{
                  .id = 1, .articuloId = 2, .articulopId = 3, .clave = "c", .sku = "s", .existencias = 4, .precio = 5}
                       .toJson()),
              R"({"id":1,"articulo_Id":2,"articulop_Id":3,"clave":"c","sku":"s","existencias":4.0,"precio":5.0})");
    EXPECT_EQ(wire(ClavePublicacion::fromJson(json("{}")).toJson()), R"({"nombreClave":"","clave":""})");
    // Same record as in the line above, but built and not read: its texts are none, so nothing is
    // written.
    EXPECT_EQ(wire(ClavePublicacion{}.toJson()), "{}");
    // The input lists its nine keys in exactly the reverse of the written order, which proves that
    // the order comes from the writer. The whole 16 returns as 16.0.
    EXPECT_EQ(
        impuestoArticuloToJson(
            impuestoArticuloFromJson(R"({"tipo_Factor":"Tasa","porcentaje":16,"clave":"002","descripcion":"IVA",)"
                                     R"("nombre_Impuesto":"IVA 16","fecha_Registro":"2024-01-01",)"
                                     R"("tipo_Impuestos_Id":7,"articulo_Id":8,"id":9})"))
            .toStdString(),
        R"({"id":9,"articulo_Id":8,"tipo_Impuestos_Id":7,"fecha_Registro":"2024-01-01",)"
        R"("nombre_Impuesto":"IVA 16","descripcion":"IVA","clave":"002","porcentaje":16.0,"tipo_Factor":"Tasa"})");
}

// --- Reader ------------------------------------------------------------------------------

TEST(ArticuloReader, IdKeysAndStrictWholeNumbers) {
    // An empty error means that the read must succeed. The lower-case key wins if it holds a
    // value; null counts as absent and lets "ID" step in. The error names the key that held the
    // bad value, so it can be 'ID'. 7.0 is refused although its value is whole, because JSON marks
    // it as a real.
    struct Case {
        const char *json;
        std::optional<qint64> id;
        const char *error;
    } cases[] = {
        {R"({"id":null,"ID":7})", 7, ""},
        {R"({"id":3,"ID":7})", 3, ""},
        {R"({"ID":7})", 7, ""},
        {R"({"id":"7"})", {}, "Valor inválido en 'id': se esperaba número entero, llegó texto"},
        {R"({"id":7.0})", {}, "Valor inválido en 'id': se esperaba número entero, llegó número real"},
        {R"({"id":null,"ID":"7"})", {}, "Valor inválido en 'ID': se esperaba número entero, llegó texto"},
        {R"({"empresa_Id":true})", {}, "Valor inválido en 'empresa_Id': se esperaba número entero, llegó booleano"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(readError([&] { Articulo::fromJson(json(c.json)); }), c.error);
        // Tests the first character, so it holds only for an empty error. Rows with an error throw
        // on reading and have no id to compare.
        if (!*c.error) {
            EXPECT_EQ(Articulo::fromJson(json(c.json)).id, c.id);
        }
    }
}

// One wrong text fails the whole article even though the other members are good. "clave" and
// "CLAVE" are both listed, since an upper-case twin must be as strict as its lower-case key.
TEST(ArticuloReader, StrictTextsFailTheWholeRead) {
    for (const char *key : {"clave_Prod_Serv",
                            "no_Identificacion",
                            "clave_Unidad",
                            "descripcion",
                            "estatus",
                            "clave",
                            "CLAVE",
                            "articulop_Id",
                            "sku",
                            "nombre",
                            "url",
                            "es_Paquete",
                            "tiene_Variante",
                            "envio_Gratis",
                            "es_Full",
                            "actStockAut",
                            "producto_Fisico",
                            "vendido_Individual",
                            "metodo_Envio",
                            "tipo_Publicacion",
                            "clave_Variante",
                            "clave_Categoria"}) {
        // A fresh object for each key, so that only one member is wrong at a time. For "nombre"
        // itself the 5 replaces the "ok".
        Json j = json(R"({"nombre":"ok"})");
        j[key] = 5;
        EXPECT_EQ(readError([&] { Articulo::fromJson(j); }),
                  "Valor inválido en '" + std::string(key) + "': se esperaba texto, llegó número entero");
    }
}

TEST(ArticuloReader, LenientRealsFallBack) {
    // Each row gives both members a bad or good value of the same sort to show their different
    // fallbacks: stock falls back to 0.0, the base price to none. Truth values are not counted as
    // 1, and "12,5" is not cut to 12 but dropped entirely.
    struct Case {
        const char *json;
        double existencias;
        std::optional<double> precioBase;
    } cases[] = {
        {R"({"existencias":"12.5","precio_Base":"12.5"})", 12.5, 12.5},
        {R"({"existencias":3,"precio_Base":3})", 3.0, 3.0},
        {R"({"existencias":true,"precio_Base":true})", 0.0, std::nullopt},
        {R"({"existencias":"12,5","precio_Base":"12,5"})", 0.0, std::nullopt},
        {R"({"existencias":null,"precio_Base":null})", 0.0, std::nullopt},
        {R"({"existencias":[1],"precio_Base":{}})", 0.0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Articulo a = Articulo::fromJson(json(c.json));
        EXPECT_EQ(a.existencias, c.existencias);
        // Comparing optionals keeps none apart from 0.0, so a price that could not be read is
        // never taken for a price of zero.
        EXPECT_EQ(a.precioBase, c.precioBase);
    }
}

TEST(ArticuloReader, Lists) {
    // A text, even one holding a JSON array, gives an empty list; so do other kinds.
    const Articulo a = Articulo::fromJson(json(R"({"imagenes":"[{\"clave_Imagen\":\"x\"}]","categorias":5,)"
                                               R"("etiquetas":{"nombre":"x"}})"));
    // The list must be present and empty; none would fail the check. A branch's settings behave
    // differently, as a value there that is neither null nor a list fails the read.
    EXPECT_TRUE(a.imagenes && a.imagenes->empty());
    EXPECT_TRUE(a.categorias && a.categorias->empty());
    EXPECT_TRUE(a.etiquetas && a.etiquetas->empty());
    // Leniency ends once the value is an array: its entries must be objects, and their members
    // keep their own strictness. The index follows the key in the message.
    EXPECT_EQ(readError([] { Articulo::fromJson(json(R"({"imagenes":[{},1]})")); }),
              "Valor inválido en 'imagenes'[1]: se esperaba objeto, llegó número entero");
    EXPECT_EQ(readError([] { Articulo::fromJson(json(R"({"categorias":[{"nombre":1}]})")); }),
              "En 'categorias'[0]: Valor inválido en 'nombre': se esperaba texto, llegó número entero");

    // Fills one entry in each list, so that a list bound to the wrong key or member shows up. Some
    // numbers are given as text on purpose: stock "2" and "5" become 2.0 and 5.0.
    const Articulo b = Articulo::fromJson(json(R"({
        "imagenes":[{"clave_Imagen":"i1","urlImagen":"u1"},{"id":2}],
        "articulo_Variantes":[{"clave":"v1","existencias":"2"}],
        "existenciaPublicaciones":[{"clave_Almacen":"A","existencia":"5"}],
        "preciosPublicacion":[{"clave_Lista_Precio":"L1","precio":10}],
        "clavesArticulo":[{"nombreClave":"EAN","clave":"7501"}],
        "impuestos_Articulos":[{"clave":"002","porcentaje":16}],
        "categorias":[{"clave_Categoria":"C1","id":"4"}],
        "etiquetas":[{"clave_Etiqueta":"E1","padre":"P"}]})"));
    // ASSERT ends the test here if the size is wrong, before the entries are accessed.
    ASSERT_EQ(b.imagenes->size(), 2u);
    EXPECT_EQ(b.imagenes->at(0).claveImagen, "i1");
    EXPECT_EQ(b.imagenes->at(1).id, 2);
    EXPECT_EQ(b.articuloVariantes->at(0).existencias, 2.0);
    EXPECT_EQ(b.existenciaPublicaciones->at(0).existencia, 5.0);
    EXPECT_EQ(b.preciosPublicacion->at(0).precio, 10.0);
    EXPECT_EQ(b.clavesArticulo->at(0).clave, "7501");
    EXPECT_EQ(b.impuestosArticulos->at(0).porcentaje, 16.0);
    // A category's id accepts the text "4", while an article's own id refuses text.
    EXPECT_EQ(b.categorias->at(0).id, 4);
    EXPECT_EQ(b.etiquetas->at(0).padre, "P");
}

TEST(ArticuloReader, Dates) {
    // Numbers are seconds or milliseconds depending on their size. 86400 is read as seconds and
    // gives the second of January 1970; 86400000 is still seconds, which makes 1000 days and
    // 1972-09-27; 1000000000001 is read as milliseconds and gives 2001. Digits in a text follow
    // the same path. A fraction, a truth value or a text that is no date gives none without
    // failing the read.
    struct Case {
        const char *json;
        std::optional<QDateTime> expected;
        const char *written;
    } cases[] = {
        {R"({"fecha_Registro":86400})", utc(86400000), "1970-01-02T00:00:00.000Z"},
        {R"({"fecha_Registro":86400000})", utc(86400000000), "1972-09-27T00:00:00.000Z"},
        {R"({"fecha_Registro":1000000000001})", utc(1000000000001), "2001-09-09T01:46:40.001Z"},
        {R"({"fecha_Registro":"86400"})", utc(86400000), "1970-01-02T00:00:00.000Z"},
        {R"({"FECHA_REGISTRO":86400})", utc(86400000), "1970-01-02T00:00:00.000Z"},
        {R"({"fecha_Registro":null,"FECHA_REGISTRO":86400})", utc(86400000), "1970-01-02T00:00:00.000Z"},
        {R"({"fecha_Registro":"2025-03-04T05:06:07.250Z"})", QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 250), Qt::UTC),
         "2025-03-04T05:06:07.250Z"},
        {R"({"fecha_Registro":"\"2025-03-04T05:06:07Z\""})", QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC),
         "2025-03-04T05:06:07.000Z"},
        {R"({"fecha_Registro":"2025-03-04T05:06:07"})", QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime),
         "2025-03-04T05:06:07.000"},
        {R"({"fecha_Registro":"no es fecha"})", std::nullopt, nullptr},
        {R"({"fecha_Registro":86400.5})", std::nullopt, nullptr},
        {R"({"fecha_Registro":true})", std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // A date text wrapped in its own quote marks is accepted here, though a branch's
        // registration date in that form gives none.
        const Articulo a = Articulo::fromJson(json(c.json));
        // Guards the dereferences below. A mismatch ends the whole test, so later rows are not
        // tried.
        ASSERT_EQ(a.fechaRegistro.has_value(), c.expected.has_value());
        const Json written = a.toJson();
        if (!c.expected) {
            // Without a date the key is left out altogether; it is not written as null.
            EXPECT_FALSE(written.contains("Fecha_Registro"));
            continue;
        }
        // Equality of QDateTime looks at the instant, so the spec needs a check of its own: a
        // local time read as UTC would pass unnoticed on a machine whose zone is UTC.
        EXPECT_EQ(a.fechaRegistro->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
        EXPECT_EQ(a.fechaRegistro->timeSpec(), c.expected->timeSpec());
        // Three digits of milliseconds are written even if they are zero, and the spec decides
        // whether a Z follows.
        EXPECT_EQ(written.at("Fecha_Registro"), c.written);
    }
    const Articulo b = Articulo::fromJson(json(R"({"FECHA_ACTUALIZACION":"2025-01-02"})"));
    // A date without a time becomes midnight in local time. The key is the upper-case twin, which
    // this date has as well.
    EXPECT_EQ(b.fechaActualizacion, QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::LocalTime));
    // An epoch beyond the range of dates fails the read with the key named.
    EXPECT_EQ(readError([] {
                  // The value is below the signed 64-bit limit of about 9.22e18, so it is a valid
                  // whole number and fails only as a date. That is stricter than the rows above,
                  // where an unusable value just gives none.
                  Articulo::fromJson(json(R"({"fecha_Registro":9000000000000000000})"));
              }).rfind("En 'fecha_Registro': Fecha fuera de rango", 0),
              0u);
}

TEST(ArticuloReader, FirebirdRowFillsOnlyTheTwinnedMembers) {
    // A row with upper-case keys throughout. Only members with an upper-case twin are filled; the
    // other keys are ignored without an error, so a missing twin does not announce itself.
    const Articulo a = Articulo::fromJson(json(R"({"ID":5,"CLAVE":"K1","NOMBRE":"Vaso","SKU":"V-1",
        "EMPRESA_API_ID":1,"SUCURSAL_API_ID":2,"SYNC_PARCIAL":"S","ACTUALIZADO":"S","ELIMINADO":"S",
        "ES_PAQUETE":"S","CLAVE_CATEGORIA":"C","EXISTENCIAS":4,"FECHA_REGISTRO":"2025-01-02T03:04:05Z"})"));
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.clave, "K1");
    EXPECT_EQ(a.nombre, "Vaso");
    EXPECT_EQ(a.sku, "V-1");
    EXPECT_EQ(a.empresaApiId, 1);
    EXPECT_EQ(a.sucursalApiId, 2);
    EXPECT_TRUE(a.fechaRegistro.has_value());
    // From here on, apart from the order of the keys, the row held "S", "C" or 4 and the record
    // still has its defaults. Giving one of these members a twin would change what such a row
    // yields and break this test.
    EXPECT_EQ(a.syncParcial, "N");
    EXPECT_FALSE(a.actualizado.has_value());
    EXPECT_FALSE(a.eliminado);
    EXPECT_EQ(a.esPaquete, "N");
    EXPECT_FALSE(a.claveCategoria.has_value());
    EXPECT_EQ(a.existencias, 0.0);
}

TEST(ArticuloReader, EntryRecordsWithTwinsAndFallbacks) {
    // A stock entry knows more upper-case keys than the article does. The key with a leading
    // underscore is a separate member, the origin warehouse, and must not overwrite the plain one.
    const ExistenciaPublicacion e = ExistenciaPublicacion::fromJson(
        json(R"({"ID":9,"CLAVE_ALMACEN":"A","EXISTENCIA":null,"_CLAVE_ALMACEN":"O","CLAVE_ARTICULO":"K",)"
             R"("EMPRESA_API_ID":1,"SUCURSAL_API_ID":2})"));
    EXPECT_EQ(e.id, 9);
    EXPECT_EQ(e.claveAlmacen, "A");
    EXPECT_EQ(e.claveAlmacenOrigen, "O");
    EXPECT_EQ(e.claveArticulo, "K");
    EXPECT_EQ(e.empresaApiId, 1);
    EXPECT_EQ(e.sucursalApiId, 2);
    EXPECT_EQ(e.existencia, 0.0);
    // The previous stock is absent from the input and falls back to 0.0, just as the null stock
    // does.
    EXPECT_EQ(e.existAnterior, 0.0);
    // "Id" comes first for a stock entry.
    EXPECT_EQ(ExistenciaPublicacion::fromJson(json(R"({"Id":1,"id":2,"ID":3})")).id, 1);
    EXPECT_EQ(ExistenciaPublicacion::fromJson(json(R"({"exist_Anterior":"4.5"})")).existAnterior, 4.5);

    const PrecioPublicacion p = PrecioPublicacion::fromJson(
        json(R"({"ID":3,"CLAVE_LISTA_PRECIO":"L","PRECIO":"9.5","PRECIO_ANTERIOR":8,"FECHA_ACTUALIZACION":86400})"));
    EXPECT_EQ(p.id, 3);
    EXPECT_EQ(p.claveListaPrecio, "L");
    // The price is read from a text and the previous price from a whole number; both end as reals.
    // The date follows the same rule for seconds as the article's dates.
    EXPECT_EQ(p.precio, 9.5);
    EXPECT_EQ(p.precioAnterior, 8.0);
    EXPECT_EQ(p.fechaActualizacion, utc(86400000));
    // A null price stays none, whereas a null stock becomes 0.0, so a missing price can be told
    // from a free article.
    EXPECT_FALSE(PrecioPublicacion::fromJson(json(R"({"precio":null})")).precio.has_value());

    const ArticuloVariante v = ArticuloVariante::fromJson(json("{}"));
    EXPECT_EQ(v.nombre, "");
    // A variant read without "estatus" gets "A", while an article read without it has none.
    EXPECT_EQ(v.estatus, "A");
    EXPECT_EQ(v.claveProdServ, "");
    EXPECT_FALSE(v.existencias.has_value());
    EXPECT_FALSE(v.precio.has_value());
    // A variant's "articulop_Id" is a whole number, the article's a text.
    EXPECT_EQ(ArticuloVariante::fromJson(json(R"({"articulop_Id":4})")).articulopId, 4);
    EXPECT_NE(readError([] { ArticuloVariante::fromJson(json(R"({"articulop_Id":"4"})")); }), "");
    EXPECT_NE(readError([] { Articulo::fromJson(json(R"({"articulop_Id":4})")); }), "");

    // The tax assignment's percentage is a strict number: whole or real, never text.
    EXPECT_EQ(ImpuestoArticulo::fromJson(json(R"({"porcentaje":16})")).porcentaje, 16.0);
    // The prices above accept "9.5" as text; this percentage does not, so the lenient reader for
    // reals cannot be used here.
    EXPECT_EQ(readError([] { ImpuestoArticulo::fromJson(json(R"({"porcentaje":"16"})")); }),
              "Valor inválido en 'porcentaje': se esperaba número, llegó texto");
}

TEST(ArticuloCopy, ReplacesOnlyGivenMembersAndClearsTransientValues) {
    Articulo a = Articulo::fromJson(json(R"({"id":1,"clave":"K","categorias":[{"nombre":"c"}],"existencias":3})"));
    // These values are set by hand because the text above gives none of them. They fall into two
    // groups, one that a copy keeps and one that it drops.
    a.precioAnterior = 4.0;
    a.cantidadPaquete = 2.0;
    a.precioActual = 5.0;
    a.existenciasActual = 6.0;
    a.esNuevo = true;
    a.clavesEtiqueta = QStringList{"t"};

    // The argument holds only the members to be replaced; whatever is not named is taken from the
    // source, apart from the transient values.
    const Articulo b = a.copyWith({.imagenes = std::vector<Imagen>{{.urlImagen = "u"}}});
    ASSERT_EQ(b.imagenes->size(), 1u);
    EXPECT_EQ(b.imagenes->at(0).urlImagen, "u");
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(b.clave, "K");
    EXPECT_EQ(b.existencias, 3.0);
    EXPECT_EQ(b.precioAnterior, 4.0);
    EXPECT_TRUE(b.esNuevo);
    EXPECT_EQ(b.clavesEtiqueta, QStringList{"t"});
    ASSERT_EQ(b.categorias->size(), 1u);
    // These three are dropped by every copy, even if the caller does not mention them. The
    // previous price, the new flag and the label keys survive, so code that needs a dropped value
    // must set it again after copying.
    EXPECT_FALSE(b.cantidadPaquete.has_value());
    EXPECT_FALSE(b.precioActual.has_value());
    EXPECT_FALSE(b.existenciasActual.has_value());

    // nullopt and {} mean "not given", so the old categories remain. A copy can therefore not turn
    // a list back into none.
    const Articulo c = a.copyWith({.categorias = std::nullopt, .existenciasAnterior = {}, .precioAnterior = 7.0});
    EXPECT_EQ(c.categorias->size(), 1u);
    EXPECT_EQ(c.precioAnterior, 7.0);
    // An empty vector, on the other hand, counts as given and replaces the single category with an
    // empty list.
    const Articulo d = a.copyWith({.categorias = std::vector<Categoria>{},
                                   .etiquetas = std::vector<Etiqueta>{{.nombre = "e"}},
                                   .existenciasAnterior = 8.0});
    EXPECT_TRUE(d.categorias->empty());
    EXPECT_EQ(d.etiquetas->size(), 1u);
    EXPECT_EQ(d.existenciasAnterior, 8.0);
}

TEST(ArticuloFunctions, TextAndListForms) {
    // Takes raw text, while the list functions below take parsed JSON. The accented letters check
    // that the text passes through the parser as UTF-8.
    const Articulo a = articuloFromJson(R"({"clave":"K","nombre":"Ñandú"})");
    EXPECT_EQ(a.nombre, QStringLiteral("Ñandú"));
    // The key spelling is settled for each entry on its own, so one list may mix "CLAVE" and
    // "clave".
    const auto list = articulosListFromJson(json(R"([{"CLAVE":"A"},{"clave":"B"}])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].clave, "B");
    // One entry with one telling member is enough here: it shows that each function builds its own
    // record type, whose members are covered by the tests above.
    EXPECT_EQ(existenciasPubListFromJson(json(R"([{"existencia":1}])")).at(0).existencia, 1.0);
    EXPECT_EQ(preciosPubListFromJson(json(R"([{"precio":1}])")).at(0).precio, 1.0);
    EXPECT_EQ(ListImagenFromJson(json(R"([{"urlImagen":"u"}])")).at(0).urlImagen, "u");
    EXPECT_EQ(variantesListFromJson(json(R"([{"sku":"s"}])")).at(0).sku, "s");
    EXPECT_EQ(clavesPubListFromJson(json(R"([{"clave":"c"}])")).at(0).clave, "c");
    EXPECT_EQ(impuestoArticuloListFromJson(json(R"([{"clave":"c"}])")).at(0).clave, "c");
    EXPECT_TRUE(articulosListFromJson(json("[]")).empty());
}
