#pragma once

#include "records/configuracion_sucursal.h"

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A branch of the company on the platform, with its address, stock rules and settings.
// `id` is the platform branch id that the program stores as the current branch.
struct Sucursal {
    std::optional<qint64> id{};
    QString nombre{};
    std::optional<QString> cp{};
    std::optional<QString> calle{};
    std::optional<QString> noExterior{};
    std::optional<QString> noInterior{};
    std::optional<QString> colonia{};
    std::optional<QString> poblacion{};
    std::optional<QString> municipio{};
    std::optional<QString> ciudad{};
    std::optional<QString> estado{};
    std::optional<QString> pais{};
    std::optional<QString> conexion{};
    bool registrarAlmacenVinculado = false;
    bool descontarXPrioridad = false;
    bool descontarXMayorExistencias = false;
    bool matriz = false;
    QString estatus{};
    std::optional<QDateTime> fechaRegistro{};
    bool desglosarImpuesto = false;
    bool guardarVentaAlmacen = false;
    std::optional<qint64> almacenId{};
    bool principal = false;
    bool comprometer = false;
    std::optional<QString> zonaHoraria{};
    std::optional<std::vector<ConfiguracionSucursal>> configuracionSucursal{};

    // "id" reads leniently; the truth values must be JSON truth values (the text "true"
    // fails); "almacen_Id" is a number cut to its whole part; "fecha_Registro" must be a
    // text; "configuracion_Sucursal" must be null or a list of objects. Throws JsonReadError
    // otherwise.
    static Sucursal fromJson(const Json &json);
    // All twenty-six keys in wire order, nulls kept.
    Json toJson() const;
};

// JSON text of an array of branches; throws JsonReadError for text that is not one.
std::vector<Sucursal> sucursalesFromJson(const QString &text);

} // namespace corvane
