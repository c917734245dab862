/*
 * Lets plain blocking code wait for a coroutine. A small wrapper coroutine awaits the task and
 * files its value or exception in a shared Outcome, which awaitTask() reads afterwards. The
 * wrapper starts as soon as it is called, so a task that finishes without suspending needs no
 * event loop.
 */
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

// Runs the event loop until a task has finished and gives its result, or
// rethrows what it threw. Fails (throws) when it does not finish within the limit.
namespace await_detail {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};
// Stands in for void, since std::optional<void> cannot exist.
struct Done {};

} // namespace await_detail

template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    using Stored = std::conditional_t<std::is_void_v<T>, await_detail::Done, T>;
    // Shared with the wrapper: after a timeout the task may still finish, and it then writes here
    // although awaitTask() has returned.
    auto outcome = std::make_shared<await_detail::Outcome<Stored>>();
    [](QCoro::Task<T> t, std::shared_ptr<await_detail::Outcome<Stored>> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
            } else {
                out->value.emplace(co_await t);
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        if (out->loop)
            out->loop->quit();
    }(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(timeoutMs);
        outcome->loop = &loop;
        loop.exec();
        // The loop is a local, so a late finish must not find a pointer to it.
        outcome->loop = nullptr;
        if (!outcome->done)
            throw std::runtime_error("task did not finish in time");
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}
