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

    // Walking oldest first, each key's times arrive in ascending order, the last
    // place seen is the latest, and the keys are met in the order of their first
    // check-off, which is the order the counts keep.
    struct Entry {
        QList<UtcTime> times;
        CheckedPlace place;
    };
    QHash<QString, Entry> byKey;
    byKey.reserve(qsizetype(checks.size()));
    CheckOffs out;
    for (const auto& [time, item] : checks) {
        const QString key = itemKeyOf(item->name);
        out.counts.addOne(key);
        Entry& entry = byKey[key];
        entry.times.append(time);
        entry.place = CheckedPlace{item->storeId, item->sectionId ? sectionNameOf(*item) : std::nullopt, item->name};
    }
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        QList<UtcTime> sorted = sortChecks(std::move(it->times));
        if (sorted.size() > maxHistory)
            sorted = sorted.mid(sorted.size() - maxHistory);
        out.history.insert(it.key(), std::move(sorted));
        out.places.insert(it.key(), std::move(it->place));
    }
    return out;
}
