#pragma once

#include "records/articulo.h"

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One line of a platform order. The line amounts accept JSON numbers only.
struct VentaDetalle {
    std::optional<qint64> id{};
    // The platform article id.
    std::optional<qint64> articuloId{};
    // The line number.
    std::optional<QString> noDetalle{};
    std::optional<qint64> posicion{};
    std::optional<double> cantidad{};
    std::optional<QString> claveUnidad{};
    std::optional<double> precioUnitario{};
    std::optional<double> descuentoTotal{};
    std::optional<double> precioTotal{};
    std::optional<double> impuestoTotal{};
    std::optional<QString> estatus{};
    // The article key.
    std::optional<QString> claveArticulo{};
    std::optional<QString> claveVariante{};
    // The embedded article, read and written by the article record's own reader and writer.
    std::optional<Articulo> articulo{};
    std::optional<QDateTime> fechaRegistro{};
    // The order's id.
    std::optional<qint64> ventaId{};
    // The line is the shipping charge (kept out of the spreading of the order discount).
    bool isArtEnvio = false;
    QString nombreArticulo{};

    // Throws JsonReadError for a member of the wrong kind ("cantidad" holding a text,
    // "is_Art_Envio" holding 1, "articulo" holding anything but an object).
    static VentaDetalle fromJson(const Json &json);
    // Keys in wire order, nulls dropped.
    Json toJson() const;
    // A copy of every member; the embedded article is copied with its own copy, which
    // leaves its one-comparison members absent.
    VentaDetalle copyWith() const;
};

// One line per element, in order; every element must be an object.
std::vector<VentaDetalle> ventasDetallesListFromJson(const Json &array);

} // namespace corvane
