#pragma once

#include "core/connectivity/connectivity_source.h"

namespace corvane {

// Connectivity kinds from QNetworkInformation (on Linux the glib backend, which needs no
// NetworkManager; on Windows the Network List Manager). Without a backend the kind is "other"
// and no change is ever reported.
class QtConnectivitySource : public ConnectivitySource {
    Q_OBJECT
public:
    explicit QtConnectivitySource(QObject *parent = nullptr);
    QCoro::Task<QStringList> checkConnectivity() override;

    bool hasBackend() const { return m_hasBackend; }
    static QStringList currentKinds();

private:
    bool m_hasBackend = false;
};

} // namespace corvane
