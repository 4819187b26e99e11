#pragma once

#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/exception_text.h"

#include "core/log/app_logger.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

namespace corvane {

namespace detail {
void logDetachedFailure(std::exception_ptr error, const QString &title, const QString &key);

template <typename T> QCoro::Task<> awaitAndLog(QCoro::Task<T> task, QString title, QString key) {
    try {
        co_await std::move(task);
    } catch (...) {
        logDetachedFailure(std::current_exception(), title, key);
    }
}
} // namespace detail

// Fire and forget: lets an already started task run on without anyone awaiting it (a timer
// tick's pass, the first pass at start) and logs its failure instead of losing it. A
// CancelledSyncException is logged at level info "Tarea cancelada"; any other failure at level
// error "Error no controlado en tarea: " + its text, under `title` and `key`. The result of the
// task is dropped.
template <typename T> void startDetached(QCoro::Task<T> task, const QString &title, const QString &key = {}) {
    detail::awaitAndLog<T>(std::move(task), title, key);
}

} // namespace corvane
