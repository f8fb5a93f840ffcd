#pragma once

#include <QCoroTask>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel::test {

namespace detail {
template <typename T> struct TaskState
{
    std::optional<T> value;
    bool done = false;
};

template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    state->value = co_await std::move(task);
    state->done = true;
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::shared_ptr<TaskState<bool>> state)
{
    co_await std::move(task);
    state->value = true;
    state->done = true;
}
} // namespace detail

// Spins the event loop until the task completes; returns nothing when it did not finish in time,
// so a hanging coroutine fails its test instead of hanging the suite.
template <typename T>
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto state = std::make_shared<detail::TaskState<T>>();
    detail::drive(std::move(task), state);
    static_cast<void>(QTest::qWaitFor([&] { return state->done; }, int(timeout.count())));
    return state->done ? state->value : std::nullopt;
}

inline bool runVoidTask(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto state = std::make_shared<detail::TaskState<bool>>();
    detail::driveVoid(std::move(task), state);
    static_cast<void>(QTest::qWaitFor([&] { return state->done; }, int(timeout.count())));
    return state->done;
}

} // namespace quorvel::test
