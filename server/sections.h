#pragma once

#include "server/records_add.h"

#include <cstdint>
#include <string>

namespace pantrix::server {

struct Scope;

OrderedJson fetchSections(Scope& scope, std::int64_t listId);
/// A new section of a store of the same list.
AddResult addSection(Scope& scope, std::int64_t listId, const std::string& storeId,
                     const std::string& name, const std::string& clientId);
OrderedJson renameSection(Scope& scope, std::int64_t listId, std::int64_t sectionId,
                          const std::string& name, std::int64_t version);

} // namespace pantrix::server
