/*
 * Renders a price list as one line of text in which a false esPrincipal differs from an absent
 * one.
 */
#include "records/lista_precio.h"

namespace corvane {

namespace {

QString shown(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

} // namespace

QString ListaPrecio::toString() const {
    const QString principal =
        esPrincipal ? (*esPrincipal ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    // The five-argument arg() fills the markers in one pass, so a nombre holding "%3" prints
    // unchanged.
    return QStringLiteral("ListaPrecio(clave: %1, nombre: %2, empresaId: %3, sucursalId: %4, esPrincipal: %5)")
        .arg(shown(clave), shown(nombre), QString::number(empresaId), QString::number(sucursalId), principal);
}

} // namespace corvane
