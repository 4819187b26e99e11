/*
 * Checks that the readers and writers of the catalogue records turn JSON into records and back
 * exactly. Text goes through json() or a text reader such as categoriaFromJson into a record, and
 * the record goes out again through toJson() and wire(). Writer results are compared as whole
 * strings, so member order, dropped or kept nulls and the form of numbers (16.0, not 16) all
 * count. Values that a reader refuses are caught with readError and compared by their full Spanish
 * message.
 */
#include "records/articulo_simple.h"
#include "records/categoria.h"
#include "records/componente_articulo.h"
#include "records/etiqueta.h"
#include "records/tipo_impuesto.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;
using corvane::test::wire;

// --- Categoria ---------------------------------------------------------------------------

TEST(CategoriaWriter, CategoryAsTheErpConverterBuildsIt) {
    // Only three members are set; the rest of the output comes from the record's own defaults,
    // such as estatus "A" and tienda "undefined". Most unset members are left out, id among them,
    // but clave_Sat is written as null, so a missing key and a null one are not interchangeable
    // here.
    const Categoria c{.sucursalId = 5, .claveCategoria = "0b7c-11ef", .nombre = "Bebidas"};
    EXPECT_EQ(wire(c.toJson()), R"({"sucursal_Id":5,"categoria_Padre_Id":0,"clave_Categoria":"0b7c-11ef",)"
                                R"("clave_Categoria_Padre":"","nombre":"Bebidas","estatus":"A","tipo_Categoria":"P",)"
                                R"("tienda":"undefined","clave_Sat":null,"publicado":true})");
    // The text writer must give the same bytes as toJson() followed by wire(), so a change to one
    // path has to reach the other.
    EXPECT_EQ(categoriaToJson(c).toStdString(), wire(c.toJson()));
}

// The input lists the written members in exactly the reverse of the expected order, which proves
// that the order comes from the writer and not from the text that was read.
TEST(CategoriaWriter, FullCategoryKeepsOrderAndNeverWritesLocalIds) {
    // Several values arrive in another kind than the member's own and are converted: "2" becomes
    // 2, 4.0 becomes 4, publicado 0 becomes false and "true" becomes true. The number 86400 in
    // fecha_Creacion counts seconds, one whole day after the epoch, hence 1970-01-02.
    const Categoria c = categoriaFromJson(
        R"({"sub_Categoria":["a"],"currency":["MXN"],"compatibilidad_Requerido":"true","compatible_Domain":"cd",)"
        R"("catalog_Domain":"kd","padre":"p","publicado":0,"fecha_Baja":"2025-03-04T05:06:07",)"
        R"("fecha_Creacion":86400,"clave_Sat":"5010","tienda":"t","tipo_Categoria":"S","estatus":"B",)"
        R"("nombre":"n","clave_Categoria_Padre":"cp","clave_Categoria":"c","categoria_Padre_Id":"2",)"
        R"("sucursal_Id":4.0,"id":1,"empresa_api_id":8,"sucursal_api_id":9})");
    // The two local ids have to be checked on the record itself, since the text below must not
    // contain them.
    EXPECT_EQ(c.empresaApiId, 8);
    EXPECT_EQ(c.sucursalApiId, 9);
    // A time read without a zone, as in fecha_Baja, goes out without one and gains only its
    // milliseconds, while the epoch number goes out as UTC with a Z.
    EXPECT_EQ(wire(c.toJson()),
              R"({"id":1,"sucursal_Id":4,"categoria_Padre_Id":2,"clave_Categoria":"c","clave_Categoria_Padre":"cp",)"
              R"("nombre":"n","estatus":"B","tipo_Categoria":"S","tienda":"t","clave_Sat":"5010",)"
              R"("fecha_Creacion":"1970-01-02T00:00:00.000Z","fecha_Baja":"2025-03-04T05:06:07.000",)"
              R"("publicado":false,"padre":"p","catalog_Domain":"kd","compatible_Domain":"cd",)"
              R"("compatibilidad_Requerido":true,"currency":["MXN"],"sub_Categoria":["a"]})");
}

TEST(CategoriaReader, FallbacksListsAndKinds) {
    // Without "publicado" the reader gives false, and false is written (not the writer's true).
    const Categoria empty = Categoria::fromJson(json("{}"));
    // A record read from an empty object differs from one made in code: both flags become false
    // and both lists become empty instead of absent, so all four are written.
    EXPECT_EQ(empty.publicado, false);
    EXPECT_EQ(empty.compatibilidadRequerido, false);
    EXPECT_EQ(empty.currency, QStringList());
    // The members without a fallback, such as id, nombre and clave_Categoria, stay out of the
    // text.
    EXPECT_EQ(wire(empty.toJson()),
              R"({"categoria_Padre_Id":0,"clave_Categoria_Padre":"","estatus":"A","tipo_Categoria":"P",)"
              R"("tienda":"undefined","clave_Sat":null,"publicado":false,"compatibilidad_Requerido":false,)"
              R"("currency":[],"sub_Categoria":[]})");

    // The company id has two spellings. The one with underscores is tried first and a null there
    // passes on to the other, so null and 3 give 3, while 1 and 3 give 1.
    EXPECT_EQ(Categoria::fromJson(json(R"({"empresaApiId":3})")).empresaApiId, 3);
    EXPECT_EQ(Categoria::fromJson(json(R"({"empresa_api_id":null,"empresaApiId":3})")).empresaApiId, 3);
    EXPECT_EQ(Categoria::fromJson(json(R"({"empresa_api_id":1,"empresaApiId":3})")).empresaApiId, 1);
    EXPECT_EQ(Categoria::fromJson(json(R"({"sucursalApiId":"6"})")).sucursalApiId, 6);
    // List elements that are not text are turned into text, so the number 1 becomes "1" and no
    // error is raised.
    EXPECT_EQ(Categoria::fromJson(json(R"({"currency":[1,"x"]})")).currency, (QStringList{"1", "x"}));
    // An id given as text is parsed; text that is no number leaves the id without a value instead
    // of failing the whole record.
    EXPECT_EQ(Categoria::fromJson(json(R"({"id":"12"})")).id, 12);
    EXPECT_FALSE(Categoria::fromJson(json(R"({"id":"doce"})")).id.has_value());

    // The leniency shown above for numbers and flags does not extend to lists and texts: another
    // kind there is an error that names the key, the expected kind and the kind found.
    struct Case {
        const char *json;
        const char *error;
    } failures[] = {
        {R"({"currency":"MXN"})", "Valor inválido en 'currency': se esperaba lista, llegó texto"},
        {R"({"sub_Categoria":{}})", "Valor inválido en 'sub_Categoria': se esperaba lista, llegó objeto"},
        {R"({"nombre":1})", "Valor inválido en 'nombre': se esperaba texto, llegó número entero"},
        {R"({"clave_Sat":false})", "Valor inválido en 'clave_Sat': se esperaba texto, llegó booleano"},
    };
    // The input is streamed into the assertion so that a failure shows which of the cases broke.
    for (const Case &c : failures)
        EXPECT_EQ(readError([&] { Categoria::fromJson(json(c.json)); }), c.error) << c.json;
}

// --- Etiqueta ----------------------------------------------------------------------------

TEST(Etiqueta, ReaderAndWriter) {
    // The company id comes under two spellings with different values, 3 and 2, and empresa_Api_Id
    // wins although it stands later in the text.
    const Etiqueta e = etiquetaFromJson(R"({"padre":"Papelería","sucursal_api_id":4,"empresa_api_id":3,)"
                                        R"("empresa_Api_Id":2,"descripcion":"d","slug":"s","nombre":"n",)"
                                        R"("clave_Etiqueta":"E1","sucursal_Id":"7","id":1})");
    EXPECT_EQ(e.empresaApiId, 2);
    EXPECT_EQ(e.sucursalApiId, 4);
    EXPECT_EQ(e.padre, "Papelería");
    // Unlike Categoria, this writer does put out the company and branch ids, under the
    // all-lower-case keys. The member padre is read but not written.
    EXPECT_EQ(etiquetaToJson(e).toStdString(),
              R"({"id":1,"sucursal_Id":7,"clave_Etiqueta":"E1","nombre":"n","slug":"s","descripcion":"d",)"
              R"("empresa_api_id":2,"sucursal_api_id":4})");
    // With padre as the only member set, the output is an empty object, which confirms that the
    // writer skips it.
    EXPECT_EQ(wire(Etiqueta{.padre = "p"}.toJson()), "{}");
    EXPECT_EQ(Etiqueta::fromJson(json(R"({"id":"12"})")).id, 12);
    // Text that merely ends in digits is not parsed in part: "x12" gives no id.
    EXPECT_FALSE(Etiqueta::fromJson(json(R"({"id":"x12"})")).id.has_value());
    EXPECT_EQ(readError([] { Etiqueta::fromJson(json(R"({"slug":["s"]})")); }),
              "Valor inválido en 'slug': se esperaba texto, llegó lista");
    // The list readers keep the order of the array, so the second element is found at index 1.
    EXPECT_EQ(listEtiquetasFromJson(json(R"([{"nombre":"a"},{"nombre":"b"}])")).at(1).nombre, "b");
    EXPECT_EQ(listCategoriasFromJson(json(R"([{"nombre":"a"}])")).at(0).nombre, "a");
}

// --- TipoImpuesto ------------------------------------------------------------------------

TEST(TipoImpuesto, LenientMembers) {
    // One call covers both ends: the first element gives its numbers as text and the second holds
    // nothing but an unrecognised flag.
    const auto tipos = tiposImpuestoFromJson(
        R"([{"id":"3","descripcion":"IVA","clave":"002","porcentaje":"16","nombre":"IVA 16","tipo_Factor":"Tasa",)"
        R"("fecha_Registro":"2024-05-06T07:08:09Z","desglose":"si"},{"desglose":"S"}])");
    ASSERT_EQ(tipos.size(), 2u);
    EXPECT_EQ(tipos[0].id, 3);
    EXPECT_EQ(tipos[0].porcentaje, 16.0);
    // The word "si" counts as true, but "S" does not and gives false, not an absent value.
    EXPECT_EQ(tipos[0].desglose, true);
    EXPECT_EQ(tipos[1].desglose, false);
    EXPECT_EQ(wire(tipos[0].toJson()),
              R"({"id":3,"descripcion":"IVA","clave":"002","porcentaje":16.0,"nombre":"IVA 16",)"
              R"("tipo_Factor":"Tasa","fecha_Registro":"2024-05-06T07:08:09.000Z","desglose":true})");
    // The false that the reader chose is written, whereas the record made in code on the next
    // assertion has no flag at all and writes nothing.
    EXPECT_EQ(wire(tipos[1].toJson()), R"({"desglose":false})");
    EXPECT_EQ(wire(TipoImpuesto{}.toJson()), "{}");
}

// --- ComponenteArticulo ------------------------------------------------------------------

TEST(ComponenteArticulo, ListTextForms) {
    // An empty array is a valid answer and must survive both directions as a list without
    // elements.
    EXPECT_TRUE(componentesArticuloFromJson("[]").empty());
    EXPECT_EQ(componentesArticuloToJson({}).toStdString(), "[]");
    // The members come in reverse order, with the id and the stock as text and the price as a
    // whole number. They must come out in the writer's order, with price and stock as reals: 10
    // becomes 10.0 and "2" becomes 2.0.
    const auto list = componentesArticuloFromJson(
        R"([{"variante":"N","existencias":"2","precio":10,"nombre":"Tornillo","sku":"T","clave":"K","id":"5"}])");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 5);
    EXPECT_EQ(list[0].existencias, 2.0);
    EXPECT_EQ(componentesArticuloToJson(list).toStdString(),
              R"([{"id":5,"clave":"K","sku":"T","nombre":"Tornillo","precio":10.0,"existencias":2.0,"variante":"N"}])");
    // A record filled in part writes just the members that hold a value, and a whole number
    // assigned in code still goes out as 1.0.
    EXPECT_EQ(wire(ComponenteArticulo{.clave = "K", .existencias = 1}.toJson()), R"({"clave":"K","existencias":1.0})");
}

// --- ArticuloSimple ----------------------------------------------------------------------

TEST(ArticuloSimple, Writer) {
    // An untouched record still writes its empty key and both difference flags; the other members
    // are absent. The keys of this record begin with capitals, unlike those of the other records
    // here.
    EXPECT_EQ(articuloSimpleToJson(ArticuloSimple{}).toStdString(),
              R"({"Clave":"","Diferencia_Existencia":false,"Diferencia_Precio":false})");
    // Every member of the nested stock and price entries is filled on purpose, so that the
    // shortened form expected below cannot be the result of missing values.
    const ArticuloSimple full{
        .empresaId = 1,
        .sucursalId = 2,
        .clave = "K",
        .sku = "S",
        .nombre = "N",
        .existencias = 7,
        .precio = 10,
        .costoUnidad = 3.25,
        .diferenciaExistencia = true,
        .diferenciaPrecio = true,
        .existenciaPublicaciones = std::vector<ExistenciaPublicacion>{{.id = 1,
                                                                       .claveAlmacenOrigen = "O",
                                                                       .claveAlmacen = "A",
                                                                       .claveArticulo = "K",
                                                                       .existencia = 7,
                                                                       .existAnterior = 5}},
        .preciosPublicacion =
            std::vector<PrecioPublicacion>{
                {.id = 2, .claveListaPrecio = "L", .claveArticulo = "K", .precio = 10, .precioAnterior = 9}},
    };
    // The nested entries shrink to the article key plus the stock or the price. Their ids,
    // warehouse and list keys and previous values (5 and 9) must not appear. The keys inside them
    // begin with a small letter, while the outer ones begin with a capital.
    EXPECT_EQ(wire(full.toJson()),
              R"({"Empresa_Id":1,"Sucursal_Id":2,"Clave":"K","Sku":"S","Nombre":"N","Existencias":7.0,)"
              R"("Precio":10.0,"Costo_Unidad":3.25,"Diferencia_Existencia":true,"Diferencia_Precio":true,)"
              R"("ExistenciaPublicaciones":[{"clave_Articulo":"K","existencia":7.0}],)"
              R"("PreciosPublicacion":[{"clave_Articulo":"K","precio":10.0}]})");
    // An absent key is dropped, where the default empty one is written as "". In the same way an
    // empty stock list is written as [], while an absent list, here the prices, is left out.
    EXPECT_EQ(
        wire(ArticuloSimple{.clave = std::nullopt, .existenciaPublicaciones = std::vector<ExistenciaPublicacion>{}}
                 .toJson()),
        R"({"Diferencia_Existencia":false,"Diferencia_Precio":false,"ExistenciaPublicaciones":[]})");
}
