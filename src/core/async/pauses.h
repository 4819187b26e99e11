#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace corvane {

// The waits between steps of the engines and clients (500 ms, 1 s, 2000 ms...). Tests scale
// them down, to zero included, instead of sleeping for the production values.
class Pauses {
public:
    // Completes after `duration` times the scale; with a zero result it still lets the event
    // loop turn once.
    static QCoro::Task<> pause(std::chrono::milliseconds duration);
    static std::chrono::milliseconds scaled(std::chrono::milliseconds duration);
    static double scale();
    static void setScaleForTests(double scale); // 1 restores production values
    // Tests: sees the requested duration (before scaling) of every pause from now on; an empty
    // function stops it. Main thread only.
    static void setObserverForTests(std::function<void(std::chrono::milliseconds requested)> observer);
};

} // namespace corvane
