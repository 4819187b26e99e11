/*
 * Turns transport failure kinds into log names and looks up answer headers. Lookups scan the list
 * in order without regard to letter case, and contentType builds on header().
 */
#include "core/net/http_response.h"

namespace corvane {

QString transportErrorName(TransportError error) {
    // With no default label, compilers can warn when a new kind lacks a case; "other" and values
    // outside the enum reach the final return.
    switch (error) {
    case TransportError::none:
        return QStringLiteral("ninguno");
    case TransportError::timeout:
        return QStringLiteral("tiempo agotado");
    case TransportError::network:
        return QStringLiteral("red");
    case TransportError::connectionLost:
        return QStringLiteral("conexión perdida tras enviar");
    case TransportError::tls:
        return QStringLiteral("conexión segura");
    case TransportError::redirect:
        return QStringLiteral("redirección");
    case TransportError::invalidUrl:
        return QStringLiteral("dirección no válida");
    case TransportError::insecure:
        return QStringLiteral("http sin cifrar");
    case TransportError::stalled:
        return QStringLiteral("respuesta detenida");
    case TransportError::tooLarge:
        return QStringLiteral("respuesta demasiado grande");
    case TransportError::badAnswer:
        return QStringLiteral("respuesta ilegible");
    case TransportError::other:
        break;
    }
    return QStringLiteral("otro");
}

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const HttpHeader &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    // Also what a header present with an empty value yields, so use hasHeader to test for
    // presence.
    return {};
}

bool HttpResponse::hasHeader(const QByteArray &name) const {
    for (const HttpHeader &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString HttpResponse::contentType() const {
    // Parameters are kept and lower-cased too: "Application/JSON; Charset=UTF-8" becomes
    // "application/json; charset=utf-8", so an equality test against "application/json" would miss
    // it.
    return QString::fromUtf8(header("Content-Type")).toLower();
}

} // namespace corvane
