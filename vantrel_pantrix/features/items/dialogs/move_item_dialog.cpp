/*
 * Builds the rows of the move dialog in display order and converts them to maps for QML. Stores
 * come first, with sections opened only under the store the item is in, then the row for a new
 * store, and for anyone but a guest a divider and the other lists. At most the item's present
 * place is checked, and each row carries the ids its kind needs.
 */
#include "vantrel_pantrix/features/items/dialogs/move_item_dialog.h"

#include <QVariantMap>

std::vector<MoveDestination> moveDestinations(const QString& listId, const ListItem& item,
                                              const std::vector<Store>& stores,
                                              const std::vector<Section>& sections,
                                              const std::vector<ShoppingList>& lists, bool guest)
{
    using Kind = MoveDestination::Kind;
    std::vector<MoveDestination> rows;
    for (const Store& store : stores) {
        // An item without a store matches none, so no sections are listed for it and no store is
        // checked.
        const bool here = item.storeId == store.id;
        bool inSection = false;
        // Collected apart because the store row stands above its sections, yet its check mark is
        // known only after all of them have been looked at.
        std::vector<MoveDestination> sectionRows;
        if (here) {
            for (const Section& section : sections) {
                if (section.storeId != store.id)
                    continue;
                const bool mine = item.sectionId == section.id;
                inSection = inSection || mine;
                sectionRows.push_back({Kind::Section, QStringLiteral("move-dest-section-") + section.id, section.name,
                                       store.id, section.id, {}, mine, true});
            }
            sectionRows.push_back({Kind::NewSection, QStringLiteral("move-new-section"), QStringLiteral("New section"),
                                   store.id, {}, {}, false, true});
        }
        // The store is checked only when none of its sections holds the item. An item in section a
        // of store s checks a alone; one whose section id is unset or not found in s checks s.
        rows.push_back({Kind::Store, QStringLiteral("move-dest-store-") + store.id, store.name, store.id, {}, {},
                        here && !inSection, false});
        rows.insert(rows.end(), sectionRows.begin(), sectionRows.end());
    }
    rows.push_back({Kind::NewStore, QStringLiteral("move-new-store"), QStringLiteral("New store"), {}, {}, {}, false,
                    false});
    // A guest's rows end here, without the divider, other lists or new list.
    if (guest)
        return rows;
    rows.push_back({Kind::Divider, {}, {}, {}, {}, {}, false, false});
    for (const ShoppingList& list : lists) {
        // Skips the list the item is already in and lists where the user's role is viewer.
        if (list.id == listId || list.role == QStringLiteral("viewer"))
            continue;
        rows.push_back({Kind::List, QStringLiteral("move-dest-list-") + list.id, list.name, {}, {}, list.id, false,
                        false});
    }
    rows.push_back({Kind::NewList, QStringLiteral("move-new-list"), QStringLiteral("New list"), {}, {}, {}, false,
                    false});
    return rows;
}

QVariantList toVariantList(const std::vector<MoveDestination>& rows)
{
    // Indexed by the numeric value of the kind, so the names must follow the order in which Kind
    // declares its values; a new kind needs its name at the same position.
    static const char* const kinds[] = {"store", "section", "newSection", "newStore", "divider", "list", "newList"};
    QVariantList out;
    for (const MoveDestination& row : rows)
        out.append(QVariantMap{{"kind", QString::fromLatin1(kinds[int(row.kind)])},
                               {"key", row.key},
                               {"text", row.text},
                               {"storeId", row.storeId},
                               {"sectionId", row.sectionId},
                               {"listId", row.listId},
                               {"checked", row.checked},
                               {"indented", row.indented}});
    return out;
}
