/*
 * Turns a drop on the list screen into a call of SectionOrder::move(). Each handler first rebuilds
 * the ids of the affected scope in the order now in force, saved order included, because move()
 * works on that full sequence and saves it whole. itemScope() decides which items belong to the
 * same block.
 */
#include "vantrel_pantrix/core/section_order_reorder.h"

#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/section_order_store.h"

#include <algorithm>

namespace {

template <class T>
QStringList idsOf(const std::vector<T>& entries)
{
    QStringList ids;
    ids.reserve(qsizetype(entries.size()));
    for (const T& e : entries)
        ids.append(e.id);
    return ids;
}

} // namespace

QString itemScope(const ListItem& item, const std::vector<Store>& stores, const std::vector<Section>& sections)
{
    const bool knownStore = item.storeId && std::any_of(stores.begin(), stores.end(), [&](const Store& s) {
                                return s.id == *item.storeId;
                            });
    // A store id that matches no known store counts like no store at all; both give "items:-:".
    if (!knownStore)
        return itemOrderScope(std::nullopt, QString());
    const QString& storeId = *item.storeId;
    // The section must belong to the item's own store; otherwise the item falls into that store's
    // unknown section.
    const bool ownSection = item.sectionId && std::any_of(sections.begin(), sections.end(), [&](const Section& s) {
                                return s.id == *item.sectionId && s.storeId == storeId;
                            });
    return itemOrderScope(storeId, ownSection ? *item.sectionId : unknownSectionFor(storeId).id);
}

void reorderEntry(SectionOrder& order, const ReorderContents* contents, const ReorderItem& moved,
                  const ReorderItem& target, bool before)
{
    if (!contents)
        return;
    QStringList current;
    if (moved.kind == ReorderKind::Store) {
        auto stores = contents->stores;
        // The unknown store can be dragged or dropped on too, and move() ignores a target that is
        // not among the ids. The order is read under "list:" plus the list id but saved under
        // moved.scope, so the two have to be equal.
        stores.push_back(unknownStoreFor(contents->listId));
        current = idsOf(orderStores(stores, contents->listId, order.state()));
    } else if (moved.kind == ReorderKind::Section) {
        // For sections the scope is the store id itself.
        auto sections = contents->sections;
        sections.push_back(unknownSectionFor(moved.scope));
        current = idsOf(orderSections(sections, moved.scope, order.state()));
    } else {
        return;
    }
    order.move(moved.scope, current, moved.id, target.id, before);
}

void reorderItem(SectionOrder& order, const ReorderContents* contents, const ListItem& item,
                 const ReorderItem& target, bool before)
{
    if (!contents)
        return;
    const QString& scope = target.scope;
    std::vector<ListItem> members;
    // Checked items are left out, so their ids also drop out of the list that move() saves for
    // this scope.
    for (const ListItem& i : contents->items)
        if (!i.checked && itemScope(i, contents->stores, contents->sections) == scope)
            members.push_back(i);
    order.move(scope, idsOf(orderItems(members, scope, order.state())), item.id, target.id, before);
}
