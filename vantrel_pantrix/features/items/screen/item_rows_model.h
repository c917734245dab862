#pragma once

#include "vantrel_pantrix/features/items/screen/keyed_list_model.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QtQml/qqmlregistration.h>

struct ItemRow {
    QString key;
    ListItem item;
};

/// The item rows of one block (or of the Unknown Store or checked group), keyed by item id.
class ItemRowsModel : public KeyedListModel<ItemRow, ListItem> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the list screen")

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1, ///< the item's id
        NameRole,                      ///< the item's name
        NotesRole,                     ///< the notes, empty when none
        CheckedRole,                   ///< whether it is checked off
        StoreIdRole,                   ///< its store id, empty when none
        SectionIdRole,                 ///< its section id, empty when none
        ItemRole,                      ///< the ListItem itself, for drags
    };

    explicit ItemRowsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(const std::vector<ListItem>& items);
    /// The item at a row (for the screen's handlers).
    const ListItem& itemAt(int row) const { return rows[size_t(row)].item; }
    /// The row of an item id, or -1.
    Q_INVOKABLE int rowOf(const QString& itemId) const;

protected:
    QString keyOf(const ListItem& item) const override { return item.id; }
    ItemRow make(const ListItem& item) override { return {item.id, item}; }
    QList<int> merge(ItemRow& row, const ListItem& item) override;
};
