#include "core/connectivity/host_lookup.h"

#include <QHostInfo>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace corvane {

namespace detail {

class HostLookupWatch : public QObject {
    Q_OBJECT
signals:
    void done(const QHostInfo &info);
};

} // namespace detail

QCoro::Task<HostLookupResult> lookupHostWithSystem(const QString &host) {
    const QString name = host; // the caller's text may be gone once this suspends
    // Deleted on a later turn: this coroutine resumes inside the watch's own signal.
    QPointer<detail::HostLookupWatch> watch = new detail::HostLookupWatch;
    // QHostInfo always answers through the event loop, after the await below has subscribed.
    QHostInfo::lookupHost(name, watch.data(), &detail::HostLookupWatch::done);
    const QHostInfo info = co_await qCoro(watch.data(), &detail::HostLookupWatch::done);
    watch->deleteLater();
    HostLookupResult result;
    result.socketError = info.error() != QHostInfo::NoError;
    if (!result.socketError)
        result.addresses = info.addresses();
    co_return result;
}

} // namespace corvane

#include "host_lookup.moc"
