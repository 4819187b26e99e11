#pragma once

#include "core/json/json.h"
#include "records/existencia_publicacion.h"
#include "records/precio_publicacion.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The price-and-stock push of one article by its key. Written only, never read.
struct ArticuloSimple {
    std::optional<qint64> empresaId{};
    std::optional<qint64> sucursalId{};
    // The ERP key of the article whose price or stock changed.
    std::optional<QString> clave = QString();
    std::optional<QString> sku{};
    std::optional<QString> nombre{};
    std::optional<double> existencias{};
    std::optional<double> precio{};
    std::optional<double> costoUnidad{};
    // True when `existenciaPublicaciones` carries stock changes.
    bool diferenciaExistencia = false;
    // True when `preciosPublicacion` carries price changes.
    bool diferenciaPrecio = false;
    std::optional<std::vector<ExistenciaPublicacion>> existenciaPublicaciones{};
    std::optional<std::vector<PrecioPublicacion>> preciosPublicacion{};

    Json toJson() const;
};

QString articuloSimpleToJson(const ArticuloSimple &articulo);

} // namespace corvane
