/*
 * Translates Qt's process-wide network information into the kind names of the connectivity source.
 * The constructor loads a backend if none is there yet and ties its signals to a fresh reading of
 * the state, so listeners get the state at that moment rather than the signal's own value.
 */
#include "core/connectivity/qt_connectivity_source.h"

#include <QNetworkInformation>

namespace corvane {

QtConnectivitySource::QtConnectivitySource(QObject *parent)
    : ConnectivitySource(parent) {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = QNetworkInformation::instance();
    m_hasBackend = info != nullptr;
    if (!info)
        return;
    const auto changed = [this] { emit connectivityChanged(currentKinds()); };
    // Both signals are needed: going from cable to Wi-Fi can change the medium while the
    // reachability stays the same. One change may therefore be reported twice.
    connect(info, &QNetworkInformation::reachabilityChanged, this, changed);
    connect(info, &QNetworkInformation::transportMediumChanged, this, changed);
}

QCoro::Task<QStringList> QtConnectivitySource::checkConnectivity() {
    // Nothing is awaited, so the task is complete as soon as it is returned.
    co_return currentKinds();
}

QStringList QtConnectivitySource::currentKinds() {
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return {QStringLiteral("other")};
    // Looked at before the medium, so a disconnected PC gives "none" whatever medium is reported.
    // The other reachability values, unknown included, go on to the medium, as this tells the link
    // kind and not whether the internet answers.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi:
        return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular:
        return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {QStringLiteral("bluetooth")};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return {QStringLiteral("other")};
}

} // namespace corvane
