#pragma once

#include <functional>

namespace corvane {

// Runs `work` on a later turn of the calling thread's event loop, after the events already
// queued there (calls posted from one thread run in the order they were posted). The job
// primitives resume their waiters this way, never inside the call that woke them, so a
// release or a completion never runs a waiter's code on the caller's stack.
void postToEventLoop(std::function<void()> work);

} // namespace corvane
