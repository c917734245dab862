#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pantrix::server {

/// A few threads for password hashing, shared fairly: each client address
/// has its own queue and the addresses take turns, so one client sending
/// many sign-ins cannot hold every thread while others wait.
class HashingQueue {
public:
    HashingQueue(std::size_t threads, std::size_t perClient);
    ~HashingQueue();
    HashingQueue(const HashingQueue&) = delete;
    HashingQueue& operator=(const HashingQueue&) = delete;

    /// Queues the job behind the client's earlier ones. False (and nothing
    /// queued) when that client already has its share waiting or running.
    bool submit(const std::string& client, std::function<void()> job);
    /// Runs what is running to its end, drops what waits, joins the threads.
    void stop();

private:
    void serve();

    const std::size_t perClient;
    std::mutex lock;
    std::condition_variable wake;
    std::map<std::string, std::deque<std::function<void()>>> waiting;
    std::map<std::string, std::size_t> pending;  // waiting + running, per client
    std::deque<std::string> turns;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace pantrix::server
