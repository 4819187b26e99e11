/*
 * Sends one HTTP request as a coroutine and reports failures in the HttpResponse. send() first
 * refuses addresses it may not contact, then routes GET and HEAD through the shared
 * QNetworkAccessManager and other methods through an HttpExchange of their own. On the manager's
 * route, armReply() attaches handlers that enforce the limits: each notes its reason in a shared
 * ReplyWatch and then aborts the reply. Once the reply finishes, sendThroughManager() reads that
 * watch before the reply's own error, since an abort looks the same to Qt whatever caused it.
 */
#include "core/net/http_client.h"

#include "core/async/time_limits.h"
#include "core/net/http_error_texts.h"
#include "core/net/http_exchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace corvane {

namespace {

// Shared by all clients of the process; zero or less means that the default limit applies.
std::atomic<qint64> g_maxBodyForTests{0};

// What happened to a reply of the manager besides its own error.
struct ReplyWatch {
    // At most one of these flags explains an abort, and it has to be set before abort() is called,
    // because the waiting task can resume inside that call.
    bool timedOut = false;
    bool stalled = false;
    bool tooLarge = false;
    bool redirectRefused = false;
    QString detail;
    int redirects = 0;
    // Filled as bytes arrive, so the size limit acts during the download. The watch is held by
    // shared pointer because both the handlers and the waiting task use it.
    QByteArray body;
};

QString shownUrl(const QUrl &url) {
    return HttpErrorTexts::shownUrl(url);
}

bool isHttps(const QUrl &url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// J7: plain http only to this very machine.
bool isAllowedAddress(const QUrl &url) {
    return isHttps(url) || HttpClient::isLoopbackHost(url.host());
}

// The bounds of a reply of the manager: its deadline, the body stall once the headers are in,
// the body size, and the redirects it may follow. (Not a coroutine: g++ 12 miscounts lambda
// captures inside coroutine bodies.)
void armReply(QNetworkReply *reply, const std::shared_ptr<ReplyWatch> &watch, const HttpRequest &request,
              std::chrono::milliseconds limit, qint64 maxBody) {
    // Every hop is compared with the first address, not with the previous hop, so a request that
    // began with https can never move to http later in the chain.
    const QUrl origin = request.url;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [watch, reply, origin](const QUrl &target) {
        const QString scheme = target.scheme().toLower();
        // The address check alone would accept plain http to this machine; this also refuses it
        // when the request started with https.
        const bool lessSafe = isHttps(origin) && scheme != QLatin1String("https");
        if (lessSafe || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            !isAllowedAddress(target)) {
            watch->redirectRefused = true;
            watch->detail = QStringLiteral("a una dirección menos segura: %1").arg(shownUrl(target));
            reply->abort();
            return;
        }
        ++watch->redirects;
        // Under the user-verified policy Qt holds the redirect until this signal is emitted;
        // without it the reply would wait until its deadline.
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [watch, reply, maxBody] {
        watch->body += reply->readAll();
        // Also covers answers that announce no length or a wrong one. A body of exactly maxBody
        // bytes passes.
        if (watch->body.size() > maxBody) {
            watch->tooLarge = true;
            watch->detail = QStringLiteral("el cuerpo de la respuesta supera el límite de %1 bytes").arg(maxBody);
            watch->body.clear();
            reply->abort();
        }
    });

    // Both timers are children of the reply, so they are deleted with it and cannot fire
    // afterwards.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [watch, reply] {
        watch->timedOut = true;
        reply->abort(); // finishes the reply at once; nothing may follow here
    });
    // Stays idle until the final headers arrive, and is started only for requests whose limit runs
    // up to the headers.
    auto *stall = new QTimer(reply);
    stall->setSingleShot(true);
    QObject::connect(stall, &QTimer::timeout, reply, [watch, reply] {
        watch->stalled = true;
        reply->abort();
    });
    if (limit.count() > 0) {
        // Each arrival of data restarts the countdown, but only if it is already running, so data
        // cannot start it for a request with a limit on the whole exchange.
        QObject::connect(reply, &QNetworkReply::readyRead, stall, [stall, limit] {
            if (stall->isActive())
                stall->start(limit);
        });
    }

    // Copied so that the handler below holds no reference to the request.
    const bool follow = request.followRedirects;
    const bool untilHeaders = request.timeLimitScope == TimeLimitScope::untilHeaders;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [watch, reply, deadline, stall, follow, untilHeaders, limit, maxBody] {
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (!status.isValid())
                             return;
                         const int code = status.toInt();
                         // With redirects not followed, a 302 is the final answer and goes on to
                         // the checks below.
                         if (follow && code >= 300 && code < 400 && reply->hasRawHeader(QByteArrayLiteral("Location")))
                             return; // a redirect on the way: the limit keeps counting
                         bool ok = false;
                         // An absent or unreadable Content-Length leaves ok false; the size is
                         // then checked only as the data arrives.
                         const qint64 length = reply->rawHeader(QByteArrayLiteral("Content-Length")).toLongLong(&ok);
                         if (ok && length > maxBody) {
                             watch->tooLarge = true;
                             watch->detail = QStringLiteral("la respuesta anuncia %1 bytes, más que el límite de %2 "
                                                            "bytes")
                                                 .arg(length)
                                                 .arg(maxBody);
                             reply->abort();
                             return;
                         }
                         // The limit changes meaning here: with 30 s and headers after 20 s, the
                         // body may last for minutes as long as no gap between arrivals reaches 30
                         // s. With the other scope the deadline keeps running to the end.
                         if (untilHeaders && limit.count() > 0) {
                             deadline->stop();
                             stall->start(limit);
                         }
                     });
    // Counts from before the connection is made, so connecting and redirects are included. A limit
    // of zero or less sets no time bound at all.
    if (limit.count() > 0)
        deadline->start(limit);
}

// The network layer's own text, without the full address (its query may hold anything).
QString qtDetail(const QNetworkReply &reply, const QUrl &url) {
    QString detail = reply.errorString();
    // Qt's text may carry the address in any of these spellings. An empty one is skipped because
    // replacing an empty string would insert the address all through the text.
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
    // Qt uses this for status 400, but it can also come up without any answer, which is why the
    // caller requires a status code as well.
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

// Translates errors for which no handler left a reason and no HTTP answer counts. It sets notSent
// only where the failure comes before the request could go out, so a caller can tell those cases
// from the uncertain ones.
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
    // The connection existed, so the request counts as written even if no status came back; this
    // overrides the value derived from the status code.
    case QNetworkReply::RemoteHostClosedError:
        response.error = TransportError::connectionLost;
        response.errorText = HttpErrorTexts::connectionLost(url);
        response.requestWritten = true;
        return;
    // These errors do not show whether the request reached the server, so notSent is left unset.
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
    // The handshake comes before any HTTP data, so the request itself never left.
    case QNetworkReply::SslHandshakeFailedError:
        response.error = TransportError::tls;
        response.notSent = true;
        response.errorText =
            QStringLiteral("No se pudo establecer la conexión segura con %1 (%2)").arg(where, qtDetail(reply, url));
        return;
    // Reached when Qt itself stops the chain, for example beyond the maximum number of hops;
    // redirects refused by the handler are reported from the watch instead.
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

// One manager serves all GET and HEAD requests of this client. Like any QObject of this kind, it
// must be used from the thread it was created in.
HttpClient::HttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

// Decides from the text alone, without a name lookup: "localhost" or a literal loopback address,
// such as any IPv4 one starting with 127. Another host name gives a null address and false, even
// if it resolves to this machine.
bool HttpClient::isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

qint64 HttpClient::maxBodyBytes() {
    const qint64 forTests = g_maxBodyForTests.load();
    return forTests > 0 ? forTests : defaultMaxBodyBytes;
}

void HttpClient::setMaxBodyBytesForTests(qint64 bytes) {
    g_maxBodyForTests.store(bytes);
}

// Takes the request by value because the task suspends, and a reference to the caller's object
// could be gone when it resumes.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    HttpResponse response;
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response.error = TransportError::invalidUrl;
        response.errorText = HttpErrorTexts::invalidUrl(request.url);
        response.notSent = true;
        co_return response;
    }
    // Comes after the validity check, so that a malformed address is reported as invalid rather
    // than as insecure.
    if (!isAllowedAddress(request.url)) {
        response.error = TransportError::insecure;
        response.errorText = HttpErrorTexts::insecure(request.url);
        response.notSent = true;
        co_return response;
    }
    // Computed once here, so both routes get the same limit.
    const std::chrono::milliseconds limit = TimeLimits::scaled(request.timeLimit);
    // The comparison is case-sensitive: "get" in lower case would take the other route.
    if (request.method == "GET" || request.method == "HEAD") {
        HttpResponse viaManager = co_await sendThroughManager(std::move(request), limit);
        co_return viaManager;
    }
    HttpResponse once = co_await sendAtMostOnce(std::move(request), limit);
    co_return once;
}

namespace {

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QCoro::Task<HttpResponse> HttpClient::sendAtMostOnce(HttpRequest request, std::chrono::milliseconds limit) {
    // Deleted on a later turn of the event loop: finished() resumes this task inline, from
    // inside the exchange's own slot.
    std::unique_ptr<HttpExchange, LaterDeleter> exchange(new HttpExchange(std::move(request), limit, maxBodyBytes()));
    exchange->start();
    // The exchange may already finish inside start(). Its signal would then have passed, and
    // waiting for it would never resume.
    if (!exchange->isFinished())
        co_await qCoro(exchange.get(), &HttpExchange::finished);
    HttpResponse response = exchange->response();
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::sendThroughManager(HttpRequest request, std::chrono::milliseconds limit) {
    HttpResponse response;
    QNetworkRequest nr(request.url);
    for (const HttpHeader &h : request.headers)
        nr.setRawHeader(h.name, h.value);
    // Followed redirects are approved hop by hop in armReply(); with the manual policy a 3xx comes
    // back as the answer itself.
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                                                                  ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                  : QNetworkRequest::ManualRedirectPolicy);
    nr.setMaximumRedirectsAllowed(10);
    // Cookies, cache and remembered credentials are switched off, so a request neither uses nor
    // leaves state in the shared manager.
    nr.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    nr.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);

    // hasBody decides, not the size of the body, so an empty body is still passed on as one.
    QNetworkReply *reply = request.hasBody ? m_manager->sendCustomRequest(nr, request.method, request.body)
                                           : m_manager->sendCustomRequest(nr, request.method);
    auto watch = std::make_shared<ReplyWatch>();
    // Attached before control returns to the event loop, so the handlers are in place when the
    // network's signals start to arrive.
    armReply(reply, watch, request, limit, maxBodyBytes());

    co_await reply;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Status and headers are filled in even if the request then counts as failed; a status of 0
    // means that no answer came.
    response.statusCode = status.isValid() ? status.toInt() : 0;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    response.redirectCount = watch->redirects;
    response.requestWritten = response.statusCode > 0;

    // The watch comes first: an abort leaves OperationCanceledError in the reply, which
    // setFailure() would report as a plain network failure.
    if (watch->timedOut) {
        response.error = TransportError::timeout;
        response.errorText = HttpErrorTexts::timeout(limit, request.url);
    } else if (watch->stalled) {
        response.error = TransportError::stalled;
        response.errorText = HttpErrorTexts::stalled(limit, request.url);
    } else if (watch->tooLarge) {
        response.error = TransportError::tooLarge;
        response.errorText = HttpErrorTexts::tooLarge(request.url, watch->detail);
    } else if (watch->redirectRefused) {
        response.error = TransportError::redirect;
        response.errorText = HttpErrorTexts::redirect(request.url, watch->detail);
    } else if (reply->error() == QNetworkReply::NoError ||
               (response.statusCode > 0 && isHttpStatusError(reply->error()))) {
        response.body = watch->body + reply->readAll();
        // Bytes picked up by the last readAll() did not pass through the handler's size check, so
        // the total is checked again.
        if (response.body.size() > maxBodyBytes()) {
            response.body.clear();
            response.error = TransportError::tooLarge;
            response.errorText = HttpErrorTexts::tooLarge(
                request.url,
                QStringLiteral("el cuerpo de la respuesta supera el límite de %1 bytes").arg(maxBodyBytes()));
        }
    } else {
        setFailure(response, *reply, request.url);
    }
    if (response.error != TransportError::none)
        response.body.clear();
    // This code may be running inside the reply's finished signal, so deleting it directly would
    // destroy an object still in use.
    reply->deleteLater();
    co_return response;
}

} // namespace corvane
