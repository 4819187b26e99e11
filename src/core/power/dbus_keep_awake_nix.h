#pragma once

#include "core/power/keep_awake.h"

#include <QString>

#include <optional>

namespace corvane {

// Keep-awake through the desktop's screen saver service (org.freedesktop.ScreenSaver on the
// D-Bus session bus): Inhibit gives a cookie, UnInhibit with that cookie ends the hold.
class DbusKeepAwake : public KeepAwake {
public:
    static constexpr const char *logTitle = "KeepAwake";
    static constexpr const char *appName = "Corvane Local";

    // An empty address means the session bus of the environment.
    explicit DbusKeepAwake(const QString &busAddress = {}, int callTimeoutMs = 5000);
    ~DbusKeepAwake() override;

    QCoro::Task<bool> hold(QString reason) override;
    QCoro::Task<void> release() override;
    bool isHeld() const override { return m_cookie.has_value(); }

private:
    bool connect();

    QString m_busAddress;
    QString m_connectionName;
    int m_timeoutMs;
    bool m_connected = false;
    bool m_pending = false; // a hold is on its way; a release meanwhile ends it when it arrives
    bool m_releaseWanted = false;
    std::optional<uint> m_cookie;
};

} // namespace corvane
