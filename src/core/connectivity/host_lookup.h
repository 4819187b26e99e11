#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace corvane {

// The answer of a DNS look-up. A socket error (no network, a name that does not resolve)
// is an answer too; any other failure is thrown.
struct HostLookupResult {
    bool socketError = false;
    QList<QHostAddress> addresses;
};

using HostLookup = std::function<QCoro::Task<HostLookupResult>(const QString &host)>;

// The system resolver, through QHostInfo (asynchronous, with the system's own time-out).
QCoro::Task<HostLookupResult> lookupHostWithSystem(const QString &host);

} // namespace corvane
