/*
 * Keeps a table of client ids and the records their adds made. An add is expected to look its id
 * up first and to remember it once the record exists; both steps run on the scope's connection.
 */
#include "server/add_keys.h"

#include "server/api_error.h"
#include "server/scope.h"

namespace pantrix::server {

std::optional<std::int64_t> recordForClientId(Scope& scope, std::int64_t listId, const char* kind,
                                              const std::string& clientId) {
    // Kind and list belong to the key, so one client id used in two lists names two separate adds.
    Statement find(scope.db(), "SELECT record_id FROM add_keys "
                               "WHERE list_id = ?1 AND kind = ?2 AND client_id = ?3");
    find.bind(1, listId).bind(2, std::string_view(kind)).bind(3, clientId);
    if (!find.step()) return std::nullopt;
    return find.integer(0);
}

void rememberClientId(Scope& scope, std::int64_t listId, const char* kind,
                      const std::string& clientId, std::int64_t recordId) {
    Statement insert(scope.db(), "INSERT INTO add_keys (list_id, kind, client_id, record_id) "
                                 "VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, listId).bind(2, std::string_view(kind)).bind(3, clientId).bind(4, recordId);
    insert.run();
}

void checkClientId(const std::string& clientId) {
    // size() counts bytes: 51 two-byte UTF-8 letters make 102 and are refused.
    if (clientId.empty() || clientId.size() > 100)
        throw badRequest("\"clientId\" must be between 1 and 100 characters.");
}

} // namespace pantrix::server
