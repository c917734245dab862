#include "check_offs.h"

#include <QHash>

#include <algorithm>

namespace {
constexpr qsizetype maxHistory = 11;
}

QString itemKeyOf(const QString& name)
{
    return name.trimmed().toLower();
}

CheckOffs computeCheckOffs(const std::vector<ListItem>& items,
                           const std::function<std::optional<QString>(const ListItem&)>& sectionNameOf, UtcTime now)
{
    std::vector<std::pair<UtcTime, const ListItem*>> checks;
    checks.reserve(items.size());
    for (const auto& item : items) {
        if (item.checked)
            checks.emplace_back(item.checkedAt.value_or(now), &item);
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Walking oldest first, each key's times arrive in ascending order and the last
    // place seen is the latest. Accumulate in hashes; the maps are filled once, in key order.
    struct Entry {
        int count = 0;
        QList<UtcTime> times;
        CheckedPlace place;
    };
    QHash<QString, Entry> byKey;
    byKey.reserve(qsizetype(checks.size()));
    for (const auto& [time, item] : checks) {
        Entry& entry = byKey[itemKeyOf(item->name)];
        entry.count += 1;
        entry.times.append(time);
        entry.place = CheckedPlace{item->storeId, item->sectionId ? sectionNameOf(*item) : std::nullopt, item->name};
    }
    QStringList keys = byKey.keys();
    std::sort(keys.begin(), keys.end());
    CheckOffs out;
    for (const QString& key : keys) {
        Entry& entry = byKey[key];
        QList<UtcTime> sorted = sortChecks(std::move(entry.times));
        if (sorted.size() > maxHistory)
            sorted = sorted.mid(sorted.size() - maxHistory);
        out.counts.insert(out.counts.cend(), key, entry.count);
        out.history.insert(out.history.cend(), key, std::move(sorted));
        out.places.insert(out.places.cend(), key, std::move(entry.place));
    }
    return out;
}
