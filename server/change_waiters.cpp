/*
 * Holds waiting requests in one owning map, with two indexes by account and by deadline that carry
 * just ids. Every answer takes the same path: under the mutex takeLocked removes the registration
 * from all three and its callback joins a local list, which runs after the mutex is released. A
 * callback may therefore call back into this class without deadlock.
 */
#include "server/change_waiters.h"

#include <algorithm>
#include <chrono>

namespace pantrix::server {

namespace {

template <typename Multimap, typename Key, typename Id>
void eraseEntry(Multimap& index, const Key& key, Id id) {
    // Several ids can share a key, so erasing by key alone would also drop the other waiters of
    // that account or deadline.
    auto [from, to] = index.equal_range(key);
    for (auto it = from; it != to; ++it) {
        if (it->second == id) {
            index.erase(it);
            return;
        }
    }
}

} // namespace

Micros SteadyServiceClock::now() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

ChangeWaiters::ChangeWaiters(std::shared_ptr<const ServiceClock> clock) : clock(std::move(clock)) {}

ChangeWaiters::Id ChangeWaiters::add(std::int64_t account, std::int64_t since, Micros deadline,
                                     Callback callback) {
    std::lock_guard lock(mutex);
    const Id id = nextId++;
    waiters.emplace(id, Waiter{account, since, deadline, std::move(callback)});
    byAccount.emplace(account, id);
    byDeadline.emplace(deadline, id);
    return id;
}

ChangeWaiters::Callback ChangeWaiters::takeLocked(Id id) {
    const auto it = waiters.find(id);
    if (it == waiters.end()) return nullptr;
    auto callback = std::move(it->second.callback);
    // The index entries go first, because their keys are read from the waiter that the last erase
    // destroys.
    eraseEntry(byAccount, it->second.account, id);
    eraseEntry(byDeadline, it->second.deadline, id);
    waiters.erase(it);
    return callback;
}

// False can also mean that another thread has taken the callback and has yet to run it.
bool ChangeWaiters::remove(Id id) {
    Callback dropped;
    {
        std::lock_guard lock(mutex);
        dropped = takeLocked(id);
    }
    // The callback (and what it holds) is destroyed outside the lock.
    return dropped != nullptr;
}

void ChangeWaiters::notify(std::int64_t version, const std::vector<std::int64_t>& accounts) {
    Due due;
    {
        std::lock_guard lock(mutex);
        latest = std::max(latest, version);
        // Ids are collected before any is taken, as takeLocked erases from the very index being
        // walked.
        std::vector<Id> ids;
        for (const auto account : accounts) {
            auto [from, to] = byAccount.equal_range(account);
            for (auto it = from; it != to; ++it) {
                // With version 6, a waiter since 5 is answered and one since 6 keeps waiting.
                if (waiters.at(it->second).since < version) ids.push_back(it->second);
            }
        }
        for (const auto id : ids) {
            // An account listed twice yields its ids twice; the second take gives an empty
            // callback and is skipped.
            if (auto callback = takeLocked(id)) due.emplace_back(std::move(callback), WaitAnswer{true, version});
        }
    }
    for (auto& [callback, answer] : due) callback(answer);
}

void ChangeWaiters::wakeAll() {
    Due due;
    {
        std::lock_guard lock(mutex);
        while (!waiters.empty()) {
            const auto id = waiters.begin()->first;
            if (auto callback = takeLocked(id)) due.emplace_back(std::move(callback), WaitAnswer{true, latest});
        }
    }
    for (auto& [callback, answer] : due) callback(answer);
}

std::size_t ChangeWaiters::expire() {
    Due due;
    {
        std::lock_guard lock(mutex);
        const auto now = clock->now();
        // The index is sorted by deadline, so the loop stops at the first one still ahead. A
        // deadline equal to now has passed.
        while (!byDeadline.empty() && byDeadline.begin()->first <= now) {
            const auto id = byDeadline.begin()->second;
            const auto since = waiters.at(id).since;
            // A client is never sent back behind its own version: since 12 with latest 9 answers
            // 12.
            due.emplace_back(takeLocked(id), WaitAnswer{false, std::max(since, latest)});
        }
    }
    for (auto& [callback, answer] : due) callback(answer);
    return due.size();
}

std::optional<Micros> ChangeWaiters::nextDeadline() const {
    std::lock_guard lock(mutex);
    if (byDeadline.empty()) return std::nullopt;
    return byDeadline.begin()->first;
}

void ChangeWaiters::clear() {
    // Declared outside the locked block so that it outlives the lock.
    std::unordered_map<Id, Waiter> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(waiters);
        byAccount.clear();
        byDeadline.clear();
    }
    // The callbacks go outside the lock: dropping one may end a connection.
}

std::size_t ChangeWaiters::size() const {
    std::lock_guard lock(mutex);
    return waiters.size();
}

} // namespace pantrix::server
