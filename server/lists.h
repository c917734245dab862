#pragma once

#include "server/records.h"

#include <cstdint>
#include <string>

namespace pantrix::server {

struct Scope;

/// The lists the caller can see, by id, with the caller's role on each.
OrderedJson fetchLists(Scope& scope);
/// A new list owned by the caller (at most the configured number owned).
OrderedJson createList(Scope& scope, const std::string& name);
/// Owner only, guarded by the version.
OrderedJson renameList(Scope& scope, std::int64_t listId, const std::string& name,
                       std::int64_t version);
/// Owner only, guarded by the version: the list goes with its items,
/// stores, sections and members.
void deleteList(Scope& scope, std::int64_t listId, std::int64_t version);

/// One list as the caller sees it.
OrderedJson listRecord(Scope& scope, std::int64_t listId);

} // namespace pantrix::server
