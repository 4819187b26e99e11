#include "sync/job/event_loop_post.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

namespace corvane {

namespace {
// One receiver per thread, so queued calls run on the thread that posted them.
QObject *threadContext() {
    thread_local std::unique_ptr<QObject> context = std::make_unique<QObject>();
    return context.get();
}
} // namespace

void postToEventLoop(std::function<void()> work) {
    QMetaObject::invokeMethod(threadContext(), std::move(work), Qt::QueuedConnection);
}

} // namespace corvane
