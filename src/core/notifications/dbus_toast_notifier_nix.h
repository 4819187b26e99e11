#pragma once

#include "core/notifications/toast_notifier.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace corvane {

// Toasts through the desktop's notification service (org.freedesktop.Notifications on the
// D-Bus session bus). The program's toast ids map to the service's own ids, so that a toast
// with a known id replaces the one shown before.
class DbusToastNotifier : public QObject, public ToastNotifier {
    Q_OBJECT
public:
    // An empty address means the session bus of the environment.
    explicit DbusToastNotifier(const QString &busAddress = {}, int callTimeoutMs = 5000);
    ~DbusToastNotifier() override;

    QCoro::Task<ToastResult> initialise(const ToastInitSettings &settings) override;
    QCoro::Task<ToastResult> show(const Toast &toast) override;
    void setTapHandler(std::function<void()> handler) override { m_tapHandler = std::move(handler); }

    // The service's id of the last toast shown with this program id, or 0.
    uint serviceIdFor(int toastId) const { return m_serviceIds.value(toastId, 0); }

private slots:
    void onActionInvoked(uint id, const QString &actionKey);

private:
    QString m_busAddress;
    QString m_connectionName;
    int m_timeoutMs;
    bool m_connected = false;
    bool m_ready = false;
    ToastInitSettings m_settings;
    QHash<int, uint> m_serviceIds;
    std::function<void()> m_tapHandler;
};

} // namespace corvane
