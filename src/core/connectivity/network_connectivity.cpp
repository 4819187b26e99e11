/*
 * Publishes whether the internet can be reached, by pairing the link kind from a connectivity
 * source with the outcome of a DNS look-up. initialise() asks the source for the current kind,
 * starts a probe and then subscribes to changes, each of which starts a further probe. The probes
 * are coroutines that may outlast the object, so they hold a guarded pointer and test it before
 * they use the object again. For the process-wide instance, a listener also copies the online flag
 * to the preferences.
 */
#include "core/connectivity/network_connectivity.h"

#include "core/connectivity/qt_connectivity_source.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preference_store.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace corvane {

NetworkConnectivity &NetworkConnectivity::instance() {
    static NetworkConnectivity *connectivity = [] {
        // The preference is bound inside the initialiser, so this happens once and before a caller
        // can start a probe.
        auto *made = new NetworkConnectivity; // lives to the end of the program
        bindOnlinePreference(*made);
        return made;
    }();
    return *connectivity;
}

NetworkConnectivity::NetworkConnectivity(std::unique_ptr<ConnectivitySource> source, HostLookup lookup, QObject *parent)
    : QObject(parent)
    , m_source(source ? std::move(source) : std::make_unique<QtConnectivitySource>())
    , m_lookup(lookup ? std::move(lookup) : HostLookup(&lookupHostWithSystem))
    , m_probeHost(configuredProbeHost()) {}

QString NetworkConnectivity::configuredProbeHost() {
    const QString fromEnvironment = qEnvironmentVariable(probeHostVariable).trimmed();
    return fromEnvironment.isEmpty() ? QString::fromUtf8(defaultProbeHost) : fromEnvironment;
}

QCoro::Task<void> NetworkConnectivity::initialise() {
    QPointer<NetworkConnectivity> self(this);
    const QStringList kinds = co_await m_source->checkConnectivity();
    if (!self)
        co_return;
    // The probe runs on by itself; its task is not awaited.
    checkStatus(kinds.value(0, QStringLiteral("none")));
    // A second call probes again but must not connect again, or each change would be probed twice.
    if (!m_following) {
        m_following = true;
        connect(m_source.get(), &ConnectivitySource::connectivityChanged, this, [this](const QStringList &changed) {
            qDebug().noquote() << "Conectividad:" << changed.join(QStringLiteral(", "));
            checkStatus(changed.value(0, QStringLiteral("none")));
        });
    }
}

QCoro::Task<void> NetworkConnectivity::checkStatus(const QString &kind) {
    // Callers pass a temporary that dies when their statement ends, while this coroutine is still
    // suspended. The host is copied too, so a probe under way keeps the one it began with.
    const QString linkKind = kind;
    const QString host = m_probeHost;
    QPointer<NetworkConnectivity> self(this);
    bool online = false;
    try {
        const HostLookupResult result = co_await m_lookup(host);
        // The order matters: constFirst() must not be called on an empty list.
        online = !result.socketError && !result.addresses.isEmpty() && !result.addresses.constFirst().isNull();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Comprobación de conectividad sin resultado:" << e.what();
        // No event goes out, so listeners stay with the last state they were given.
        co_return;
    }
    if (self)
        emit self->myStream(ConnectivityEvent{linkKind, online});
}

QMetaObject::Connection bindOnlinePreference(NetworkConnectivity &connectivity) {
    // The sender is also the context object, so the connection ends with it. Each call adds a
    // connection of its own.
    return QObject::connect(&connectivity, &NetworkConnectivity::myStream, &connectivity,
                            [](const ConnectivityEvent &event) {
                                if (PreferenceStore::isLoaded()) // never before start-up has loaded the store
                                    Configuration::setIsOnline(event.online);
                            });
}

} // namespace corvane
