/*
 * Turns a grouping of the list into the nested models the view draws: store groups, their section
 * blocks, the item rows inside both, and the checked items. Data flows down from apply through
 * setGroups and setBlocks to setItems. On each level a row is matched by key, built by make with
 * its own child models, or updated by merge, which returns the roles that differ. Child models
 * survive a merge, so the view can keep its delegates.
 */
#include "vantrel_pantrix/features/items/screen/list_screen_model.h"

#include "vantrel_pantrix/core/section_columns_layout.h"

namespace {

// Fixed keys for the rows that are not identified by a section or store id.
const QString unsectionedKey = QStringLiteral("unsectioned");
const QString unknownStoreKey = QStringLiteral("unknown");

// Named vectors let the conditional expressions below yield a reference; a temporary there would
// copy the item or block list on each update.
const std::vector<ListItem> noItems;
const std::vector<SectionBlock> noBlocks;

} // namespace

// --- SectionBlocksModel ---

SectionBlocksModel::SectionBlocksModel(QObject* parent) : KeyedListModel(parent) {}

// The items role hands out a plain pointer; the row keeps ownership, so the pointer is valid only
// as long as the row.
QVariant SectionBlocksModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BlockRow& row = rows[size_t(index.row())];
    switch (role) {
    case KeyRole: return row.key;
    case SectionIdRole: return row.block.section.id;
    case Qt::DisplayRole:
    case NameRole: return row.block.section.name;
    case UnsectionedRole: return row.block.unsectioned;
    case OrderScopeRole: return row.block.orderScope;
    case ItemsRole: return QVariant::fromValue<QObject*>(row.items.get());
    default: return {};
    }
}

QHash<int, QByteArray> SectionBlocksModel::roleNames() const
{
    return {{KeyRole, "blockKey"},         {SectionIdRole, "sectionId"},   {NameRole, "name"},
            {UnsectionedRole, "unsectioned"}, {OrderScopeRole, "orderScope"}, {ItemsRole, "items"}};
}

// Signals only when the sequence of item counts differs, after all rows are updated. Moving an
// item from one block to the next turns {3, 2} into {2, 3} and signals; renaming a section does
// not.
void SectionBlocksModel::setBlocks(const std::vector<SectionBlock>& blocks)
{
    setRows(blocks);
    QList<int> now;
    now.reserve(qsizetype(rows.size()));
    for (const BlockRow& row : rows)
        now << row.items->count();
    if (now != counts) {
        counts = std::move(now);
        emit itemCountsChanged();
    }
}

QString SectionBlocksModel::keyOf(const SectionBlock& block) const
{
    return block.unsectioned ? unsectionedKey : block.section.id;
}

// The items model has both a parent and an owning pointer. Deleting a QObject detaches it from its
// parent, so it is not freed twice.
BlockRow SectionBlocksModel::make(const SectionBlock& block)
{
    BlockRow row{keyOf(block), block, std::make_unique<ItemRowsModel>(this)};
    row.items->setItems(block.items);
    return row;
}

// Changed items are reported by the row's own items model, whose pointer stays the same, so the
// items role is never listed here.
QList<int> SectionBlocksModel::merge(BlockRow& row, const SectionBlock& block)
{
    QList<int> roles;
    if (row.block.section.name != block.section.name)
        roles << NameRole << Qt::DisplayRole;
    if (row.block.section.id != block.section.id)
        roles << SectionIdRole;
    if (row.block.orderScope != block.orderScope)
        roles << OrderScopeRole;
    row.block.section = block.section;
    row.block.orderScope = block.orderScope;
    row.items->setItems(block.items);
    return roles;
}

// --- StoreGroupsModel ---

StoreGroupsModel::StoreGroupsModel(QObject* parent) : KeyedListModel(parent) {}

QVariant StoreGroupsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StoreGroupRow& row = rows[size_t(index.row())];
    const StoreGroup& group = row.group;
    switch (role) {
    case KeyRole: return row.key;
    case StoreIdRole: return group.store.id;
    case Qt::DisplayRole:
    case NameRole: return group.store.name;
    case UnknownStoreRole: return group.kind == StoreGroup::Kind::UnknownStore;
    case IsFirstRole: return group.isFirst;
    case CollapsedRole: return group.collapsed;
    case ItemCountRole: return group.itemCount;
    case BlocksRole: return QVariant::fromValue<QObject*>(row.blocks.get());
    case ItemsRole: return QVariant::fromValue<QObject*>(row.items.get());
    default: return {};
    }
}

QHash<int, QByteArray> StoreGroupsModel::roleNames() const
{
    return {{KeyRole, "groupKey"},          {StoreIdRole, "storeId"},     {NameRole, "name"},
            {UnknownStoreRole, "unknownStore"}, {IsFirstRole, "isFirst"}, {CollapsedRole, "collapsed"},
            {ItemCountRole, "itemCount"},   {BlocksRole, "blocks"},       {ItemsRole, "items"}};
}

// A null set means every group is compared. The pointer is borrowed for the duration of setRows
// and cleared afterwards, because the caller's set may not outlive this call.
void StoreGroupsModel::setGroups(const std::vector<StoreGroup>& groups, const QSet<QString>* changed)
{
    changedStores = changed;
    setRows(groups);
    changedStores = nullptr;
}

QString StoreGroupsModel::keyOf(const StoreGroup& group) const
{
    return group.kind == StoreGroup::Kind::UnknownStore ? unknownStoreKey : group.store.id;
}

// The row keeps only the group's header data; blocks and items live in the child models, so the
// copies are cleared.
StoreGroupRow StoreGroupsModel::make(const StoreGroup& group)
{
    StoreGroupRow row{keyOf(group), group, std::make_unique<SectionBlocksModel>(this),
                      std::make_unique<ItemRowsModel>(this)};
    row.group.blocks.clear();
    row.group.items.clear();
    // Collapsed groups draw no rows; their models stay empty until expanded.
    row.blocks->setBlocks(group.collapsed ? noBlocks : group.blocks);
    row.items->setItems(group.collapsed ? noItems : group.items);
    return row;
}

QList<int> StoreGroupsModel::merge(StoreGroupRow& row, const StoreGroup& group)
{
    // A store missing from the set keeps its whole row as it was, including name, count, collapsed
    // state and isFirst, so the set must name each store where any of these changed. The Unknown
    // Store group is looked up by its store id too, not by its row key.
    if (changedStores && !changedStores->contains(group.store.id))
        return {};
    QList<int> roles;
    const StoreGroup& old = row.group;
    if (old.store.name != group.store.name)
        roles << NameRole << Qt::DisplayRole;
    if (old.store.id != group.store.id)
        roles << StoreIdRole;
    if (old.isFirst != group.isFirst)
        roles << IsFirstRole;
    if (old.collapsed != group.collapsed)
        roles << CollapsedRole;
    if (old.itemCount != group.itemCount)
        roles << ItemCountRole;
    // Must follow the comparisons above: old refers to this same object and would already hold the
    // new values.
    row.group = group;
    row.group.blocks.clear();
    row.group.items.clear();
    row.blocks->setBlocks(group.collapsed ? noBlocks : group.blocks);
    row.items->setItems(group.collapsed ? noItems : group.items);
    return roles;
}

// --- ListScreenModel ---

ListScreenModel::ListScreenModel(QObject* parent)
    : QObject(parent), groups(new StoreGroupsModel(this)), checked(new ItemRowsModel(this))
{
}

// Null parts update everything; otherwise only the named stores and, if flagged, the checked items
// are refreshed. The summary fields are compared in either case.
void ListScreenModel::apply(const ListGrouping& grouping, const RegroupedParts* parts)
{
    const State state = grouping.state == ListGrouping::State::Loading ? State::Loading
                        : grouping.state == ListGrouping::State::Empty ? State::Empty
                                                                       : State::Grouped;
    const bool shown = grouping.checkedGroup.has_value();
    const bool collapsed = shown && grouping.checkedGroup->collapsed;
    // Counted from the grouping, since the checked model is empty while its group is collapsed.
    const int count = shown ? int(grouping.checkedGroup->items.size()) : 0;

    groups->setGroups(grouping.storeGroups, parts ? &parts->storeIds : nullptr);
    if (!parts || parts->checked)
        checked->setItems(shown && !collapsed ? grouping.checkedGroup->items : noItems);
    // Reads the rows of the groups model, so it has to run after setGroups.
    const bool stores = hasStores();

    if (state == current && shown == checkedShown && collapsed == collapsedChecked && count == checkedCount
        && grouping.canUncheck == uncheckAllowed && stores == storesShown)
        return;
    // All fields are stored before the signal, so its receivers read one consistent state.
    current = state;
    storesShown = stores;
    checkedShown = shown;
    collapsedChecked = collapsed;
    checkedCount = count;
    uncheckAllowed = grouping.canUncheck;
    emit changed();
}

// The count appears only while the rows are hidden: seven items give "Recently Checked Off (7)"
// when collapsed and the bare title when expanded.
QString ListScreenModel::checkedTitle() const
{
    const QString title = QStringLiteral("Recently Checked Off");
    return collapsedChecked ? title + QStringLiteral(" (%1)").arg(checkedCount) : title;
}

void ListScreenModel::setRowHeight(qreal height)
{
    // Zero or negative heights are ignored and the last usable height stays.
    if (height <= 0 || height == heightOfRow)
        return;
    heightOfRow = height;
    emit rowHeightChanged();
}

// The Unknown Store group does not count, so a list showing only that group has no stores.
bool ListScreenModel::hasStores() const
{
    for (int i = 0; i < groups->count(); ++i)
        if (groups->groupAt(i).kind == StoreGroup::Kind::Store)
            return true;
    return false;
}

// Computes the height from item counts alone, without needing the rows to be drawn. With a header
// of 40 and rows of 30, counts {3, 0} give blocks of 130 and 40; an empty block still takes its
// header.
qreal ListScreenModel::blockColumnsHeight(const QList<int>& itemCounts, qreal width, qreal rowHeight,
                                          qreal headerHeight, qreal columnWidth, qreal columnGap, qreal rowGap)
{
    std::vector<double> heights;
    heights.reserve(size_t(itemCounts.size()));
    for (const int count : itemCounts)
        heights.push_back(headerHeight + count * rowHeight);
    return SectionColumnsLayout(columnWidth, columnGap, rowGap).layout(width, heights).height;
}
