#include "core/net/http_client.h"

#include "core/async/time_limits.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace corvane {

namespace {

struct ReplyWatch {
    bool timedOut = false;
    int redirects = 0;
};

// The address as shown in error texts: no query, no user information.
QString shownUrl(const QUrl &url) {
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QString limitText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

// The network layer's own text, without the full address (its query may hold anything).
QString qtDetail(const QNetworkReply &reply, const QUrl &url) {
    QString detail = reply.errorString();
    for (const QString &form : {url.toString(), QString::fromUtf8(url.toEncoded()), url.toDisplayString()})
        if (!form.isEmpty())
            detail.replace(form, shownUrl(url));
    return detail;
}

// Errors that Qt raises for an answer with an HTTP error status: the answer itself counts.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

void setFailure(HttpResponse &response, const QNetworkReply &reply, const QUrl &url) {
    const QString where = shownUrl(url);
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        response.error = TransportError::network;
        response.notSent = true;
        response.errorText = QStringLiteral("No se pudo conectar con %1: conexión rechazada").arg(where);
        return;
    case QNetworkReply::HostNotFoundError:
        response.error = TransportError::network;
        response.notSent = true;
        response.errorText = QStringLiteral("No se encontró el servidor de %1").arg(where);
        return;
    case QNetworkReply::RemoteHostClosedError:
        response.error = TransportError::network;
        response.errorText = QStringLiteral("El servidor cerró la conexión antes de responder: %1").arg(where);
        return;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        response.error = TransportError::network;
        response.errorText = QStringLiteral("Falla de red al comunicarse con %1 (%2)").arg(where, qtDetail(reply, url));
        return;
    case QNetworkReply::SslHandshakeFailedError:
        response.error = TransportError::tls;
        response.notSent = true;
        response.errorText =
            QStringLiteral("No se pudo establecer la conexión segura con %1 (%2)").arg(where, qtDetail(reply, url));
        return;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        response.error = TransportError::redirect;
        response.errorText = QStringLiteral("Redirección no seguida desde %1 (%2)").arg(where, qtDetail(reply, url));
        return;
    case QNetworkReply::ProtocolUnknownError:
        response.error = TransportError::invalidUrl;
        response.notSent = true;
        response.errorText = QStringLiteral("La dirección no es válida: %1").arg(where);
        return;
    default:
        response.error = TransportError::other;
        response.errorText = QStringLiteral("Error de comunicación con %1 (%2)").arg(where, qtDetail(reply, url));
        return;
    }
}

} // namespace

HttpClient::HttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    HttpResponse response;
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response.error = TransportError::invalidUrl;
        response.errorText = QStringLiteral("La dirección no es válida: %1").arg(shownUrl(request.url));
        response.notSent = true;
        co_return response;
    }

    QNetworkRequest nr(request.url);
    for (const HttpHeader &h : request.headers)
        nr.setRawHeader(h.name, h.value);
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                                                                  ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                  : QNetworkRequest::ManualRedirectPolicy);
    nr.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    nr.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);

    QNetworkReply *reply = request.hasBody ? m_manager->sendCustomRequest(nr, request.method, request.body)
                                           : m_manager->sendCustomRequest(nr, request.method);
    auto watch = std::make_shared<ReplyWatch>();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [watch](const QUrl &) { ++watch->redirects; });

    const std::chrono::milliseconds limit = TimeLimits::scaled(request.timeLimit);
    if (limit.count() > 0) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [watch, reply] {
            watch->timedOut = true;
            reply->abort(); // finishes the reply at once; nothing may follow here
        });
        if (request.timeLimitScope == TimeLimitScope::untilHeaders) {
            const bool follow = request.followRedirects;
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [timer, reply, follow] {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (!status.isValid())
                    return;
                const int code = status.toInt();
                const bool followedRedirect =
                    follow && code >= 300 && code < 400 && reply->hasRawHeader(QByteArrayLiteral("Location"));
                if (!followedRedirect)
                    timer->stop();
            });
        }
        timer->start(limit);
    }

    co_await reply;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.statusCode = status.isValid() ? status.toInt() : 0;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    response.redirectCount = watch->redirects;

    if (watch->timedOut) {
        response.error = TransportError::timeout;
        response.errorText = QStringLiteral("Tiempo de espera agotado (%1) sin respuesta de %2")
                                 .arg(limitText(limit), shownUrl(request.url));
    } else if (reply->error() == QNetworkReply::NoError ||
               (response.statusCode > 0 && isHttpStatusError(reply->error()))) {
        response.body = reply->readAll();
    } else {
        setFailure(response, *reply, request.url);
    }
    reply->deleteLater();
    co_return response;
}

} // namespace corvane
