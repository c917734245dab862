#pragma once

#include <cstdint>
#include <string>

namespace pantrix::server {

struct Scope;

inline constexpr const char* ownerRole = "owner";
inline constexpr const char* memberRole = "member";

/// The caller's role on the list. A list the caller may not see answers
/// the same 404 as a list that does not exist.
std::string requireAccess(Scope& scope, std::int64_t listId);

/// Like requireAccess, and a 403 with the given message for a member who
/// is not the owner.
void requireOwner(Scope& scope, std::int64_t listId, const char* refusal);

} // namespace pantrix::server
