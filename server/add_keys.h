#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pantrix::server {

struct Scope;

/// Adds are idempotent per list and client id: the first add of a client id
/// remembers the record it made, and a retry finds it again.
std::optional<std::int64_t> recordForClientId(Scope& scope, std::int64_t listId, const char* kind,
                                              const std::string& clientId);
void rememberClientId(Scope& scope, std::int64_t listId, const char* kind,
                      const std::string& clientId, std::int64_t recordId);

/// A client id as sent with an add: non-empty text of at most 100 bytes.
void checkClientId(const std::string& clientId);

} // namespace pantrix::server
