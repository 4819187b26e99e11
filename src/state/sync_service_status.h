#pragma once

#include "state/async_value.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace corvane {

// Whether the external sync service is installed and running, asked of a fresh
// `SincronizadorCorvane` on first use and again after each refresh (after a start, stop or
// removal of the service). A service that is missing or whose state cannot be read counts as
// not running.
class SyncServiceStatus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    AsyncValue<bool> &value() { return m_value; }
    // Asks once when nothing was asked yet (the first watcher).
    void ensureLoaded();
    // Discards the answer and asks again; answers the new state.
    QCoro::Task<bool> refresh();

private:
    AsyncValue<bool> m_value;
};

} // namespace corvane
