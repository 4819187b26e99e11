#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace corvane::test {

namespace detail {
template <typename T>
QCoro::Task<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>> catching(QCoro::Task<T> task,
                                                                                    std::exception_ptr &error) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return true;
        } else {
            T result = co_await std::move(task);
            co_return std::move(result);
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}
} // namespace detail

// QCoro::waitFor that also ends on a failure (QCoro 0.8's own never returns then) and
// rethrows it. The result type needs no default constructor.
template <typename T> T waitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    auto result = QCoro::waitFor(detail::catching<T>(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace corvane::test
