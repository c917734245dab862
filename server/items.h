#pragma once

#include "server/records_add.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pantrix::server {

struct Scope;

/// The changes of an item update; absent fields stay as they are.
struct ItemPatch {
    std::optional<std::string> name;
    std::optional<std::string> notes;  // "" clears them
    std::optional<bool> checked;
    bool placement = false;  // when true, the item is filed under store/section
    std::optional<std::string> storeId;
    std::optional<std::string> sectionId;
    std::int64_t version = 0;
};

OrderedJson fetchItems(Scope& scope, std::int64_t listId);
AddResult addItem(Scope& scope, std::int64_t listId, const std::string& name,
                  const std::string& clientId);
OrderedJson updateItem(Scope& scope, std::int64_t listId, std::int64_t itemId, const ItemPatch& patch);
void deleteItem(Scope& scope, std::int64_t listId, std::int64_t itemId, std::int64_t version);
/// Moves the item to another list the caller can edit; it leaves its store
/// and section behind, which belong to the first list.
OrderedJson moveItem(Scope& scope, std::int64_t listId, std::int64_t itemId,
                     const std::string& targetListId, std::int64_t version);

} // namespace pantrix::server
