#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <utility>

namespace corvane::test {

// Runs the event loop until a task ends and hands back its result, rethrowing what it threw.
// QCoro 0.8's waitFor never returns when the task throws, nor for a task that finished before
// the loop started (its quit comes before exec), which is what a call on a closed object does.
namespace detail {
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error, bool *done,
                     QEventLoop *loop) {
    try {
        out->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<> settleVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done, QEventLoop *loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

template <typename T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settle(std::move(task), &out, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

inline void await(QCoro::Task<> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settleVoid(std::move(task), &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

} // namespace corvane::test
