#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace pantrix::server {

/// Hears the writes that other instances of the service commit to a shared
/// PostgreSQL database (LISTEN on the changes channel), on a thread and a
/// connection of its own. When the connection is lost it reconnects, with a
/// growing pause, and reports that it may have missed some.
class ChangeListener {
public:
    struct Handlers {
        /// A write of another instance committed with counter `seq` by `writer`.
        std::function<void(std::int64_t seq, std::int64_t writer)> changed;
        /// Listening again after a lost connection: announcements may have
        /// been missed meanwhile.
        std::function<void()> resumed;
    };

    ChangeListener(std::string location, std::string channel, std::string instance, Handlers handlers);
    ~ChangeListener();
    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;

    /// Whether it listens now (for tests).
    bool listening() const { return connected.load(); }

private:
    void run();
    /// Listens until the connection is lost (false) or the listener stops (true).
    bool listenOnce(bool resumed);
    /// Waits `milliseconds` unless stopped first; true when stopped.
    bool pause(int milliseconds);

    std::string location;
    std::string channel;
    std::string instance;
    Handlers handlers;
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> connected{false};
    std::thread thread;
};

} // namespace pantrix::server
