/*
 * Keeps the log of removed records that syncs read, and trims it. Removals are stamped with the
 * transaction's counter value; pruning deletes the oldest and raises a stored floor, which tells
 * from where the log is still complete.
 */
#include "server/changes.h"

#include "server/scope.h"

namespace pantrix::server {

void recordRemoval(Scope& scope, const char* kind, std::int64_t recordId, std::int64_t listId,
                   std::optional<std::int64_t> userId) {
    Statement insert(scope.db(),
                     "INSERT INTO removals (seq, kind, record_id, list_id, user_id, at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, scope.seq()).bind(2, std::string_view(kind)).bind(3, recordId).bind(4, listId);
    insert.bind(5, userId).bind(6, scope.now);
    insert.run();
}

void forgetRemovals(Scope& scope, const char* kind, std::int64_t recordId, std::int64_t listId,
                    std::optional<std::int64_t> userId) {
    Statement drop(scope.db(),
                   "DELETE FROM removals WHERE kind = ?1 AND record_id = ?2 AND list_id = ?3 "
                   "AND user_id IS NOT DISTINCT FROM ?4");
    drop.bind(1, std::string_view(kind)).bind(2, recordId).bind(3, listId).bind(4, userId);
    drop.run();
}

void pruneHistory(Transaction& tx, std::int64_t cutoffMicros, std::int64_t nowMicros) {
    Statement newest(tx.db(), "SELECT MAX(seq) FROM removals WHERE at < ?1");
    newest.bind(1, cutoffMicros);
    newest.step();
    // MAX gives a row even when nothing is old enough, and its value is then NULL.
    if (!newest.isNull(0)) {
        // The floor never sinks: at 40, a newest of 30 leaves it at 40.
        Statement floor(tx.db(),
                        "UPDATE meta SET value = CASE WHEN value < ?1 THEN ?1 ELSE value END "
                        "WHERE key = 'removals_floor'");
        floor.bind(1, newest.integer(0)).run();
        // Deleting by seq rather than by time leaves no gaps above the floor. If 12 is the newest
        // old one, 11 goes too, whatever its time.
        Statement drop(tx.db(), "DELETE FROM removals WHERE seq <= ?1");
        drop.bind(1, newest.integer(0)).run();
    }
    Statement expired(tx.db(), "DELETE FROM tokens WHERE expires_at <= ?1");
    expired.bind(1, nowMicros).run();
}

std::int64_t removalsFloor(Transaction& tx) {
    // Relies on the row being there, as pruneHistory updates it but does not insert it.
    Statement floor(tx.db(), "SELECT value FROM meta WHERE key = 'removals_floor'");
    floor.step();
    return floor.integer(0);
}

} // namespace pantrix::server
