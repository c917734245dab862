/*
 * Builds the benchmark's snapshot in memory, stores and sections before items, because each item
 * copies its store and section ids from a section already in the list, so the two always agree.
 */
#include "big_list.h"

#include "vantrel_core/service_limits.h"

#include <algorithm>

CacheSnapshot bigListSnapshot(const QString& listId, const QString& owner, int total, UtcTime at)
{
    CacheSnapshot s;
    s.lists = {ShoppingList{listId, "Week", owner, 1}};
    auto& stores = s.stores[listId];
    auto& sections = s.sections[listId];
    for (int k = 0; k < 20; ++k) {
        stores.push_back(Store{QString::number(100 + k), QString("Store %1").arg(k, 2, 10, QChar('0')), 1, listId});
        for (int m = 0; m < 10; ++m)
            sections.push_back(Section{QString::number(1000 + k * 10 + m), QString::number(100 + k),
                                       QString("Section %1").arg(m), 1, listId});
    }
    // The division rounds down: a total of 5 gives 2 unchecked items and 3 checked ones, and a
    // total of 1 gives a single checked item.
    const int unchecked = std::min(pantrix::limits::uncheckedItemsPerList, total / 2);
    auto& items = s.items[listId];
    for (int i = 0; i < total; ++i) {
        const bool checked = i >= unchecked;
        // Items go round the 200 sections in turn: item 213 takes index 13, which is section 1013
        // of store 101.
        const Section& section = sections[size_t(i % sections.size())];
        items.push_back(ListItem{.id = QString::number(10000 + i), .listId = listId,
                                 .name = QString("Item %1").arg(i), .checked = checked, .version = 2,
                                 .checkedAt = checked ? std::optional<UtcTime>(at - std::chrono::minutes(i % 600))
                                                      : std::nullopt,
                                 .updatedAt = at, .storeId = section.storeId, .sectionId = section.id});
    }
    return s;
}
