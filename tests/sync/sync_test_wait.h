#pragma once

#include "support/await_task.h"

namespace corvane::test {

// The sales tests' name for the shared wait: runs the loop until the task ends, rethrowing
// what it threw.
template <typename T> T waitTask(QCoro::Task<T> task) {
    return await(std::move(task));
}

} // namespace corvane::test
