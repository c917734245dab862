#pragma once

#include "server/records_add.h"

#include <cstdint>
#include <string>

namespace pantrix::server {

struct Scope;

/// Everybody with access to the list, the owner first; any member may ask.
OrderedJson fetchMembers(Scope& scope, std::int64_t listId);
/// Owner only. An address without an account gets one without a password.
/// Sharing with somebody who already has access answers their record.
AddResult shareList(Scope& scope, std::int64_t listId, const std::string& email);
/// Owner only; the owner cannot be removed.
void revokeMember(Scope& scope, std::int64_t listId, std::int64_t userId);

} // namespace pantrix::server
