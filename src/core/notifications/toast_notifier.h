#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace corvane {

// What the program registers with the desktop's notification system once at start-up.
struct ToastInitSettings {
    QString appName;
    QString appUserModelId; // Windows application identifier, reverse-domain form
    QString guid;           // Windows toast activator, 8-4-4-4-12 hexadecimal
    QString iconPath;
    QString defaultActionName; // the click action, for systems that show one
};

// Progress details for systems that draw progress bars.
struct ToastProgress {
    bool indeterminate = false;
    int value = 0;
    int maximum = 100;
    QString channelId; // a low-importance channel on systems that have channels
};

struct Toast {
    int id = 0; // a later toast with the same id replaces the earlier one where the system allows
    QString title;
    QString body;
    std::optional<ToastProgress> progress;
};

struct ToastResult {
    bool ok = false;
    QString error; // Spanish, for the log
};

// One local notification facility per platform.
class ToastNotifier {
public:
    virtual ~ToastNotifier() = default;
    // Fails when the system has no notification facility to speak to.
    virtual QCoro::Task<ToastResult> initialise(const ToastInitSettings &settings) = 0;
    virtual QCoro::Task<ToastResult> show(const Toast &toast) = 0;
    // Called when the user clicks a toast.
    virtual void setTapHandler(std::function<void()> handler) = 0;
};

} // namespace corvane
