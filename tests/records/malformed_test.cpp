// Malformed answers: every reader reports a JsonReadError with a Spanish message, never
// crashes and never hands back a record.
#include "records/articulo.h"
#include "records/categoria.h"
#include "records/componente_articulo.h"
#include "records/etiqueta.h"
#include "records/impuesto_articulo.h"
#include "records/tipo_impuesto.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;

namespace {

// Pairs a reader with its name, so that one set of checks can run over many functions and a
// failure still says which one it was. The record returned is discarded; only the error matters.
struct TextReader {
    const char *name;
    std::function<void(const QString &)> read;
};

// Readers that expect a single object at the top level. They are kept apart from the array readers
// because the two groups refuse different shapes with different messages.
const TextReader objectReaders[] = {
    {"articuloFromJson", [](const QString &t) { articuloFromJson(t); }},
    {"categoriaFromJson", [](const QString &t) { categoriaFromJson(t); }},
    {"etiquetaFromJson", [](const QString &t) { etiquetaFromJson(t); }},
    {"impuestoArticuloFromJson", [](const QString &t) { impuestoArticuloFromJson(t); }},
};

const TextReader arrayReaders[] = {
    {"tiposImpuestoFromJson", [](const QString &t) { tiposImpuestoFromJson(t); }},
    {"componentesArticuloFromJson", [](const QString &t) { componentesArticuloFromJson(t); }},
};

// Like TextReader, but for functions that take JSON already parsed; malformed text cannot reach
// them, so just the shape is tested.
struct ListReader {
    const char *name;
    std::function<void(const Json &)> read;
};

// A new list reader added here gets all the shape checks below. It must accept empty objects as
// elements, because the last of those checks expects no error for them.
const ListReader listReaders[] = {
    {"articulosListFromJson", [](const Json &j) { articulosListFromJson(j); }},
    {"existenciasPubListFromJson", [](const Json &j) { existenciasPubListFromJson(j); }},
    {"preciosPubListFromJson", [](const Json &j) { preciosPubListFromJson(j); }},
    {"ListImagenFromJson", [](const Json &j) { ListImagenFromJson(j); }},
    {"variantesListFromJson", [](const Json &j) { variantesListFromJson(j); }},
    {"clavesPubListFromJson", [](const Json &j) { clavesPubListFromJson(j); }},
    {"impuestoArticuloListFromJson", [](const Json &j) { impuestoArticuloListFromJson(j); }},
    {"listCategoriasFromJson", [](const Json &j) { listCategoriasFromJson(j); }},
    {"listEtiquetasFromJson", [](const Json &j) { listEtiquetasFromJson(j); }},
};

// Looks for the prefix at position 0 only, so a match further along in the text does not count.
bool startsWith(const std::string &text, const std::string &prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

TEST(MalformedAnswers, TextReadersRefuseTruncatedAndMisshapenText) {
    for (const TextReader &r : objectReaders) {
        SCOPED_TRACE(r.name);
        // The text breaks off where a value should follow, as it does when an answer is cut short.
        EXPECT_TRUE(startsWith(readError([&] { r.read(R"({"clave":"K","nombre":)"); }), "JSON mal formado: "));
        // Empty text is an error of syntax and is not treated as null or as an empty object.
        EXPECT_TRUE(startsWith(readError([&] { r.read(""); }), "JSON mal formado: "));
        // These two bytes are not valid UTF-8, which is how QString decodes char text, and
        // whatever they turn into is not JSON.
        EXPECT_TRUE(startsWith(readError([&] { r.read("\xff\xfe"); }), "JSON mal formado: "));
        EXPECT_EQ(readError([&] { r.read("[{}]"); }), "Se esperaba un objeto JSON, llegó lista");
        EXPECT_EQ(readError([&] { r.read("null"); }), "Se esperaba un objeto JSON, llegó nulo");
        // A JSON string whose content looks like an object is still a string; the readers do not
        // decode it a second time.
        EXPECT_EQ(readError([&] { r.read("\"{}\""); }), "Se esperaba un objeto JSON, llegó texto");
        // An empty object must be accepted by each of these readers, which means that none of them
        // has a mandatory member. An empty string from readError stands for no error.
        EXPECT_EQ(readError([&] { r.read("{}"); }), "");
    }
    for (const TextReader &r : arrayReaders) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(startsWith(readError([&] { r.read(R"([{"id":1},)"); }), "JSON mal formado: "));
        EXPECT_EQ(readError([&] { r.read("{}"); }), "Se esperaba una lista JSON, llegó objeto");
        // The first element is fine and the second is not, so the index must be 1 and no shortened
        // list may come back.
        EXPECT_EQ(readError([&] { r.read(R"([{},"x"])"); }), "Valor inválido en [1]: se esperaba objeto, llegó texto");
        // This works for both array readers because each has a text member called nombre. A reader
        // whose record lacks it would need another input.
        EXPECT_EQ(readError([&] { r.read(R"([{"nombre":false}])"); }),
                  "En [0]: Valor inválido en 'nombre': se esperaba texto, llegó booleano");
        EXPECT_EQ(readError([&] { r.read("[]"); }), "");
    }
}

TEST(MalformedAnswers, ListReadersRefuseNonArraysAndNonObjects) {
    for (const ListReader &r : listReaders) {
        SCOPED_TRACE(r.name);
        // An object at the top level is refused even though it could be read as a single record;
        // it is not wrapped into a list.
        EXPECT_EQ(readError([&] { r.read(json(R"({"a":1})")); }), "Se esperaba una lista JSON, llegó objeto");
        EXPECT_EQ(readError([&] { r.read(json("null")); }), "Se esperaba una lista JSON, llegó nulo");
        // A null element is refused like any other kind instead of being skipped, and the two good
        // elements before it make its index 2.
        EXPECT_EQ(readError([&] { r.read(json(R"([{},{},null])")); }),
                  "Valor inválido en [2]: se esperaba objeto, llegó nulo");
        EXPECT_EQ(readError([&] { r.read(json(R"([[]])")); }),
                  "Valor inválido en [0]: se esperaba objeto, llegó lista");
        // Elements without members pass, so the refusals above come from the shape alone.
        EXPECT_EQ(readError([&] { r.read(json(R"([{},{}])")); }), "");
    }
}

TEST(MalformedAnswers, RecordReadersRefuseNonObjects) {
    // Covers the kinds other than object: number, text, list, null and boolean. The null matters
    // because inside a record it merely counts as absent, whereas a record itself may not be null.
    const Json notObjects[] = {json("1"), json("\"x\""), json("[]"), json("null"), json("true")};
    for (const Json &j : notObjects) {
        SCOPED_TRACE(dumpJson(j));
        // Each lambda captures the current value by reference and runs within the same round of
        // the loop. Just the start of the message is compared, as its end names the kind, which
        // changes from round to round.
        for (auto read : std::initializer_list<std::function<void()>>{
                 [&] { Articulo::fromJson(j); }, [&] { ExistenciaPublicacion::fromJson(j); },
                 [&] { PrecioPublicacion::fromJson(j); }, [&] { Imagen::fromJson(j); },
                 [&] { ArticuloVariante::fromJson(j); }, [&] { ClavePublicacion::fromJson(j); },
                 [&] { ImpuestoArticulo::fromJson(j); }, [&] { Categoria::fromJson(j); },
                 [&] { Etiqueta::fromJson(j); }, [&] { TipoImpuesto::fromJson(j); },
                 [&] { ComponenteArticulo::fromJson(j); }})
            EXPECT_TRUE(startsWith(readError(read), "Se esperaba un objeto JSON, llegó "));
    }
}

TEST(MalformedAnswers, DeepErrorsNameTheirPath) {
    // Each level adds its own part in front while the error travels outwards, so the message reads
    // from the outer list down to the member: element 1, entry 0 of its stock list, then the key.
    EXPECT_EQ(
        readError([] { articulosListFromJson(json(R"([{},{"existenciaPublicaciones":[{"clave_Almacen":7}]}])")); }),
        "En [1]: En 'existenciaPublicaciones'[0]: Valor inválido en 'clave_Almacen': se esperaba texto, "
        "llegó número entero");
    // The same size of number behaves differently by kind. Written as the real -9e18 it raises no
    // error, but written as a whole number, in the next check, it is refused as a date out of
    // range.
    EXPECT_EQ(readError([] { articuloFromJson(R"({"preciosPublicacion":[{"fecha_Actualizacion":-9e18}]})"); }), "");
    // The message repeats the spelling that was found in the input, here the one in capitals.
    EXPECT_TRUE(startsWith(
        readError([] { articuloFromJson(R"({"preciosPublicacion":[{"FECHA_ACTUALIZACION":-9000000000000000000}]})"); }),
        "En 'preciosPublicacion'[0]: En 'FECHA_ACTUALIZACION': Fecha fuera de rango"));
    // The stock entry keeps no update time but still refuses one out of range.
    EXPECT_EQ(readError([] { existenciasPubListFromJson(json(R"([{"fecha_Actualizacion":1e30}])")); }), "");
    // The real 1e30 passed just above, so again it is the whole number that is refused.
    EXPECT_TRUE(startsWith(
        readError([] { existenciasPubListFromJson(json(R"([{"fecha_Actualizacion":9000000000000000000}])")); }),
        "En [0]: En 'fecha_Actualizacion': Fecha fuera de rango"));
    // Whole numbers beyond 64 bits are refused, not wrapped.
    EXPECT_EQ(readError([] { articuloFromJson(R"({"id":18446744073709551615})"); }),
              "Valor inválido en 'id': número entero fuera de rango");
}
