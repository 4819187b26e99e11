#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// A category of the catalogue. The writer fills in the platform's fallbacks for absent
// members and always writes "clave_Sat" (null when there is no SAT key).
struct Categoria {
    std::optional<qint64> id{};
    // The platform branch.
    std::optional<qint64> sucursalId{};
    std::optional<qint64> categoriaPadreId{};
    // The category's key (the ERP category's identifier when built from the ERP).
    std::optional<QString> claveCategoria{};
    std::optional<QString> claveCategoriaPadre{};
    std::optional<QString> nombre{};
    std::optional<QString> estatus{};
    std::optional<QString> tipoCategoria{};
    std::optional<QString> tienda{};
    std::optional<QString> claveSat{};
    std::optional<QDateTime> fechaCreacion{};
    std::optional<QDateTime> fechaBaja{};
    std::optional<bool> publicado{};
    std::optional<QString> padre{};
    std::optional<QString> catalogDomain{};
    std::optional<QString> compatibleDomain{};
    std::optional<bool> compatibilidadRequerido{};
    std::optional<QStringList> currency{};
    std::optional<QStringList> subCategoria{};
    // Local company and branch: read, never written.
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};

    static Categoria fromJson(const Json &json);
    Json toJson() const;
};

std::vector<Categoria> listCategoriasFromJson(const Json &array);
// JSON text of one object; throws JsonReadError for text that is not one.
Categoria categoriaFromJson(const QString &text);
QString categoriaToJson(const Categoria &categoria);

} // namespace corvane
