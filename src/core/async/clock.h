#pragma once

#include <QDateTime>

#include <functional>

namespace corvane {

// The program's one reading of the current time, replaceable in tests (token expiry,
// registration times).
class Clock {
public:
    static QDateTime nowUtc();
    static QDateTime nowLocal();
    // Replaces the time source; an empty function restores the system clock.
    static void setForTests(std::function<QDateTime()> now);
};

} // namespace corvane
