#pragma once

#include "core/connectivity/connectivity_source.h"
#include "core/connectivity/host_lookup.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace corvane {

// One published connectivity state: the platform's link kind and whether the probe reached
// the internet's name service.
struct ConnectivityEvent {
    QString kind;
    bool online = false;
};

// Whether the PC can reach the internet: every platform connectivity event (and one at start)
// runs one DNS look-up of a well-known host and publishes {kind, online} through `myStream`.
// Listeners get only the events published after they connected.
class NetworkConnectivity : public QObject {
    Q_OBJECT
public:
    static constexpr const char *defaultProbeHost = "www.google.com";
    // Names the probed host instead of the default (a test of the whole program points it at
    // loopback, so it needs no internet).
    static constexpr const char *probeHostVariable = "CORVANE_PROBE_HOST";
    // The host probed by a new instance: the variable's value when set and not blank, else the
    // default.
    static QString configuredProbeHost();

    // The process-wide instance, made on first use over the platform's watcher and the system
    // resolver. Its events are also written to the preference isOnline.
    static NetworkConnectivity &instance();

    // Without a source or a look-up the platform's watcher and the system resolver serve.
    explicit NetworkConnectivity(std::unique_ptr<ConnectivitySource> source = {}, HostLookup lookup = {},
                                 QObject *parent = nullptr);

    // Probes once for the current kind and follows the platform's changes. Completes once the
    // current kind is known; the probes run on without being awaited.
    QCoro::Task<void> initialise();
    // One probe for the given kind and one event, unless the look-up fails in a way other than
    // a socket error. Completes when the event is out.
    QCoro::Task<void> checkStatus(const QString &kind);

    QString probeHost() const { return m_probeHost; }
    void setProbeHost(const QString &host) { m_probeHost = host; }

signals:
    void myStream(const corvane::ConnectivityEvent &event);

private:
    std::unique_ptr<ConnectivitySource> m_source;
    HostLookup m_lookup;
    QString m_probeHost;
    bool m_following = false;
};

// Writes each event's own online flag to the preference isOnline (whatever the link kind, a
// wired link included).
QMetaObject::Connection bindOnlinePreference(NetworkConnectivity &connectivity);

} // namespace corvane

Q_DECLARE_METATYPE(corvane::ConnectivityEvent)
