// Regrouping only the items that changed must give what grouping the whole
// list gives. Random lists (stores, sections, items filed under unknown or other
// stores' sections, saved orders, collapsed groups, items past their 24 hours)
// take random single-item and few-item changes; whenever the regrouping says it
// could, its result equals the full grouping, and the groups it did not name are
// the ones it left as they were.
#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/group_keys_regroup.h"

#include "list_fixture.h"

#include <gtest/gtest.h>

#include <QHash>

#include <random>

using namespace fixture;
using namespace std::chrono_literals;

namespace {

const QString listId = QStringLiteral("L");

/// A list whose items carry their replay rank: the projection lists the unchecked
/// ones, then the checked ones, each by rank.
struct RandomList {
    // The single source of chance: the same seed replays the same list and the same changes.
    std::mt19937 rng;
    std::vector<Store> stores;
    std::vector<Section> sections;
    // The rank stays with an item when it is checked, moved or renamed, so an unchecked item
    // returns to its old position.
    std::vector<std::pair<qint64, ListItem>> ranked;
    SavedOrder order;
    CollapsedSet collapsed;
    // Only grows, even when items are removed, so ranks and the "new-" ids made from it do not
    // repeat.
    qint64 nextRank = 0;
    int names = 0;

    /// `checkedMore` more checked items, most within their 24 hours, many checked in the same minute.
    explicit RandomList(unsigned seed, int checkedMore = 0) : rng(seed)
    {
        // The count is drawn once in the loop's first part; drawn in the condition it would change
        // on each pass. This gives 0 to 4 stores with 0 to 3 sections each.
        for (int s = 0, n = pick(5); s < n; ++s) {
            stores.push_back(store(QString::number(100 + s)));
            for (int k = 0, m = pick(4); k < m; ++k)
                sections.push_back(section(QStringLiteral("%1-%2").arg(100 + s).arg(k), QString::number(100 + s)));
        }
        for (int i = 0, n = 1 + pick(60); i < n; ++i)
            ranked.emplace_back(nextRank++, randomItem(QString::number(10000 + i)));
        // These ids start at 20000, clear of the at most 60 items that start at 10000. The check
        // below overrides whatever state randomItem drew.
        for (int i = 0; i < checkedMore; ++i) {
            ListItem checked = randomItem(QString::number(20000 + i));
            check(checked, true);
            ranked.emplace_back(nextRank++, checked);
        }
        // Saved orders for some stores, sections and blocks.
        QStringList storeOrder;
        // Prepending reverses the chosen ids, so the saved order differs from the given one: 100,
        // 101 and 102 are saved as 102, 101, 100.
        for (const Store& s : stores)
            if (pick(2))
                storeOrder.prepend(s.id);
        if (pick(2))
            storeOrder << unknownStoreFor(listId).id;
        order.set(storeOrderScope(listId), storeOrder);
        for (const Store& s : stores) {
            QStringList ids;
            for (const Section& c : sections)
                if (c.storeId == s.id && pick(2))
                    ids.prepend(c.id);
            // The block for items without a section of this store can be saved at any position,
            // the end included, or left out.
            if (pick(2))
                ids.insert(pick(int(ids.size()) + 1), unknownSectionFor(s.id).id);
            order.set(s.id, ids);
            // The ids come from the whole list, so a saved block order also names items that are
            // not in that block.
            for (const Section& c : sections)
                if (c.storeId == s.id && pick(2))
                    order.set(itemOrderScope(s.id, c.id), someItemIds());
            if (pick(2))
                order.set(itemOrderScope(s.id, unknownSectionFor(s.id).id), someItemIds());
        }
        // The scope without store and section is the one for items of the Unknown Store group.
        if (pick(2))
            order.set(itemOrderScope(std::nullopt, QString()), someItemIds());
        QStringList keys;
        for (const Store& s : stores)
            if (pick(5) == 0)
                keys << storeGroupKey(s.id);
        if (pick(4) == 0)
            keys << unknownStoreGroupKey(listId);
        if (pick(4) == 0)
            keys << checkedGroupKey(listId);
        collapsed = CollapsedSet(keys);
    }

    // Gives 0 to n - 1. The lower bound of 1 makes pick(0) return 0 instead of dividing by zero,
    // so empty lists need no check of their own.
    int pick(int n) { return int(rng() % unsigned(std::max(1, n))); }

    // Takes about a third of the items and puts each at a random position among those already
    // taken, which gives a shuffled subset.
    QStringList someItemIds()
    {
        QStringList ids;
        for (const auto& [rank, i] : ranked)
            if (pick(3) == 0)
                ids.insert(pick(int(ids.size()) + 1), i.id);
        return ids;
    }

    std::optional<QString> anyStoreId()
    {
        // Two results more than there are stores: with 3 stores, 0 to 2 choose one, 3 means no
        // store and 4 an id that no store has.
        const int k = pick(int(stores.size()) + 2);
        if (k == int(stores.size()))
            return std::nullopt;
        if (k > int(stores.size()))
            return QStringLiteral("gone-store");
        return stores[size_t(k)].id;
    }

    // Draws like anyStoreId, from the sections of all stores, so the section may well belong to a
    // store other than the item's.
    std::optional<QString> anySectionId()
    {
        const int k = pick(int(sections.size()) + 2);
        if (k == int(sections.size()))
            return std::nullopt;
        if (k > int(sections.size()))
            return QStringLiteral("gone-section");
        return sections[size_t(k)].id;
    }

    void place(ListItem& i)
    {
        i.storeId = anyStoreId();
        // Mostly a section of its own store, sometimes another's or none.
        i.sectionId = anySectionId();
        // Two times in three the item's own store is tried. A later accepted section replaces an
        // earlier one; if none is accepted, the section drawn above stays.
        if (i.storeId && pick(3)) {
            for (const Section& c : sections)
                if (c.storeId == *i.storeId && pick(2))
                    i.sectionId = c.id;
        }
    }

    void check(ListItem& i, bool checked)
    {
        i.checked = checked;
        // 2000 minutes lies past the 24 hours (1440 minutes), while 0 to 599 lies within them. The
        // explicit optional gives both branches a common type.
        i.checkedAt = checked ? std::optional<UtcTime>(now - std::chrono::minutes(pick(3) == 0 ? 2000 : pick(600)))
                              : std::nullopt;
    }

    ListItem randomItem(const QString& id)
    {
        ListItem i = item(id);
        i.name = QStringLiteral("Item %1").arg(names++);
        place(i);
        check(i, pick(3) == 0);
        return i;
    }

    ListProjection projection() const
    {
        auto sorted = ranked;
        // false sorts before true, so the unchecked items come first. Ranks are unique, which
        // leaves no ties. The comparator in frame() has to use the same key.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return std::pair(a.second.checked, a.first) < std::pair(b.second.checked, b.first);
        });
        ListProjection p{true, {}, stores, sections};
        for (const auto& [rank, i] : sorted)
            p.items.push_back(i);
        return p;
    }

    // The reference result: it groups everything from the current state and reuses nothing from
    // earlier steps.
    ListGrouping grouped() const { return groupList(listId, projection(), order, collapsed, now); }

    /// Changes one to three items at random; returns them before and after.
    std::vector<ItemChange> change()
    {
        std::vector<ItemChange> changes;
        // Three times in four this is one change, otherwise one to three. A skipped turn still
        // counts, so fewer changes than n can come back.
        for (int n = 1 + (pick(4) == 0 ? pick(3) : 0); n > 0; --n) {
            // 0 adds, 1 removes, 2 to 5 toggle the check, 6 to 8 move and 9 renames. An empty list
            // can only be added to.
            const int what = ranked.empty() ? 0 : pick(10);
            if (what == 0) {
                ListItem added = randomItem(QStringLiteral("new-%1").arg(nextRank));
                check(added, false);
                ranked.emplace_back(nextRank++, added);
                changes.push_back({std::nullopt, added});
                continue;
            }
            const size_t at = size_t(pick(int(ranked.size())));
            ListItem& i = ranked[at].second;
            // Each item changes at most once per step, so its before is the state ahead of the
            // step and its after the final one. Both sides are compared because an added item has
            // no before.
            const auto already = std::find_if(changes.begin(), changes.end(), [&](const ItemChange& c) {
                return (c.before && c.before->id == i.id) || (c.after && c.after->id == i.id);
            });
            if (already != changes.end())
                continue;
            // The copy must be taken here: the code below edits i in place or erases it from
            // ranked.
            ItemChange c{i, std::nullopt};
            if (what == 1) {
                ranked.erase(ranked.begin() + qsizetype(at));
                changes.push_back(c);
                continue;
            }
            if (what <= 5)
                check(i, !i.checked);
            else if (what <= 8)
                place(i);
            else
                i.name = QStringLiteral("Renamed %1").arg(names++);
            c.after = i;
            changes.push_back(c);
        }
        return changes;
    }

    // Call this after change(), with the projection of the changed list, since the places and the
    // count must describe the new state. The frame points into this RandomList and must not
    // outlive it.
    GroupingFrame frame(const ListProjection& p) const
    {
        QHash<QString, std::pair<bool, qint64>> places;
        for (const auto& [rank, i] : ranked)
            places.insert(i.id, {i.checked, rank});
        GroupingFrame f;
        f.listId = listId;
        f.stores = &stores;
        f.sections = &sections;
        f.order = &order;
        f.now = now;
        // The map is captured by value because it is local to this function. Items are looked up
        // by id, so even an old copy of an item is compared by its current check state and rank.
        f.projectedBefore = [places](const ListItem& a, const ListItem& b) {
            return places.value(a.id) < places.value(b.id);
        };
        f.uncheckedCount = int(std::count_if(p.items.begin(), p.items.end(), [](const ListItem& i) { return !i.checked; }));
        return f;
    }
};

// Finds the group with the same kind and store id as like, or null when g has none. The pointer is
// valid only as long as g is.
const StoreGroup* groupOf(const ListGrouping& g, const StoreGroup& like)
{
    for (const StoreGroup& group : g.storeGroups)
        if (group.kind == like.kind && group.store.id == like.store.id)
            return &group;
    return nullptr;
}

} // namespace

// The grouping is carried from step to step, so a regrouping builds on the results of earlier ones
// and not always on a fresh full grouping.
TEST(RegroupItems, RandomChangesRegroupAsTheWholeListGroups)
{
    // Small lists, and lists whose checked group is at its limit (a check-off
    // pushes its oldest item out, an uncheck brings the newest held back in).
    int regrouped = 0, attempts = 0;
    for (unsigned seed = 1; seed <= 70; ++seed) {
        SCOPED_TRACE(seed);
        // Only seeds 61 to 70 get extra checked items: seed 61 adds maxShownChecked + 61 of them.
        RandomList list(seed, seed > 60 ? maxShownChecked + int(seed) : 0);
        ListGrouping grouping = list.grouped();
        for (int step = 0; step < 60; ++step) {
            // regroupItems edits grouping in place, so the comparison below needs a copy from
            // before the call.
            const ListGrouping before = grouping;
            // The change has to come first: the projection, the expected grouping and the frame
            // are all read from the changed list.
            const std::vector<ItemChange> changes = list.change();
            const ListProjection p = list.projection();
            const ListGrouping expected = groupList(listId, p, list.order, list.collapsed, now);
            // Fresh for each step, so that names from an earlier step cannot excuse a group that
            // changed in this one.
            RegroupedParts parts;
            ++attempts;
            // A false result is allowed here and only counted. The full grouping then takes over,
            // so the next step starts from a correct state.
            if (!regroupItems(grouping, list.frame(p), changes, parts)) {
                grouping = expected;
                continue;
            }
            ++regrouped;
            ASSERT_EQ(grouping, expected) << "step " << step;
            // What it did not name stayed as it was.
            for (const StoreGroup& group : grouping.storeGroups) {
                if (parts.storeIds.contains(group.store.id))
                    continue;
                const StoreGroup* old = groupOf(before, group);
                // A group that is not named must have existed before the step, so a newly
                // appearing one cannot slip through.
                ASSERT_NE(old, nullptr);
                EXPECT_EQ(*old, group) << "step " << step << " group " << qPrintable(group.store.id);
            }
            if (!parts.checked) {
                EXPECT_EQ(before.checkedGroup, grouping.checkedGroup) << "step " << step;
            }
        }
    }
    // Most changes are regrouped item by item.
    EXPECT_GT(regrouped, attempts * 2 / 3);
}

// A group that would appear or go is made by grouping the whole list.
TEST(RegroupItems, AGroupThatAppearsOrGoesNeedsTheWholeList)
{
    const std::vector<Store> stores{store("1")};
    const std::vector<Section> sections;
    const SavedOrder order;
    // The count is given by hand and is the one after the change: removing "u" from "a" and "u"
    // leaves 1. The frame keeps pointers to the locals above, which outlive each call.
    const auto frame = [&](int unchecked) {
        return GroupingFrame{listId, &stores, &sections, &order, now,
                             [](const ListItem& a, const ListItem& b) { return a.id < b.id; }, unchecked, nullptr};
    };
    RegroupedParts parts;
    // "u" has no store and is alone in the Unknown Store group, so removing it would empty that
    // group.
    ListGrouping grouping = groupList(listId, {true, {item("a", QString("1")), item("u")}, stores, sections}, order, {}, now);
    EXPECT_FALSE(regroupItems(grouping, frame(1), {{item("u"), std::nullopt}}, parts)) << "the Unknown Store group goes";

    grouping = groupList(listId, {true, {item("a", QString("1"))}, stores, sections}, order, {}, now);
    EXPECT_FALSE(regroupItems(grouping, frame(2), {{std::nullopt, item("u")}}, parts)) << "it comes";

    // Nothing is checked yet, so there is no checked group that "a" could join.
    grouping = groupList(listId, {true, {item("a", QString("1"))}, stores, sections}, order, {}, now);
    EXPECT_FALSE(regroupItems(grouping, frame(0), {{item("a", QString("1")), checkedItem("a", 1min, QString("1"))}}, parts))
        << "the Recently Checked Off group comes";

    // With neither a before nor an after there is no id to work from, so the call must return
    // false.
    grouping = groupList(listId, {true, {item("a", QString("1"))}, stores, sections}, order, {}, now);
    EXPECT_FALSE(regroupItems(grouping, frame(1), {{std::nullopt, std::nullopt}}, parts))
        << "a change that names no item is not read";
}
