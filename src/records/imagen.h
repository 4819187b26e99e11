#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One image of an article or a variant. The reader gives the four texts the empty text when
// they are missing; a record built in code leaves what it does not set absent (not written).
struct Imagen {
    std::optional<qint64> id{};
    std::optional<qint64> articuloId{};
    std::optional<qint64> articuloVarianteId{};
    std::optional<qint64> empresaId{};
    std::optional<qint64> sucursalId{};
    std::optional<QString> claveArticulo{};
    std::optional<QString> claveVariante{};
    std::optional<QString> claveImagen{};
    std::optional<QString> urlImagen{};
    // Mark of the one-article image comparison: true on both sides, false only in the ERP
    // (to be added), absent when not matched. Never read nor written.
    std::optional<bool> sincronizada{};

    static Imagen fromJson(const Json &json);
    Json toJson() const;
};

std::vector<Imagen> ListImagenFromJson(const Json &array);

} // namespace corvane
