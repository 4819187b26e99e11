#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace corvane {

// Keeps the display awake while a long job of the user runs. Holding it twice is holding it
// once; releasing what is not held does nothing. A system that refuses (or has no such
// facility) is logged as a warning and the job goes on: neither call fails to its caller.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;

    // True when the system accepted the request.
    virtual QCoro::Task<bool> hold(QString reason) = 0;
    virtual QCoro::Task<void> release() = 0;
    virtual bool isHeld() const = 0;

    // The facility of this platform (the desktop's screen saver service on Linux).
    static std::unique_ptr<KeepAwake> makeForPlatform();
};

} // namespace corvane
