/*
 * Runs jobs on a fixed set of threads so that clients take turns. submit files a job under its
 * client; each thread loops in serve, taking the front client's oldest job and moving that client
 * to the back if more wait. One mutex covers the maps, the turn list and the stop flag, while jobs
 * run outside it.
 */
#include "server/hashing_queue.h"

namespace pantrix::server {

HashingQueue::HashingQueue(std::size_t count, std::size_t perClient) : perClient(perClient) {
    for (std::size_t i = 0; i < (count ? count : 1); ++i) threads.emplace_back([this] { serve(); });
}

HashingQueue::~HashingQueue() { stop(); }

bool HashingQueue::submit(const std::string& client, std::function<void()> job) {
    {
        const std::lock_guard hold(lock);
        if (stopping) return false;
        auto& count = pending[client];
        if (count >= perClient) return false;
        ++count;
        auto& queue = waiting[client];
        // A client stands in turns once while it has waiting jobs, so only the first of them adds
        // it; a second entry could make serve pop an empty deque.
        if (queue.empty()) turns.push_back(client);
        queue.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
}

void HashingQueue::stop() {
    {
        const std::lock_guard hold(lock);
        if (stopping && threads.empty()) return;
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads)
        if (t.joinable()) t.join();
    threads.clear();
    const std::lock_guard hold(lock);
    waiting.clear();
    turns.clear();
}

void HashingQueue::serve() {
    for (;;) {
        std::function<void()> job;
        std::string client;
        {
            std::unique_lock hold(lock);
            wake.wait(hold, [this] { return stopping || !turns.empty(); });
            if (stopping) return;
            client = std::move(turns.front());
            turns.pop_front();
            auto& queue = waiting[client];
            job = std::move(queue.front());
            queue.pop_front();
            // The client's next job waits for every other client's turn.
            if (queue.empty()) waiting.erase(client);
            else turns.push_back(client);
        }
        job();
        const std::lock_guard hold(lock);
        // Counted down only after the run: with perClient 2, one running and one waiting job make
        // submit refuse a third.
        if (--pending[client] == 0) pending.erase(client);
    }
}

} // namespace pantrix::server
