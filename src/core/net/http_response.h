#pragma once

#include "core/net/http_request.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

// Why no answer came.
enum class TransportError {
    none,           // an answer came (any HTTP status)
    timeout,        // the request's own time limit passed; the request was aborted
    network,        // refused, host not found, proxy failure...: the request was not delivered
    connectionLost, // the connection ended after the whole request was written: the server may
                    // have received and carried it out (unknown outcome)
    tls,            // the secure connection could not be set up
    redirect,       // too many redirects or a redirect to a less safe address
    invalidUrl,     // not an absolute http or https address
    insecure,       // plain http:// to an address that is not loopback: nothing was sent
    stalled,        // the answer's body stopped arriving for longer than the request's limit
    tooLarge,       // the answer's body is above the size bound
    badAnswer,      // the answer is not readable HTTP
    other           // anything else the network layer reports
};

// Short Spanish name of the kind ("tiempo agotado", ...), for logs.
QString transportErrorName(TransportError error);

// The outcome of one request. Exactly one of: an answer (error none, statusCode > 0), or a
// transport failure (error set, errorText in Spanish; statusCode is the status if headers had
// arrived, else 0).
struct HttpResponse {
    int statusCode = 0;
    QList<HttpHeader> headers;
    QByteArray body;
    TransportError error = TransportError::none;
    QString errorText;
    int redirectCount = 0; // redirects followed on the way
    // The whole request was handed to the network: a failure after it leaves the outcome
    // unknown (the server may have carried the request out).
    bool requestWritten = false;
    // Set with a transport failure when the request certainly never reached a server: no
    // connection could be made (refused, host not found, secure handshake failed, invalid
    // address). A failure without it may have delivered the request (a write's outcome is
    // then unknown).
    bool notSent = false;

    bool answered() const { return error == TransportError::none && statusCode > 0; }
    // No answer came, and the server may still have received the whole request.
    bool outcomeUnknown() const { return !answered() && requestWritten && error != TransportError::insecure; }
    // 200 to 300, both included: what both cloud clients count as success.
    bool isSuccessStatus() const { return answered() && statusCode >= 200 && statusCode <= 300; }
    QByteArray header(const QByteArray &name) const; // first value, names without letter case
    bool hasHeader(const QByteArray &name) const;
    QString text() const { return QString::fromUtf8(body); }
    // The Content-Type header lower-cased; the empty text when absent.
    QString contentType() const;
};

} // namespace corvane
