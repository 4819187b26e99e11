#pragma once

#include "records/articulo.h"
#include "records/imagen.h"

#include <QString>

#include <array>
#include <vector>

namespace corvane {

// One article as the spreadsheet export writes it: the texts and numbers of its row and the
// addresses of its first five images. The export keeps these instead of whole articles, so a
// large catalogue costs a few hundred bytes per article.
struct ExportRow {
    static constexpr int kImageColumns = 5;

    QString clave;
    QString sku;
    QString nombre;
    QString descripcion;
    double existencia = 0.0;
    double precio = 0.0;
    double peso = 0.0;
    std::array<QString, kImageColumns> imagenes; // empty where the article has no image

    // Absent texts become empty, absent numbers 0; the images are those the article carries.
    static ExportRow fromArticulo(const Articulo &articulo);
    // The addresses of the first five images, in list order (an image without one leaves its
    // place empty).
    void setImagenes(const std::vector<Imagen> &list);
    // "S" when all five image places hold an address, else "N".
    QString remplazarImagenes() const;
};

} // namespace corvane
