#pragma once

#include <QFuture>
#include <QTest>

// Runs the event loop until the future has finished (or five seconds pass).
template <typename T>
bool waitFor(const QFuture<T>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 5000);
}

template <typename T>
T resultOf(const QFuture<T>& future)
{
    if (!waitFor(future))
        throw std::runtime_error("future did not finish");
    return future.result();
}

// The value the crash test writes with each counter: large enough that a
// save takes a while, and tied to the counter so a torn file would show.
inline QString bulkFor(int counter)
{
    return QString::number(counter).repeated(100000);
}
