#pragma once

#include "vantrel_pantrix/core/section_order.h"
#include "vantrel_pantrix/features/items/gestures/reorder_drag_types.h"

class SectionOrder;

/// What the list screen's reorder handlers read of the list.
struct ReorderContents {
    QString listId;
    std::vector<ListItem> items; ///< in projection order
    std::vector<Store> stores;
    std::vector<Section> sections;
};

/// The item order scope in which an unchecked item is shown.
QString itemScope(const ListItem& item, const std::vector<Store>& stores, const std::vector<Section>& sections);

/// A store or section header was dropped in front of (`before`) or behind another.
/// Without the list's contents (no sync engine) nothing happens.
void reorderEntry(SectionOrder& order, const ReorderContents* contents, const ReorderItem& moved,
                  const ReorderItem& target, bool before);

/// An item row was dropped in front of (`before`) or behind another row of its block.
void reorderItem(SectionOrder& order, const ReorderContents* contents, const ListItem& item,
                 const ReorderItem& target, bool before);
