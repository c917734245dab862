/*
 * Updates a finished grouping in place for a few changed items instead of grouping the list again.
 * regroupItems notes the oldest unchanged item of a full checked group, removes the old versions
 * of all items, inserts the new ones, and lets limitChecked restore the size of the checked group.
 * The Regrouper carries out these steps on the caller's grouping and records the touched groups in
 * the caller's parts. A step that returns false ends the update at once, with earlier steps left
 * applied.
 */
#include "vantrel_pantrix/core/group_keys_regroup.h"

#include "vantrel_pantrix/core/group_keys.h"

#include <algorithm>

namespace {

// True only when exactly one item went, so the caller learns if the item was not where it looked.
bool eraseById(std::vector<ListItem>& items, const QString& id)
{
    return std::erase_if(items, [&](const ListItem& item) { return item.id == id; }) == 1;
}

// This is the same membership test storeGroupFor makes, so both choose the same block for an item.
bool hasSection(const StoreGroup& group, const std::optional<QString>& sectionId)
{
    return sectionId && std::any_of(group.storeSections.begin(), group.storeSections.end(),
                                    [&](const Section& s) { return s.id == *sectionId; });
}

// Derives the visible fields from the blocks as storeGroupFor does, and has to run whenever a
// block comes or goes. An unsectioned block implies unsectioned items, since empty blocks are not
// kept.
void refreshVisible(StoreGroup& group)
{
    group.visibleSectionIds.clear();
    group.hasUnsectioned = false;
    if (group.collapsed)
        return;
    for (const SectionBlock& block : group.blocks) {
        if (block.unsectioned)
            group.hasUnsectioned = true;
        else
            group.visibleSectionIds.append(block.section.id);
    }
}

/// The items with one more, in the order `groupList` gives them under the scope.
std::vector<ListItem> withItem(const std::vector<ListItem>& items, const ListItem& added, const QString& scope,
                               const GroupingFrame& frame)
{
    // The stored items are in saved order, but groupList passes items to orderItems in projection
    // order. Sorting first gives orderItems the same input here.
    std::vector<ListItem> all = items;
    all.push_back(added);
    std::stable_sort(all.begin(), all.end(), frame.projectedBefore);
    return orderItems(all, scope, *frame.order);
}

// Keeps references to the grouping, frame and parts, so it must not outlive them. The frame's
// stores, sections, order and projectedBefore must be set; only items may be null, in which case a
// needed refill fails.
class Regrouper {
public:
    Regrouper(ListGrouping& grouping, const GroupingFrame& frame, RegroupedParts& parts)
        : grouping(grouping), frame(frame), parts(parts)
    {
        for (const Store& store : *frame.stores)
            storeIds.insert(store.id);
    }

    // Expects the item as it was before the change, because its old checked state, store and
    // section decide where it is looked for.
    bool remove(const ListItem& item)
    {
        if (item.checked) {
            if (!grouping.checkedGroup)
                return true;
            std::vector<ListItem>& shown = grouping.checkedGroup->items;
            if (!eraseById(shown, item.id))
                return true; // not shown (past its 24 hours)
            parts.checked = true;
            return !shown.empty();
        }
        StoreGroup* group = groupOf(item);
        if (!group)
            return false;
        parts.storeIds.insert(group->store.id);
        --group->itemCount;
        // The Unknown Store group exists only while it has items, so losing the last one means a
        // group goes.
        if (group->kind == StoreGroup::Kind::UnknownStore)
            return eraseById(group->items, item.id) && !group->items.empty();
        const bool inSection = hasSection(*group, item.sectionId);
        const auto block = std::find_if(group->blocks.begin(), group->blocks.end(), [&](const SectionBlock& b) {
            return inSection ? !b.unsectioned && b.section.id == *item.sectionId : b.unsectioned;
        });
        if (block == group->blocks.end() || !eraseById(block->items, item.id))
            return false;
        // The last item takes its block with it, while the group of a real store stays even when
        // empty.
        if (block->items.empty())
            group->blocks.erase(block);
        refreshVisible(*group);
        return true;
    }

    bool insert(const ListItem& item)
    {
        if (item.checked) {
            if (!isShownChecked(item, frame.now))
                return true;
            if (!grouping.checkedGroup)
                return false; // the group appears
            std::vector<ListItem>& shown = grouping.checkedGroup->items;
            // The binary search relies on the shown items being in projection order. The group may
            // exceed its limit here until limitChecked runs.
            shown.insert(std::upper_bound(shown.begin(), shown.end(), item, frame.projectedBefore), item);
            parts.checked = true;
            return true;
        }
        StoreGroup* group = groupOf(item);
        if (!group)
            return false; // the Unknown Store group appears
        parts.storeIds.insert(group->store.id);
        ++group->itemCount;
        if (group->kind == StoreGroup::Kind::UnknownStore) {
            group->items = withItem(group->items, item, itemOrderScope(std::nullopt, QString()), frame);
            return true;
        }
        const bool inSection = hasSection(*group, item.sectionId);
        const auto block = std::find_if(group->blocks.begin(), group->blocks.end(), [&](const SectionBlock& b) {
            return inSection ? !b.unsectioned && b.section.id == *item.sectionId : b.unsectioned;
        });
        // The visible fields already cover an existing block, so they need no refresh.
        if (block != group->blocks.end()) {
            block->items = withItem(block->items, item, block->orderScope, frame);
            return true;
        }
        // A new block, in its section's place.
        const Section unknown = unknownSectionFor(group->store.id);
        Section section = unknown;
        if (inSection)
            section = *std::find_if(group->storeSections.begin(), group->storeSections.end(),
                                    [&](const Section& s) { return s.id == *item.sectionId; });
        SectionBlock made{section, !inSection, {}, itemOrderScope(group->store.id, section.id)};
        made.items = orderItems({item}, made.orderScope, *frame.order);
        std::vector<Section> all = *frame.sections;
        all.push_back(unknown);
        std::vector<SectionBlock> blocks;
        blocks.reserve(group->blocks.size() + 1);
        // The order is worked out over the same sections as in storeGroupFor, and existing blocks
        // are moved across in that order. With blocks A and C and the order A, B, C, D, a first
        // item for B gives A, B, C; D has no block and is passed over.
        for (const Section& s : orderSections(all, group->store.id, *frame.order)) {
            if (s.id == section.id) {
                blocks.push_back(std::move(made));
                continue;
            }
            const bool unsectioned = s.id == unknown.id;
            const auto existing = std::find_if(group->blocks.begin(), group->blocks.end(), [&](const SectionBlock& b) {
                return unsectioned ? b.unsectioned : !b.unsectioned && b.section.id == s.id;
            });
            if (existing != group->blocks.end())
                blocks.push_back(std::move(*existing));
        }
        group->blocks = std::move(blocks);
        refreshVisible(*group);
        return true;
    }

    /// Whether the checked group shows `a` rather than `b` when it cannot show both.
    bool newer(const ListItem& a, const ListItem& b) const
    {
        // On equal times the item earlier in the projection counts as newer, which matches the
        // stable sort in shownChecked. Both items must have a checkedAt.
        return *a.checkedAt > *b.checkedAt || (*a.checkedAt == *b.checkedAt && frame.projectedBefore(a, b));
    }

    /// The checked item the group would drop first, of those not in `except`.
    std::vector<ListItem>::iterator oldestShown(const QSet<QString>& except = {})
    {
        // Needs an existing checked group, and gives end() when every shown item is in except.
        std::vector<ListItem>& shown = grouping.checkedGroup->items;
        auto oldest = shown.end();
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (!except.contains(it->id) && (oldest == shown.end() || newer(*oldest, *it)))
                oldest = it;
        return oldest;
    }

    /// Back to the newest `maxShownChecked`: drops the oldest past the limit; when
    /// the group was full before (`heldBack`: every item it did not show is older
    /// than that one), takes in the newest of those until it is full again.
    bool limitChecked(const std::optional<ListItem>& heldBack, const QSet<QString>& changed)
    {
        if (!grouping.checkedGroup)
            return true;
        std::vector<ListItem>& shown = grouping.checkedGroup->items;
        // Nothing is excluded here, so an item inserted a moment ago can be dropped again if it is
        // the oldest.
        while (int(shown.size()) > maxShownChecked) {
            shown.erase(oldestShown());
            parts.checked = true;
        }
        // Without this mark the group was below its limit before the change and so had no older
        // items waiting.
        if (!heldBack)
            return true;
        std::optional<ListItem> below = heldBack;
        // Each pass takes the newest item older than below and then lowers below to it, so no item
        // comes in twice. If one of 1000 shown items is unchecked, 999 remain and a single pass
        // fills the gap. Changed items are skipped because insert has already dealt with them.
        while (int(shown.size()) < maxShownChecked) {
            if (!frame.items)
                return false;
            const ListItem* next = nullptr;
            for (const ListItem& item : *frame.items) {
                if (!item.checked || !isShownChecked(item, frame.now) || changed.contains(item.id)
                    || !newer(*below, item))
                    continue;
                if (!next || newer(item, *next))
                    next = &item;
            }
            if (!next)
                break;
            shown.insert(std::upper_bound(shown.begin(), shown.end(), *next, frame.projectedBefore), *next);
            parts.checked = true;
            below = *next;
        }
        return !shown.empty();
    }

private:
    StoreGroup* groupOf(const ListItem& item)
    {
        // An unlisted store id leads to the Unknown Store group, as in groupList. For such an item
        // a null result means that group is not there at present.
        const bool known = item.storeId && storeIds.contains(*item.storeId);
        for (StoreGroup& group : grouping.storeGroups) {
            if (known ? group.kind == StoreGroup::Kind::Store && group.store.id == *item.storeId
                      : group.kind == StoreGroup::Kind::UnknownStore)
                return &group;
        }
        return nullptr;
    }

    ListGrouping& grouping;
    const GroupingFrame& frame;
    RegroupedParts& parts;
    QSet<QString> storeIds;
};

} // namespace

bool regroupItems(ListGrouping& grouping, const GroupingFrame& frame, const std::vector<ItemChange>& changes,
                  RegroupedParts& parts)
{
    if (grouping.state != ListGrouping::State::Grouped)
        return false;
    Regrouper regrouper(grouping, frame, parts);
    QSet<QString> changed;
    for (const ItemChange& change : changes) {
        // With neither version there is no id to record.
        if (!change.before && !change.after)
            return false;
        changed.insert(change.before ? change.before->id : change.after->id);
    }
    // A full checked group may hold back older items, older than all it shows
    // (the changed items aside: their place may have moved): they come in as its
    // items leave.
    std::optional<ListItem> heldBack;
    // This has to be read before any removal, while the group still shows its full set. If every
    // shown item is among the changed ones, no fixed point remains to compare older items with,
    // and the update gives up.
    if (grouping.checkedGroup && int(grouping.checkedGroup->items.size()) >= maxShownChecked) {
        const auto oldest = regrouper.oldestShown(changed);
        if (oldest == grouping.checkedGroup->items.end())
            return false;
        heldBack = *oldest;
    }
    // All removals come before the first insert, so an item that stays in its group is not there
    // twice. A checked or Unknown Store group emptied on the way makes this return false, even if
    // an insert would have filled it again.
    for (const ItemChange& change : changes)
        if (change.before && !regrouper.remove(*change.before))
            return false;
    for (const ItemChange& change : changes)
        if (change.after && !regrouper.insert(*change.after))
            return false;
    if (!regrouper.limitChecked(heldBack, changed))
        return false;
    // groupList would report such a list as Empty, a state this update does not produce.
    if (frame.uncheckedCount == 0 && !grouping.checkedGroup)
        return false;
    grouping.canUncheck = frame.uncheckedCount < maxUncheckedItems;
    return true;
}
