#pragma once

#include "server/service_clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pantrix::server {

/// The answer to a request waiting for changes.
struct WaitAnswer {
    bool changed = false;
    /// The counter value the answer was given at.
    std::int64_t version = 0;
};

/// Requests waiting until something an account can see changes after the
/// version they name. Knows nothing of HTTP or the database: a write reports
/// after its commit which accounts it concerns (`notify`), and whoever owns a
/// registration removes it when its connection goes away (`remove`).
/// Each registration is answered exactly once, or removed unanswered.
/// Callbacks run on the thread that answers them, outside the lock.
/// Safe to use from several threads.
class ChangeWaiters {
public:
    using Id = std::uint64_t;
    using Callback = std::function<void(WaitAnswer)>;

    /// `clock` tells when a deadline has passed; it must not go backwards.
    explicit ChangeWaiters(std::shared_ptr<const ServiceClock> clock);

    /// Waits for a change seen by `account` after `since`, until `deadline`
    /// (in the clock's time). Gives the id for `remove`.
    Id add(std::int64_t account, std::int64_t since, Micros deadline, Callback callback);
    /// Drops a registration without answering it (its connection went away).
    /// False when it was already answered or removed.
    bool remove(Id id);
    /// After a write committed with counter value `version`: answers every
    /// registration of the accounts that can see its changes, when it waits
    /// for changes after a version below `version`.
    void notify(std::int64_t version, const std::vector<std::int64_t>& accounts);
    /// Answers every registration with "changed", so that each client syncs
    /// (writes may have gone unreported, as while the announcements of other
    /// instances could not be heard).
    void wakeAll();
    /// Answers every registration whose deadline has passed with "nothing
    /// changed". Gives how many were answered.
    std::size_t expire();
    /// The earliest deadline of the registrations, for a timer.
    std::optional<Micros> nextDeadline() const;
    /// Drops every registration unanswered (the service is stopping).
    void clear();
    /// Registrations waiting now.
    std::size_t size() const;
    /// Whether some registration waits: a write can skip working out whom
    /// it concerns when none does.
    bool anyWaiting() const { return size() > 0; }
    Micros now() const { return clock->now(); }

private:
    struct Waiter {
        std::int64_t account;
        std::int64_t since;
        Micros deadline;
        Callback callback;
    };
    using Due = std::vector<std::pair<Callback, WaitAnswer>>;

    /// Takes the registration out of every index; the lock is held.
    Callback takeLocked(Id id);

    std::shared_ptr<const ServiceClock> clock;
    mutable std::mutex mutex;
    Id nextId = 1;
    /// The highest version reported so far: "nothing changed" answers carry it.
    std::int64_t latest = 0;
    std::unordered_map<Id, Waiter> waiters;
    std::unordered_multimap<std::int64_t, Id> byAccount;
    std::multimap<Micros, Id> byDeadline;
};

/// A clock that only moves forward, for deadlines.
class SteadyServiceClock final : public ServiceClock {
public:
    Micros now() const override;
};

} // namespace pantrix::server
