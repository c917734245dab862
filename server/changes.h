#pragma once

#include <cstdint>
#include <optional>

namespace pantrix::server {

struct Scope;
class Transaction;

/// Notes that a record went away in this transaction. A removal with a
/// user id concerns only that person (a list they lost); one without
/// concerns everybody who can see the list.
void recordRemoval(Scope& scope, const char* kind, std::int64_t recordId, std::int64_t listId,
                   std::optional<std::int64_t> userId = std::nullopt);

/// Drops earlier removals of a record that is back where it was removed
/// from (an item moved back, a person shared a list again), so that a sync
/// never reports both the record and its removal.
void forgetRemovals(Scope& scope, const char* kind, std::int64_t recordId, std::int64_t listId,
                    std::optional<std::int64_t> userId = std::nullopt);

/// Forgets removals noted before the cutoff and expired tokens; a sync from
/// before the newest forgotten removal is answered in full.
void pruneHistory(Transaction& tx, std::int64_t cutoffMicros, std::int64_t nowMicros);

/// The oldest counter value from which removals are complete.
std::int64_t removalsFloor(Transaction& tx);

} // namespace pantrix::server
