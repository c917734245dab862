/*
 * Keeps one id list per scope in a vector, with a hash from scope to vector position for lookup,
 * and applies these lists to stores, sections and items. The order functions fetch the list of
 * their scope with find() and pass it to inSavedOrder(), where a null list leaves the entries as
 * given.
 */
#include "vantrel_pantrix/core/section_order.h"

const QStringList* SavedOrder::find(const QString& scope) const
{
    const auto it = index.constFind(scope);
    // Points into the vector, so a later set() can invalidate it.
    return it == index.cend() ? nullptr : &members[std::size_t(*it)].second;
}

QStringList SavedOrder::value(const QString& scope) const
{
    const QStringList* ids = find(scope);
    return ids ? *ids : QStringList{};
}

void SavedOrder::set(const QString& scope, QStringList ids)
{
    if (const auto it = index.constFind(scope); it != index.cend()) {
        members[std::size_t(*it)].second = std::move(ids);
        return;
    }
    // The size before appending is the new member's position; nothing is removed, so positions
    // stay valid.
    index.insert(scope, int(members.size()));
    members.emplace_back(scope, std::move(ids));
}

QString itemOrderScope(const std::optional<QString>& storeId, const QString& sectionId)
{
    return QStringLiteral("items:") + storeId.value_or(QStringLiteral("-")) + QLatin1Char(':') + sectionId;
}

std::vector<Store> orderStores(const std::vector<Store>& stores, const QString& listId, const SavedOrder& saved)
{
    return inSavedOrder(stores, [](const Store& s) { return s.id; }, saved.find(storeOrderScope(listId)));
}

std::vector<Section> orderSections(const std::vector<Section>& sections, const QString& storeId,
                                   const SavedOrder& saved)
{
    // Filtered first, because inSavedOrder() also appends entries that the saved ids don't name.
    std::vector<Section> own;
    for (const Section& s : sections)
        if (s.storeId == storeId)
            own.push_back(s);
    return inSavedOrder(own, [](const Section& s) { return s.id; }, saved.find(storeId));
}

std::vector<ListItem> orderItems(const std::vector<ListItem>& items, const QString& scope, const SavedOrder& saved)
{
    return inSavedOrder(items, [](const ListItem& i) { return i.id; }, saved.find(scope));
}
