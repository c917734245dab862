/*
 * Replays pending operations over a copy of the given records, so the input stays unchanged and
 * each operation works on what the earlier ones left. Operations are told apart by dynamic_cast,
 * and kinds that a projection has no branch for are passed over. An operation whose target is not
 * in the copy changes nothing.
 */
#include "local_projection.h"

#include <algorithm>

std::vector<ShoppingList> projectLists(const std::vector<ShoppingList>& lists, const OpList& ops)
{
    std::vector<ShoppingList> out = lists;
    for (const PendingOp* op : ops) {
        if (const auto* rename = dynamic_cast<const RenameListOp*>(op)) {
            for (auto& list : out) {
                if (list.id == rename->listId)
                    list.name = rename->name;
            }
        } else if (const auto* removal = dynamic_cast<const DeleteListOp*>(op)) {
            std::erase_if(out, [&](const ShoppingList& l) { return l.id == removal->listId; });
        }
    }
    return out;
}

std::vector<Store> projectStores(const std::vector<Store>& stores, const OpList& ops, const QString& listId)
{
    std::vector<Store> out = stores;
    for (const PendingOp* op : ops) {
        if (op->listId != listId)
            continue;
        if (const auto* add = dynamic_cast<const AddStoreOp*>(op)) {
            // The id is derived from the operation's client id, so a later rename or deletion in
            // the queue that names this local id finds the store.
            out.push_back(Store{localIdFor(add->clientId), add->name, 0, std::nullopt});
        } else if (const auto* rename = dynamic_cast<const RenameStoreOp*>(op)) {
            for (auto& store : out) {
                if (store.id == rename->storeId)
                    store.name = rename->name;
            }
        } else if (const auto* removal = dynamic_cast<const DeleteStoreOp*>(op)) {
            std::erase_if(out, [&](const Store& s) { return s.id == removal->storeId; });
        }
    }
    return out;
}

std::vector<Section> projectSections(const std::vector<Section>& sections, const OpList& ops, const QString& listId)
{
    std::vector<Section> out = sections;
    for (const PendingOp* op : ops) {
        if (op->listId != listId)
            continue;
        if (const auto* add = dynamic_cast<const AddSectionOp*>(op)) {
            out.push_back(Section{localIdFor(add->clientId), add->storeId, add->name, 0, std::nullopt});
        } else if (const auto* rename = dynamic_cast<const RenameSectionOp*>(op)) {
            for (auto& section : out) {
                if (section.id == rename->sectionId)
                    section.name = rename->name;
            }
        } else if (const auto* removal = dynamic_cast<const DeleteStoreOp*>(op)) {
            // Deleting a store takes its sections along; projectItems() clears the same store from
            // the items, so the projections agree.
            std::erase_if(out, [&](const Section& s) { return s.storeId == removal->storeId; });
        }
    }
    return out;
}

ListItem updatedItem(const ListItem& item, const UpdateItemOp& update)
{
    // Only a step from unchecked to checked counts. If an item checked at 10:00 gets another
    // update with checked set at 10:05, this is false and 10:05 is not passed on as its check
    // time.
    const bool checksNow = update.checked.value_or(false) && !item.checked;
    ListItem next = item.copyWith({
        .checked = update.checked,
        .checkedAt = checksNow ? std::optional<UtcTime>(update.at) : std::nullopt,
        .name = update.name,
        .notes = update.notes,
        .updatedAt = update.at,
    });
    // Store and section are replaced together, so a section of the previous store does not linger
    // after a move.
    if (update.placement) {
        next.storeId = update.placement->storeId;
        next.sectionId = update.placement->sectionId;
        next.updatedAt = update.at;
    }
    return next;
}

ListItem addedItem(const AddItemOp& add)
{
    return ListItem{.id = localIdFor(add.clientId), .listId = add.listId, .name = add.name, .checked = false,
                    .version = 0, .updatedAt = add.at};
}

std::vector<ListItem> projectItems(const std::vector<ListItem>& items, const OpList& ops, const QString& listId)
{
    std::vector<ListItem> out = items;
    for (const PendingOp* op : ops) {
        if (op->listId != listId)
            continue;
        if (const auto* add = dynamic_cast<const AddItemOp*>(op)) {
            out.push_back(addedItem(*add));
        } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(op)) {
            // The item may already be gone through an earlier operation in the queue; the update
            // is then skipped.
            const auto it = std::find_if(out.begin(), out.end(), [&](const ListItem& i) { return i.id == update->itemId; });
            if (it != out.end())
                *it = updatedItem(*it, *update);
        } else if (const auto* itemOp = dynamic_cast<const ItemOp*>(op)) {
            // A move to another list or a deletion: the item leaves this list.
            std::erase_if(out, [&](const ListItem& i) { return i.id == itemOp->itemId; });
        } else if (const auto* removal = dynamic_cast<const DeleteStoreOp*>(op)) {
            // The items outlive their store: they stay in the list without a store or section.
            for (auto& item : out) {
                if (item.storeId == removal->storeId) {
                    item.storeId = std::nullopt;
                    item.sectionId = std::nullopt;
                }
            }
        }
    }
    // Must be stable to keep replay order within each part: checked A, open B, checked C, open D
    // becomes B, D, A, C.
    std::stable_partition(out.begin(), out.end(), [](const ListItem& i) { return !i.checked; });
    return out;
}
