// Exact wire texts (key order included) of the sales, folio-link and branch writers.
#include "records/documento_folios_origen.h"
#include "records/pago_ecommerce.h"
#include "records/sucursal.h"
#include "records/venta.h"

#include "core/json/date_time_text.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace corvane;
using corvane::test::json;
using corvane::test::wire;

// Compares the text produced by toJson character by character, so a moved key, a null added or
// dropped, or another number format fails. Most records come from fromJson, which means the
// defaults filled in by reading show up in the expected text as well. The sale leaves out absent
// members, while payments, folio links and branches write them as null. Where the current time
// gets into a record, the test checks it separately and replaces it with a fixed text before
// comparing.
TEST(SalesWriterGolden, SaleReadFromOnlyAnIdWritesOrderNumberAndFourEmptyLists) {
    EXPECT_EQ(
        wire(Venta::fromJson(json(R"({"id":1})")).toJson()),
        R"({"id":1,"no_Orden":"","venta_Detalles":[],"documento_FoliosOrigen":[],"pago_Ecommerce":[],"envios":[]})");
}

TEST(SalesWriterGolden, EmptyPaymentWritesFifteenNulls) {
    // Adjacent raw literals are joined with nothing in between, so the comma that ends a piece
    // belongs to the expected text.
    EXPECT_EQ(wire(PagoEcommerce::fromJson(json("{}")).toJson()),
              R"({"no_pago":null,"venta_id":null,"estatus":null,"monto":null,"tipo_pago":null,)"
              R"("fecha_pago":null,"fecha_aprovacion":null,"descripcion":null,"referencia_transferencia":null,)"
              R"("tipo_operacion":null,"metodo_pago":null,"detalle_estatus":null,"tarifa_ecommerce":null,)"
              R"("costo_envio":null,"moneda":null})");
}

TEST(SalesWriterGolden, EmptyFolioLinkWritesNullsNowFalseAndZero) {
    // The default time is taken during the read, so it has to lie between two clock readings. One
    // millisecond of slack on each side keeps the limits clear of rounding, as the text carries
    // milliseconds only.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    Json written = DocumentoFoliosOrigen::fromJson(json("{}")).toJson();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    // The registration time is the current local time, written without zone designator.
    ASSERT_TRUE(written["fecha_Registro"].is_string());
    const QString fecha = QString::fromStdString(written["fecha_Registro"].get<std::string>());
    // The pattern ends right after three fraction digits, so a trailing "Z" or an offset would
    // fail it.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")).match(fecha).hasMatch())
        << fecha.toStdString();
    // Reading the text back as local time makes it comparable with the two limits, which are local
    // too.
    const auto parsed = DateTimeText::parse(fecha);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
    EXPECT_LE(before, *parsed);
    EXPECT_LE(*parsed, after);

    // Overwriting an existing key keeps its position, so the order of keys can still be compared.
    written["fecha_Registro"] = "NOW";
    // The flag and the article id fall back to false and 0, not to null like the other missing
    // members.
    EXPECT_EQ(wire(written), R"({"corvane_Id":null,"corvane_Folio":null,"erp_Id":null,"erp_Folio":null,)"
                             R"("documento":null,"fecha_Registro":"NOW","cancelado":false,"articulo_Id":0})");
}

// Built without a reader, so the text shows the defaults of the struct itself: "" for name and
// status, false for the flags and null for the rest. The settings list is null here, unlike a
// sale's lists, which are written as [].
TEST(SalesWriterGolden, BranchBuiltWithOnlyAnIdWritesAllTwentySixKeys) {
    EXPECT_EQ(wire(Sucursal{.id = 7}.toJson()),
              R"({"id":7,"nombre":"","cp":null,"calle":null,"no_Exterior":null,"no_Interior":null,)"
              R"("colonia":null,"poblacion":null,"municipio":null,"ciudad":null,"estado":null,"pais":null,)"
              R"("conexion":null,"registrar_Almacen_Vinculado":false,"descontar_x_Prioridad":false,)"
              R"("descontar_x_Mayor_Existencias":false,"matriz":false,"estatus":"","fecha_Registro":null,)"
              R"("desglosar_Impuesto":false,"guardar_Venta_Almacen":false,"almacen_Id":null,"principal":false,)"
              R"("comprometer":false,"zona_Horaria":null,"configuracion_Sucursal":null})");
}

// Both ids are plain numbers and come out as 0. The missing registration date stays null; it is
// not filled with the current time as in a folio link.
TEST(SalesWriterGolden, BranchSettingReadFromEmptyObjectWritesSevenKeys) {
    EXPECT_EQ(wire(ConfiguracionSucursal::fromJson(json("{}")).toJson()),
              R"({"id":0,"sucursal_Id":0,"nombre":"","valor":null,"es_Visible":false,"descripcion":null,)"
              R"("fecha_Registro":null})");
}

// A whole sale in UTC times: nested records keep or drop nulls by their own rule, reals always
// carry a decimal point, the address id goes out as "direccion_Id" and the four local members
// stay out.
TEST(SalesWriterGolden, FullSaleNestsEachRecordByItsOwnWriter) {
    // The members stand in another order than the writer's, with "API_ID" last, so the expected
    // text also shows that the output order does not follow the input. The link, client and
    // address get explicit dates because theirs would otherwise default to the current time.
    const Venta venta = Venta::fromJson(json(R"({
        "registrado": "S", "folio_Erp": "A-1", "empresa_Api_Id": 3, "sucursal_Api_Id": 4,
        "envios": [{"id": 8, "envio_a_Domicilio": 1, "importe": "99.5", "fecha_Envio": 86400}],
        "pago_Ecommerce": [{"no_pago": "P1", "monto": 100, "tarifa_ecommerce": "3.5"}],
        "documento_FoliosOrigen": [{"corvane_Id": 1, "erp_Id": "77", "fecha_Registro": "2024-01-02T03:04:05.006Z",
                                    "cancelado": 1}],
        "venta_Detalles": [{"cantidad": 2, "precio_Total": 100, "is_Art_Envio": false, "articulo": {}}],
        "cliente": {"id": 5, "fecha_Registro": "2024-01-02T00:00:00Z", "clientes_Direcciones": []},
        "direccion_Cliente": {"Cliente_Id": 5, "fecha_Registro": 1000000000001},
        "importe_Total": 100, "descuento_Importe": "10", "direccionId": 12, "no_Orden": "ORD-1",
        "fecha_Orden": "2024-03-05T09:07:02.010Z", "API_ID": 42
    })"));
    // Values appear as converted by the readers: "99.5" is written as 99.5, "10" as 10.0,
    // "cancelado":1 as true, 86400 as 1970-01-02 and "Cliente_Id" as "cliente_Id". The empty
    // article still writes its defaults, such as "N" flags and empty lists, but no nulls.
    EXPECT_EQ(
        wire(venta.toJson()),
        R"({"id":42,"direccion_Id":12,"no_Orden":"ORD-1","descuento_Importe":10.0,)"
        R"("fecha_Orden":"2024-03-05T09:07:02.010Z","importe_Total":100.0,)"
        R"("venta_Detalles":[{"cantidad":2.0,"precio_Total":100.0,"articulo":{"Clave_Prod_Serv":"",)"
        R"("No_Identificacion":"","Es_Paquete":"N","Tiene_Variante":"N","Existencias":0.0,"Envio_Gratis":"N",)"
        R"("Es_Full":"N","ActStockAut":"N","Producto_Fisico":"N","Vendido_Individual":"N","Articulo_Variantes":[],)"
        R"("ExistenciaPublicaciones":[],"ClavesArticulo":[],"PreciosPublicacion":[],"imagenes":[],)"
        R"("impuestos_Articulos":[],"categorias":[],"etiquetas":[]},"is_Art_Envio":false,"nombre_Articulo":""}],)"
        R"("documento_FoliosOrigen":[{"corvane_Id":1,"corvane_Folio":null,"erp_Id":"77","erp_Folio":null,)"
        R"("documento":null,"fecha_Registro":"2024-01-02T03:04:05.006Z","cancelado":true,"articulo_Id":0}],)"
        R"("pago_Ecommerce":[{"no_pago":"P1","venta_id":null,"estatus":null,"monto":100.0,"tipo_pago":null,)"
        R"("fecha_pago":null,"fecha_aprovacion":null,"descripcion":null,"referencia_transferencia":null,)"
        R"("tipo_operacion":null,"metodo_pago":null,"detalle_estatus":null,"tarifa_ecommerce":3.5,)"
        R"("costo_envio":null,"moneda":null}],)"
        R"("envios":[{"id":8,"envio_a_Domicilio":1,"fecha_Envio":"1970-01-02T00:00:00.000Z","importe":99.5}],)"
        R"("cliente":{"id":5,"empresa_Id":null,"sucursal_Id":null,"nombre":"","rfc":"","correo":"","estatus":"A",)"
        R"("no_Cliente":"","uso_Cfdi":"","telefono1":"","telefono2":"","regimen_Fiscal_Receptor":"",)"
        R"("fecha_Registro":"2024-01-02T00:00:00.000Z","clientes_Direcciones":[]},)"
        R"("direccion_Cliente":{"id":null,"cliente_Id":5,"no_Direccion":"","estatus":"","cp":null,"calle":null,)"
        R"("no_Exterior":null,"no_Interior":null,"colonia":null,"poblacion":null,"ciudad":null,"estado":null,)"
        R"("pais":null,"fecha_Registro":"2001-09-09T01:46:40.001Z"}})");
}

// Both dates have the same clock fields and differ in time spec alone, so the expected texts hold
// in whatever zone the test runs.
TEST(SalesWriterGolden, LocalTimesWriteWithoutZoneAndUtcTimesWithZ) {
    Venta venta;
    // The last argument of QTime is milliseconds: 10 is written as .010, padded to three digits.
    venta.fechaOrden = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 10), Qt::LocalTime);
    venta.fechaRegistro = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 10), Qt::UTC);
    const Json written = venta.toJson();
    EXPECT_EQ(written["fecha_Orden"], "2024-03-05T09:07:02.010");
    EXPECT_EQ(written["fecha_Registro"], "2024-03-05T09:07:02.010Z");
}
