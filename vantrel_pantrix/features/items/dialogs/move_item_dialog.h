#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <QString>
#include <QVariantList>

#include <vector>

/// One row of the move item dialog.
struct MoveDestination {
    enum class Kind { Store, Section, NewSection, NewStore, Divider, List, NewList };
    Kind kind = Kind::Store;
    QString key;
    QString text;
    QString storeId;
    QString sectionId;
    QString listId;
    bool checked = false;
    bool indented = false;
    bool operator==(const MoveDestination&) const = default;
};

/// The rows of the move item dialog for an item of `listId`: the list's stores
/// (with the sections of the item's own store), "New store", and, unless the
/// user is the guest, the other lists the user may edit and "New list".
std::vector<MoveDestination> moveDestinations(const QString& listId, const ListItem& item,
                                              const std::vector<Store>& stores,
                                              const std::vector<Section>& sections,
                                              const std::vector<ShoppingList>& lists, bool guest);

/// The rows as maps for the view: kind, key, text, storeId, sectionId, listId, checked, indented.
QVariantList toVariantList(const std::vector<MoveDestination>& rows);
