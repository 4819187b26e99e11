#pragma once

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace corvane {

// The platform's connectivity watcher: which kinds of network link are active ("wifi",
// "ethernet", "mobile", "bluetooth", "other" or "none"), first kind first.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QStringList> checkConnectivity() = 0;

signals:
    void connectivityChanged(const QStringList &kinds);
};

} // namespace corvane
