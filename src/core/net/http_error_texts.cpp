/*
 * Builds the Spanish messages for transport failures from a URL, a limit and a detail text, and
 * keeps no state. Every message passes its URL through shownUrl, so query values and user names in
 * that URL stay out of the text. Where a message takes two values, both go into one arg() call,
 * which fills the markers in a single pass. Chained calls would take an escape such as %2F in a
 * URL already filled in for the marker %2.
 */
#include "core/net/http_error_texts.h"

namespace corvane {

QString HttpErrorTexts::shownUrl(const QUrl &url) {
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// Seconds are used only when nothing is lost: 120000 ms gives "120 s", while 1500 ms leaves a
// remainder of 500 and stays "1500 ms".
QString HttpErrorTexts::limitText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

QString HttpErrorTexts::invalidUrl(const QUrl &url) {
    return QStringLiteral("La dirección no es válida: %1").arg(shownUrl(url));
}

QString HttpErrorTexts::insecure(const QUrl &url) {
    return QStringLiteral("No se envió la petición a %1: http:// sin cifrar solo se permite hacia este mismo equipo "
                          "(loopback); use https://")
        .arg(shownUrl(url));
}

QString HttpErrorTexts::timeout(std::chrono::milliseconds limit, const QUrl &url) {
    return QStringLiteral("Tiempo de espera agotado (%1) sin respuesta de %2").arg(limitText(limit), shownUrl(url));
}

QString HttpErrorTexts::stalled(std::chrono::milliseconds limit, const QUrl &url) {
    return QStringLiteral("La respuesta de %1 dejó de llegar: sin datos durante %2 después de los encabezados; se "
                          "canceló")
        .arg(shownUrl(url), limitText(limit));
}

QString HttpErrorTexts::tooLarge(const QUrl &url, const QString &detail) {
    return QStringLiteral("La respuesta de %1 es demasiado grande y se canceló (%2)").arg(shownUrl(url), detail);
}

QString HttpErrorTexts::badAnswer(const QUrl &url, const QString &detail) {
    return QStringLiteral("La respuesta de %1 no se pudo leer (%2)").arg(shownUrl(url), detail);
}

QString HttpErrorTexts::refused(const QUrl &url) {
    return QStringLiteral("No se pudo conectar con %1: conexión rechazada").arg(shownUrl(url));
}

QString HttpErrorTexts::hostNotFound(const QUrl &url) {
    return QStringLiteral("No se encontró el servidor de %1").arg(shownUrl(url));
}

QString HttpErrorTexts::notDelivered(const QUrl &url, const QString &detail) {
    return QStringLiteral("Falla de red al comunicarse con %1 (%2); la petición no llegó a enviarse")
        .arg(shownUrl(url), detail);
}

// Unlike notDelivered, this leaves the outcome open: the server may already have acted on the
// request, so repeating it could carry it out twice.
QString HttpErrorTexts::connectionLost(const QUrl &url) {
    return QStringLiteral("Se perdió la conexión con %1 después de enviar la petición y antes de recibir la "
                          "respuesta completa: no se sabe si el servidor la procesó")
        .arg(shownUrl(url));
}

QString HttpErrorTexts::tls(const QUrl &url, const QString &detail) {
    return QStringLiteral("No se pudo establecer la conexión segura con %1 (%2)").arg(shownUrl(url), detail);
}

QString HttpErrorTexts::redirect(const QUrl &url, const QString &detail) {
    return QStringLiteral("Redirección no seguida desde %1 (%2)").arg(shownUrl(url), detail);
}

} // namespace corvane
