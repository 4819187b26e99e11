/*
 * Flattens an article into the plain values of one spreadsheet row.
 */
#include "state/export_row.h"

namespace corvane {

ExportRow ExportRow::fromArticulo(const Articulo &articulo) {
    ExportRow row;
    row.clave = articulo.clave.value_or(QString());
    row.sku = articulo.sku.value_or(QString());
    row.nombre = articulo.nombre.value_or(QString());
    row.descripcion = articulo.descripcion.value_or(QString());
    row.existencia = articulo.existencias;
    row.precio = articulo.precioBase.value_or(0.0);
    row.peso = articulo.peso.value_or(0.0);
    if (articulo.imagenes)
        row.setImagenes(*articulo.imagenes);
    return row;
}

void ExportRow::setImagenes(const std::vector<Imagen> &list) {
    // Writes all five places on each call, so nothing stays from an earlier list: two images fill
    // places 0 and 1 and empty 2 to 4, and a sixth is ignored.
    for (int i = 0; i < kImageColumns; ++i)
        imagenes[i] = i < int(list.size()) ? list[i].urlImagen.value_or(QString()) : QString();
}

QString ExportRow::remplazarImagenes() const {
    for (const QString &url : imagenes)
        if (url.isEmpty())
            return QStringLiteral("N");
    return QStringLiteral("S");
}

} // namespace corvane
