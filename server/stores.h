#pragma once

#include "server/records_add.h"

#include <cstdint>
#include <string>

namespace pantrix::server {

struct Scope;

OrderedJson fetchStores(Scope& scope, std::int64_t listId);
/// At most the configured number of stores per list ("store_count_limit").
AddResult addStore(Scope& scope, std::int64_t listId, const std::string& name,
                   const std::string& clientId);
OrderedJson renameStore(Scope& scope, std::int64_t listId, std::int64_t storeId,
                        const std::string& name, std::int64_t version);
/// Deletes the store and its sections; its items stay on the list with
/// neither store nor section, each one version further.
void deleteStore(Scope& scope, std::int64_t listId, std::int64_t storeId, std::int64_t version);

} // namespace pantrix::server
