#pragma once

#include "vantrel_pantrix/features/lists/models.h"
#include "vantrel_pantrix/features/offline/pending_op.h"

#include <vector>

// What the screens see: the service's copy with the pending operations replayed
// over it, oldest first. Pure functions; only operations of the projected list
// count, except for the lists themselves.

using OpList = std::vector<const PendingOp*>;

std::vector<ShoppingList> projectLists(const std::vector<ShoppingList>& lists, const OpList& ops);
std::vector<Store> projectStores(const std::vector<Store>& stores, const OpList& ops, const QString& listId);
std::vector<Section> projectSections(const std::vector<Section>& sections, const OpList& ops, const QString& listId);
/// An item as an update leaves it.
ListItem updatedItem(const ListItem& item, const UpdateItemOp& update);
/// The item an add makes, under its local id.
ListItem addedItem(const AddItemOp& add);
/// Unchecked items first, then checked ones, each part in replay order.
std::vector<ListItem> projectItems(const std::vector<ListItem>& items, const OpList& ops, const QString& listId);
