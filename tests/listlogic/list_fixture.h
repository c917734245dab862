/*
 * Builds stores, sections and items that all belong to list "L", so a test states only the ids and
 * placements it is about.
 */
#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <QStringList>

#include <chrono>
#include <vector>

// Small builders for list contents in these tests.
namespace fixture {

// One fixed instant for grouping and check-off times, so results do not depend on the clock.
inline const UtcTime now = UtcTime::fromMillis(1'767'225'600'000);

inline ListItem item(const QString& id, std::optional<QString> storeId = std::nullopt,
                     std::optional<QString> sectionId = std::nullopt)
{
    ListItem i;
    i.id = id;
    i.listId = QStringLiteral("L");
    i.name = QStringLiteral("item ") + id;
    i.storeId = std::move(storeId);
    i.sectionId = std::move(sectionId);
    return i;
}

inline ListItem checkedItem(const QString& id, std::chrono::microseconds ago,
                            std::optional<QString> storeId = std::nullopt)
{
    ListItem i = item(id, std::move(storeId));
    i.checked = true;
    // A larger ago means an older check-off: 1min gives a time one minute before now.
    i.checkedAt = now - ago;
    return i;
}

inline Store store(const QString& id, const QString& name = {})
{
    // An empty name is replaced, so store("1") is called "Store 1".
    return Store{id, name.isEmpty() ? QStringLiteral("Store ") + id : name, 0, QStringLiteral("L")};
}

inline Section section(const QString& id, const QString& storeId, const QString& name = {})
{
    return Section{id, storeId, name.isEmpty() ? QStringLiteral("Section ") + id : name, 0, QStringLiteral("L")};
}

template <class T>
QStringList ids(const std::vector<T>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.id;
    return out;
}

} // namespace fixture
