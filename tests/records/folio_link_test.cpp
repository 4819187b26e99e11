// The folio link: reader fallbacks, lenient flag and date, and the writer that keeps nulls.
#include "records/documento_folios_origen.h"

#include "core/json/date_time_text.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;
using corvane::test::wire;

// Column names in capitals are accepted as a second spelling of each key, so a database row and a
// JSON document with the same content must give equal records.
TEST(FolioLink, FirebirdRowReadsLikeLowerCaseKeysAndLowerCaseWins) {
    const DocumentoFoliosOrigen row = DocumentoFoliosOrigen::fromJson(
        json(R"({"CORVANE_ID":1,"CORVANE_FOLIO":"F1","ERP_ID":"E1","ERP_FOLIO":"A-1","DOCUMENTO":"VENTA",
                 "CANCELADO":1,"ARTICULO_ID":4,"EMPRESA_API_ID":5,"SUCURSAL_API_ID":6,
                 "FECHA_REGISTRO":"2024-01-02T03:04:05.000Z"})"));
    const DocumentoFoliosOrigen lower = DocumentoFoliosOrigen::fromJson(
        json(R"({"corvane_Id":1,"corvane_Folio":"F1","erp_Id":"E1","erp_Folio":"A-1","documento":"VENTA",
                 "cancelado":true,"articulo_Id":4,"empresa_Api_Id":5,"sucursal_Api_Id":6,
                 "fecha_Registro":"2024-01-02T03:04:05.000Z"})"));
    // Comparing the written text covers all members but the company and branch ids, which the
    // writer omits; those two are therefore checked directly.
    EXPECT_EQ(wire(row.toJson()), wire(lower.toJson()));
    EXPECT_EQ(row.empresaApiId, 5);
    EXPECT_EQ(row.sucursalApiId, 6);

    // The lower-case key wins when both hold a value, whichever comes first. A null does not count
    // as a value, so erp_Id falls through to ERP_ID and gives "E".
    const DocumentoFoliosOrigen both = DocumentoFoliosOrigen::fromJson(
        json(R"({"corvane_Id":1,"CORVANE_ID":2,"erp_Folio":"low","ERP_FOLIO":"UP","erp_Id":null,"ERP_ID":"E"})"));
    EXPECT_EQ(both.corvaneId, 1);
    EXPECT_EQ(both.erpFolio, "low");
    EXPECT_EQ(both.erpId, "E");
}

// No value makes this flag fail: what is not recognised as true reads as false. That holds even
// for a list, and for "S", although "si" is true. In the last case the lower-case false is a real
// value, so CANCELADO is not consulted.
TEST(FolioLink, CancelledFlagReadsLeniently) {
    struct Case {
        const char *json;
        bool cancelado;
    } cases[] = {
        {R"({"cancelado":1})", true},
        {R"({"cancelado":true})", true},
        {R"({"cancelado":"true"})", true},
        {R"({"CANCELADO":"si"})", true},
        {R"({"cancelado":0})", false},
        {R"({"cancelado":null})", false},
        {R"({})", false},
        {R"({"cancelado":"S"})", false},
        {R"({"cancelado":[1]})", false},
        {R"({"cancelado":false,"CANCELADO":true})", false},
    };
    // The input text goes with the assertion, since the line number is the same for all the cases.
    for (const Case &c : cases)
        EXPECT_EQ(DocumentoFoliosOrigen::fromJson(json(c.json)).cancelado, c.cancelado) << c.json;
}

// These members accept no conversion: a folio given as a number, an id given as text and even the
// whole real 1.0 are refused. The numeric texts that Categoria accepts for its ids would fail
// here.
TEST(FolioLink, StrictMembersRefuseOtherKinds) {
    for (const char *bad : {R"({"erp_Id":77})", R"({"ERP_ID":77})", R"({"corvane_Id":"1"})", R"({"corvane_Folio":1})",
                            R"({"articulo_Id":1.0})", R"({"documento":{}})", R"({"empresa_Api_Id":"5"})"}) {
        // readError gives an empty string when nothing was thrown, so any non-empty result means
        // that the value was refused.
        EXPECT_NE(readError([&] { DocumentoFoliosOrigen::fromJson(json(bad)); }), "") << bad;
    }
    EXPECT_EQ(readError([] { DocumentoFoliosOrigen::fromJson(json(R"({"erp_Id":77})")); }),
              "Valor inválido en 'erp_Id': se esperaba texto, llegó número entero");
}

TEST(FolioLink, RegistrationTimeRoundTripsAndFallsBackToNow) {
    // A local time goes back out as the same text, without zone designator.
    const DocumentoFoliosOrigen local =
        DocumentoFoliosOrigen::fromJson(json(R"({"fecha_Registro":"2024-03-05T09:07:02.010"})"));
    // The input has no zone, so the reader must not assume UTC; a Z in the output would move the
    // moment by the local offset.
    EXPECT_EQ(local.toJson()["fecha_Registro"], "2024-03-05T09:07:02.010");
    // A number this large counts milliseconds: 1000000000001 is 1000000000 seconds, which is
    // 01:46:40 UTC on that day, plus one millisecond.
    EXPECT_EQ(DocumentoFoliosOrigen::fromJson(json(R"({"fecha_Registro":1000000000001})")).toJson()["fecha_Registro"],
              "2001-09-09T01:46:40.001Z");
    // Absent or unparsable: the current local time.
    for (const char *text : {R"({"fecha_Registro":"nunca"})", R"({"fecha_Registro":true})", "{}"}) {
        // Neither unreadable text nor a value of the wrong kind raises an error here; both are
        // treated like a missing key.
        const DocumentoFoliosOrigen link = DocumentoFoliosOrigen::fromJson(json(text));
        // The assertion ends the test when the time is absent, because the next checks dereference
        // it.
        ASSERT_TRUE(link.fechaRegistro) << text;
        EXPECT_EQ(link.fechaRegistro->timeSpec(), Qt::LocalTime);
        // The clock moves on between reading and comparing, so a gap of up to five seconds is
        // allowed.
        EXPECT_LE(qAbs(link.fechaRegistro->secsTo(QDateTime::currentDateTime())), 5);
    }
    // A record made in code holds the current time too; a cleared one writes null.
    DocumentoFoliosOrigen made{.corvaneId = 1, .documento = QStringLiteral("VENTA")};
    // The default comes from the record itself and not just from the reader, so a null time has to
    // be asked for with reset().
    EXPECT_TRUE(made.fechaRegistro);
    made.fechaRegistro.reset();
    EXPECT_TRUE(made.toJson()["fecha_Registro"].is_null());
}

// The ids of company and branch are present in the input, so their absence from the output can
// only be the writer's doing.
TEST(FolioLink, CompanyAndBranchAreReadButNeverWritten) {
    const Json written =
        DocumentoFoliosOrigen::fromJson(json(R"({"empresa_Api_Id":1,"sucursal_Api_Id":2,"articulo_Id":3})")).toJson();
    EXPECT_FALSE(written.contains("empresa_Api_Id"));
    EXPECT_FALSE(written.contains("sucursal_Api_Id"));
    EXPECT_EQ(written["articulo_Id"], 3);
    // Just one of the written members was given, yet all eight appear: the seven others are the
    // two Corvane and two ERP members, the document, the flag and the time. Unset members go out
    // as null instead of being dropped.
    EXPECT_EQ(written.size(), 8u);
}

// One element that is not an object fails the whole list; the good element before it is not
// returned. The index in the message counts from zero. A single object is not taken as a list of
// one.
TEST(FolioLink, ListReaderNeedsObjects) {
    EXPECT_EQ(docFoliosOrigenListFromJson(json(R"([{"corvane_Id":1},{"corvane_Id":2}])")).size(), 2u);
    EXPECT_EQ(readError([] { docFoliosOrigenListFromJson(json(R"([{"corvane_Id":1},"x"])")); }),
              "Valor inválido en [1]: se esperaba objeto, llegó texto");
    EXPECT_EQ(readError([] { docFoliosOrigenListFromJson(json(R"({"corvane_Id":1})")); }),
              "Se esperaba una lista JSON, llegó objeto");
}
