/*
 * Serves list items to views by role and works out which roles differ when a row is kept.
 * `setItems` passes the new list to the base class's `setRows`, which calls `merge` for a row
 * whose id stays; `merge` stores the new item and returns the roles to put in `dataChanged`.
 */
#include "vantrel_pantrix/features/items/screen/item_rows_model.h"

ItemRowsModel::ItemRowsModel(QObject* parent) : KeyedListModel(parent) {}

QVariant ItemRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListItem& item = rows[size_t(index.row())].item;
    switch (role) {
    case ItemIdRole: return item.id;
    case Qt::DisplayRole:
    case NameRole: return item.name;
    case NotesRole: return item.notes.value_or(QString());
    case CheckedRole: return item.checked;
    case StoreIdRole: return item.storeId.value_or(QString());
    case SectionIdRole: return item.sectionId.value_or(QString());
    case ItemRole: return QVariant::fromValue(item);
    default: return {};
    }
}

QHash<int, QByteArray> ItemRowsModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},       {NameRole, "name"},          {NotesRole, "notes"},
            {CheckedRole, "checked"},     {StoreIdRole, "storeId"},    {SectionIdRole, "sectionId"},
            {ItemRole, "item"}};
}

void ItemRowsModel::setItems(const std::vector<ListItem>& items)
{
    setRows(items);
}

int ItemRowsModel::rowOf(const QString& itemId) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == itemId)
            return int(i);
    return -1;
}

QList<int> ItemRowsModel::merge(ItemRow& row, const ListItem& item)
{
    QList<int> roles;
    const ListItem& old = row.item;
    if (old.name != item.name)
        roles << NameRole << Qt::DisplayRole;
    if (old.notes != item.notes)
        roles << NotesRole;
    if (old.checked != item.checked)
        roles << CheckedRole;
    if (old.storeId != item.storeId)
        roles << StoreIdRole;
    if (old.sectionId != item.sectionId)
        roles << SectionIdRole;
    // A new version or check time alters none of the single-value roles, yet readers of the whole
    // item would hold an old record, so `ItemRole` is reported for these too.
    if (!roles.isEmpty() || old.version != item.version || old.checkedAt != item.checkedAt)
        roles << ItemRole;
    // `old` refers to this same item, so the assignment has to follow the comparisons.
    row.item = item;
    return roles;
}
