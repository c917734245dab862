#include "server/sync.h"

#include "server/changes.h"
#include "server/scope.h"

#include <string>

namespace pantrix::server {

namespace {

// Records of the caller's lists. An incremental answer holds those changed
// after ?2 and every record of a list the caller joined after ?2; the two
// halves are separate selects so that each one can use the (list, seq) index.
std::string recordQuery(const char* columns, const char* table, const char* alias,
                        const char* order, bool full) {
    const std::string orderBy = order ? std::string(" ORDER BY ") + order : std::string();
    const std::string listKey = std::string(alias) + (std::string(table) == "lists" ? ".id" : ".list_id");
    const std::string select = std::string("SELECT ") + columns + " FROM " + table + " " + alias +
                               " JOIN memberships m ON m.list_id = " + listKey +
                               " WHERE m.user_id = ?1";
    if (full) return select + orderBy;
    return select + " AND m.since <= ?2 AND " + alias + ".seq > ?2 UNION ALL " + select +
           " AND m.since > ?2" + orderBy;
}

// The removals that a caller (?1) sees after a counter value (?2): their own
// list removals only while they still lack access; removals inside a list for
// whoever can see that list now.
constexpr const char* removalsSeen =
    "FROM removals r WHERE r.seq > ?2 AND ("
    " (r.user_id = ?1 AND NOT EXISTS (SELECT 1 FROM memberships x"
    "   WHERE x.list_id = r.list_id AND x.user_id = ?1))"
    " OR (r.user_id IS NULL AND EXISTS (SELECT 1 FROM memberships x"
    "   WHERE x.list_id = r.list_id AND x.user_id = ?1)))";

struct RecordTable {
    const char* table;
    const char* alias;
};
constexpr RecordTable recordTables[] = {
    {"lists", "l"}, {"items", "i"}, {"stores", "s"}, {"sections", "c"}};

template <typename Reader>
OrderedJson collect(Scope& scope, const std::string& sql, std::int64_t since, Reader read) {
    Statement select(scope.db(), sql);
    select.bind(1, scope.userId);
    if (sql.find("?2") != std::string::npos) select.bind(2, since);
    auto rows = OrderedJson::array();
    while (select.step()) rows.push_back(read(select));
    return rows;
}

OrderedJson removalsAfter(Scope& scope, std::int64_t since) {
    Statement select(scope.db(), std::string("SELECT r.kind, r.record_id, r.list_id ") +
                                     removalsSeen + " ORDER BY r.seq, r.rowid");
    select.bind(1, scope.userId).bind(2, since);
    auto removed = OrderedJson::array();
    while (select.step()) {
        OrderedJson removal;
        const auto kind = select.text(0);
        removal["kind"] = kind;
        removal["id"] = std::to_string(select.integer(1));
        removal["listId"] =
            kind == "list" ? OrderedJson(nullptr) : OrderedJson(std::to_string(select.integer(2)));
        removed.push_back(std::move(removal));
    }
    return removed;
}

bool exists(Scope& scope, const std::string& sql, std::int64_t since) {
    Statement select(scope.db(), "SELECT EXISTS (" + sql + ")");
    select.bind(1, scope.userId).bind(2, since);
    select.step();
    return select.integer(0) != 0;
}

bool answerIsFull(Scope& scope, std::optional<std::int64_t> since, std::int64_t counter) {
    return !since || *since > counter || *since < removalsFloor(scope.tx);
}

} // namespace

ChangeCheck checkChanges(Scope& scope, std::int64_t since) {
    const auto counter = scope.tx.counter();
    if (answerIsFull(scope, since, counter)) return {true, counter};
    for (const auto& [table, alias] : recordTables) {
        if (exists(scope, recordQuery("1", table, alias, nullptr, false), since))
            return {true, counter};
    }
    return {exists(scope, std::string("SELECT 1 ") + removalsSeen, since), counter};
}

std::vector<std::int64_t> accountsSeeing(Scope& scope, std::int64_t seq) {
    // Every change of a transaction is in a list the writer can see at its end,
    // or it is a removal (kept with the list's id). Members of a list whose
    // records carry `seq` see them; a person who joined at `seq` sees the whole
    // list; removals go to whom the sync gives them.
    static const std::string sql = [] {
        std::string touched;
        for (const auto& record : recordTables) {
            const std::string table = record.table;
            const std::string listKey = table == "lists" ? "id" : "list_id";
            touched += " OR EXISTS (SELECT 1 FROM " + table + " WHERE " + listKey +
                       " = w.list_id AND seq = ?2)";
        }
        return "SELECT m.user_id FROM memberships m WHERE m.list_id IN ("
               "  SELECT w.list_id FROM memberships w WHERE w.user_id = ?1 AND (FALSE" + touched + ")"
               "  UNION SELECT r.list_id FROM removals r WHERE r.seq = ?2 AND r.user_id IS NULL)"
               " UNION SELECT m.user_id FROM memberships m WHERE m.since = ?2 AND m.list_id IN ("
               "  SELECT w.list_id FROM memberships w WHERE w.user_id = ?1)"
               " UNION SELECT r.user_id FROM removals r WHERE r.seq = ?2 AND r.user_id IS NOT NULL"
               "  AND NOT EXISTS (SELECT 1 FROM memberships x WHERE x.list_id = r.list_id"
               "   AND x.user_id = r.user_id)";
    }();
    Statement select(scope.db(), sql);
    select.bind(1, scope.userId).bind(2, seq);
    std::vector<std::int64_t> accounts;
    while (select.step()) accounts.push_back(select.integer(0));
    return accounts;
}

OrderedJson fetchChanges(Scope& scope, std::optional<std::int64_t> since) {
    const auto counter = scope.tx.counter();
    const bool full = answerIsFull(scope, since, counter);
    const auto from = full ? 0 : *since;
    OrderedJson answer;
    answer["version"] = counter;
    answer["full"] = full;
    answer["lists"] = collect(scope, recordQuery(listColumns, "lists", "l", "1", full), from,
                              listJson);
    answer["items"] = collect(scope, recordQuery(itemColumns, "items", "i", "2, 1", full),
                              from, itemJson);
    answer["stores"] = collect(
        scope, recordQuery(storeColumns, "stores", "s", "4, 1", full), from, storeJson);
    answer["sections"] = collect(scope,
                                 recordQuery(sectionColumns, "sections", "c", "5, 1", full),
                                 from, sectionJson);
    answer["removed"] = full ? OrderedJson::array() : removalsAfter(scope, from);
    return answer;
}

} // namespace pantrix::server
