/*
 * Reads, adds and renames the sections of a list inside the transaction that the Scope carries.
 * Each public operation calls requireAccess before it touches a section, and lookups match the
 * list id as well as the section id, so a section of another list counts as not found. Writes
 * stamp the row with the transaction's seq and then read it back, so the answer has the same form
 * as a fetched record.
 */
#include "server/sections.h"

#include "server/access.h"
#include "server/add_keys.h"
#include "server/api_error.h"
#include "server/scope.h"
#include "server/service_config.h"
#include "server/validation.h"

#include <optional>

namespace pantrix::server {

namespace {

std::optional<OrderedJson> findSection(Scope& scope, std::int64_t listId, std::int64_t sectionId) {
    Statement select(scope.db(), std::string("SELECT ") + sectionColumns +
                                     " FROM sections c WHERE c.id = ?1 AND c.list_id = ?2");
    select.bind(1, sectionId).bind(2, listId);
    if (!select.step()) return std::nullopt;
    return sectionJson(select);
}

OrderedJson requireSection(Scope& scope, std::int64_t listId, std::int64_t sectionId) {
    auto section = findSection(scope, listId, sectionId);
    if (!section) throw notFound("section_not_found", "This section no longer exists.");
    return *section;
}

} // namespace

OrderedJson fetchSections(Scope& scope, std::int64_t listId) {
    requireAccess(scope, listId);
    Statement select(scope.db(), std::string("SELECT ") + sectionColumns +
                                     " FROM sections c WHERE c.list_id = ?1 ORDER BY c.id");
    select.bind(1, listId);
    // Made an array from the start, so a list without sections gives [] and not null.
    auto sections = OrderedJson::array();
    while (select.step()) sections.push_back(sectionJson(select));
    return sections;
}

AddResult addSection(Scope& scope, std::int64_t listId, const std::string& storeId,
                     const std::string& name, const std::string& clientId) {
    requireAccess(scope, listId);
    // A retried add is answered before the store and the limit are checked, so it succeeds even if
    // the store has filled up since. It returns the section as it is now, perhaps renamed. A
    // remembered key whose section is gone gives 409 instead of making the section again.
    if (const auto existing = recordForClientId(scope, listId, "section", clientId)) {
        if (auto section = findSection(scope, listId, *existing)) return {*section, false};
        throw ApiError(409, "already_removed",
                       "This section was added and then removed on another device.");
    }
    const auto store = parseId(storeId);
    Statement owner(scope.db(), "SELECT 1 FROM stores WHERE id = ?1 AND list_id = ?2");
    // The 0 only fills the parameter when the id does not parse; the test below then throws
    // without running the query. A store that belongs to another list gets the same answer as a
    // missing one.
    owner.bind(1, store.value_or(0)).bind(2, listId);
    if (!store || !owner.step()) throw notFound("store_not_found", "This store no longer exists.");
    Statement count(scope.db(), "SELECT COUNT(*) FROM sections WHERE store_id = ?1");
    count.bind(1, *store).step();
    // The count is taken before the insert, so with a limit of 3 a store holding 2 sections
    // accepts one more and a store holding 3 refuses.
    if (count.integer(0) >= scope.config.maxSectionsPerStore)
        throw ApiError(409, "section_count_limit",
                       "A store can have at most " + std::to_string(scope.config.maxSectionsPerStore) +
                           " sections.");
    Statement insert(scope.db(), "INSERT INTO sections (list_id, store_id, name, version, seq) "
                                 "VALUES (?1, ?2, ?3, 1, ?4) RETURNING id");
    const auto sectionId =
        insert.bind(1, listId).bind(2, *store).bind(3, name).bind(4, scope.seq()).insertedId();
    // Stored in the same transaction as the section, so a retry finds either both or neither.
    rememberClientId(scope, listId, "section", clientId, sectionId);
    return {requireSection(scope, listId, sectionId), true};
}

OrderedJson renameSection(Scope& scope, std::int64_t listId, std::int64_t sectionId,
                          const std::string& name, std::int64_t version) {
    requireAccess(scope, listId);
    const auto section = requireSection(scope, listId, sectionId);
    // The version has to be checked before the UPDATE, which has no version condition of its own
    // and would overwrite another device's change. A rename of version 3 stores version 4.
    requireVersion(section["version"].get<std::int64_t>(), version,
                   "This section was changed on another device.");
    Statement update(scope.db(),
                     "UPDATE sections SET name = ?1, version = version + 1, seq = ?2 WHERE id = ?3");
    update.bind(1, name).bind(2, scope.seq()).bind(3, sectionId).run();
    return requireSection(scope, listId, sectionId);
}

} // namespace pantrix::server
