#pragma once

#include "vantrel_pantrix/core/group_keys_grouping.h"
#include "vantrel_pantrix/core/group_keys_regroup.h"
#include "vantrel_pantrix/features/items/screen/item_rows_model.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

struct BlockRow {
    QString key;
    SectionBlock block;
    std::unique_ptr<ItemRowsModel> items;
};

/// The section blocks of one store group, keyed by section id ("unsectioned" for
/// the store's block of items without a section).
class SectionBlocksModel : public KeyedListModel<BlockRow, SectionBlock> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the list screen")
    /// The item count of each block, in order: what a store group far from the
    /// view needs to know its height without making its blocks.
    Q_PROPERTY(QList<int> itemCounts READ itemCounts NOTIFY itemCountsChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, ///< the section id, or "unsectioned"
        SectionIdRole,              ///< the section id (the store's unknown section for the unsectioned block)
        NameRole,                   ///< the section name, "Unknown" for the unsectioned block
        UnsectionedRole,            ///< whether this is the unsectioned block
        OrderScopeRole,             ///< the order scope of its items
        ItemsRole,                  ///< the ItemRowsModel of its items
    };

    explicit SectionBlocksModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setBlocks(const std::vector<SectionBlock>& blocks);
    const SectionBlock& blockAt(int row) const { return rows[size_t(row)].block; }
    ItemRowsModel* itemsAt(int row) const { return rows[size_t(row)].items.get(); }
    QList<int> itemCounts() const { return counts; }

signals:
    void itemCountsChanged();

protected:
    QString keyOf(const SectionBlock& block) const override;
    BlockRow make(const SectionBlock& block) override;
    QList<int> merge(BlockRow& row, const SectionBlock& block) override;

private:
    QList<int> counts;
};

struct StoreGroupRow {
    QString key;
    StoreGroup group;
    std::unique_ptr<SectionBlocksModel> blocks;
    std::unique_ptr<ItemRowsModel> items;
};

/// The store groups of a list, keyed by group key: the store id, or "unknown"
/// for the Unknown Store group.
class StoreGroupsModel : public KeyedListModel<StoreGroupRow, StoreGroup> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the list screen")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, ///< the store id, or "unknown"
        StoreIdRole,                ///< the store's id (the placeholder id for the Unknown Store)
        NameRole,                   ///< the store name, "Unknown Store" for the unknown group
        UnknownStoreRole,           ///< whether this is the Unknown Store group
        IsFirstRole,                ///< whether it is the first group shown
        CollapsedRole,              ///< whether the group is collapsed
        ItemCountRole,              ///< its unchecked items
        BlocksRole,                 ///< the SectionBlocksModel of a real store
        ItemsRole,                  ///< the ItemRowsModel of the Unknown Store group
    };

    explicit StoreGroupsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// `changed`, when given, names the only groups (by store id) that may differ from the shown ones.
    void setGroups(const std::vector<StoreGroup>& groups, const QSet<QString>* changed = nullptr);
    const StoreGroup& groupAt(int row) const { return rows[size_t(row)].group; }
    SectionBlocksModel* blocksAt(int row) const { return rows[size_t(row)].blocks.get(); }
    ItemRowsModel* itemsAt(int row) const { return rows[size_t(row)].items.get(); }

protected:
    QString keyOf(const StoreGroup& group) const override;
    StoreGroupRow make(const StoreGroup& group) override;
    QList<int> merge(StoreGroupRow& row, const StoreGroup& group) override;

private:
    const QSet<QString>* changedStores = nullptr;
};

/// What the list screen draws of one grouping: the state, the store groups with
/// their blocks and rows, and the Recently Checked Off group. `apply` changes the
/// models in place, so an item checked off leaves its block and joins the checked
/// rows without the other blocks being touched.
class ListScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the list screen")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(StoreGroupsModel* storeGroups READ storeGroups CONSTANT)
    Q_PROPERTY(ItemRowsModel* checkedItems READ checkedItems CONSTANT)
    Q_PROPERTY(bool hasCheckedGroup READ hasCheckedGroup NOTIFY changed)
    Q_PROPERTY(bool checkedCollapsed READ checkedCollapsed NOTIFY changed)
    Q_PROPERTY(QString checkedTitle READ checkedTitle NOTIFY changed)
    Q_PROPERTY(bool canUncheck READ canUncheck NOTIFY changed)
    Q_PROPERTY(bool hasStores READ hasStores NOTIFY changed)
    /// The height of an item row as drawn (every row has the same height): the
    /// views make rows only near the part of the list in view and place the rest
    /// by it. Set by the view from a row it measures.
    Q_PROPERTY(qreal rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)

public:
    enum class State { Loading, Empty, Grouped };
    Q_ENUM(State)

    explicit ListScreenModel(QObject* parent = nullptr);

    /// `parts`, when given, names the only groups that changed since the last grouping applied.
    void apply(const ListGrouping& grouping, const RegroupedParts* parts = nullptr);

    State state() const { return current; }
    StoreGroupsModel* storeGroups() const { return groups; }
    ItemRowsModel* checkedItems() const { return checked; }
    bool hasCheckedGroup() const { return checkedShown; }
    bool checkedCollapsed() const { return collapsedChecked; }
    /// "Recently Checked Off", with the count while collapsed.
    QString checkedTitle() const;
    bool canUncheck() const { return uncheckAllowed; }
    /// Whether any real store is shown (space goes above the checked group then).
    bool hasStores() const;
    qreal rowHeight() const { return heightOfRow; }
    void setRowHeight(qreal height);

    /// The next item shown (or the one before, `backwards`) after `fromItemId`
    /// whose name holds `text`, whatever its case, in the order of the list:
    /// store by store, block by block (as the columns read), then the checked
    /// rows; round from the end to the start. Without `fromItemId` among them,
    /// the first (or last) such item. Items of collapsed groups are not shown.
    /// Gives {itemId, group, block, row}: the store group's row (-1 for the
    /// checked rows), the block's row in it (-1 for rows of no block) and the
    /// item's row among its rows; an empty map when no item matches.
    Q_INVOKABLE QVariantMap findItem(const QString& text, const QString& fromItemId, bool backwards) const;

    /// The height of a store's section columns `width` wide: blocks of a
    /// `headerHeight` header and `rowHeight` rows holding `itemCounts` items,
    /// `columnWidth` wide at most, `columnGap` across and `rowGap` down apart.
    Q_INVOKABLE static qreal blockColumnsHeight(const QList<int>& itemCounts, qreal width, qreal rowHeight,
                                                qreal headerHeight, qreal columnWidth, qreal columnGap,
                                                qreal rowGap);

signals:
    void changed();
    void rowHeightChanged();

private:
    StoreGroupsModel* groups;
    ItemRowsModel* checked;
    State current = State::Loading;
    bool checkedShown = false;
    bool collapsedChecked = false;
    int checkedCount = 0;
    bool uncheckAllowed = true;
    bool storesShown = false;
    qreal heightOfRow = 56;
};
