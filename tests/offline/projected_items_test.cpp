// The engine keeps each list's projection between changes and re-projects only
// the items an edit touched: after any sequence of edits, pushes and reloads it
// must equal the projection replayed from scratch, and the items it reports as
// unchanged must be unchanged.
#include "sync_fixture.h"

#include "vantrel_pantrix/features/offline/local_projection.h"

#include <QHash>

#include <random>

namespace {

const QString listId = QStringLiteral("L");
const QString otherListId = QStringLiteral("M");

// Builds the service's copy: three stores with ids 100 to 102, three sections in each with ids
// 1000 to 1022, and items from 10000 up. The section names repeat from store to store, so a name
// alone doesn't identify a section.
CacheSnapshot bigSnapshot(UtcTime now, int items)
{
    CacheSnapshot s;
    s.lists = {ShoppingList{listId, "Week", "owner", 1}, ShoppingList{otherListId, "Party", "owner", 1}};
    for (int k = 0; k < 3; ++k) {
        s.stores[listId].push_back(Store{QString::number(100 + k), QStringLiteral("Store %1").arg(k), 1, listId});
        for (int m = 0; m < 3; ++m)
            s.sections[listId].push_back(Section{QString::number(1000 + k * 10 + m), QString::number(100 + k),
                                                 QStringLiteral("Section %1").arg(m), 1, listId});
    }
    for (int i = 0; i < items; ++i) {
        // Items 0, 3, 6 and so on are checked, item i having been checked i minutes ago, so no two
        // share a time.
        const bool checked = i % 3 == 0;
        ListItem item{.id = QString::number(10000 + i), .listId = listId, .name = QStringLiteral("Item %1").arg(i),
                      .checked = checked, .version = 2,
                      .checkedAt = checked ? std::optional<UtcTime>(now - std::chrono::minutes(i)) : std::nullopt,
                      .updatedAt = now};
        // Gives a mix of placements. Item 7 has no store; item 5 has store 102 and no section;
        // item 8 has store 102 and section 1000 + 2 * 10 + 2 = 1022, which belongs to that store.
        if (i % 7 != 0) {
            item.storeId = QString::number(100 + i % 3);
            if (i % 5 != 0)
                item.sectionId = QString::number(1000 + (i % 3) * 10 + i % 3);
        }
        s.items[listId].push_back(item);
    }
    s.items[otherListId].push_back(ListItem{.id = "90000", .listId = otherListId, .name = "Cake", .version = 1});
    return s;
}

class ProjectedItemsTest : public SyncTest {
protected:
    std::shared_ptr<ScriptedSync> engine;

    void SetUp() override
    {
        engine = makeEngine("user");
        // With draining off, edits stay queued on top of the loaded copy, which is what the
        // projection has to replay.
        engine->drain = false;
        engine->load(bigSnapshot(clock.now(), 40));
    }

    QHash<QString, ListItem> byId(const std::vector<ListItem>& items) const
    {
        QHash<QString, ListItem> out;
        for (const ListItem& item : items)
            out.insert(item.id, item);
        return out;
    }

    /// The kept projection equals the replay from scratch, item lookups and counts included.
    void expectProjected(const char* step)
    {
        SCOPED_TRACE(step);
        const std::vector<ListItem> replayed = engine->replayed(listId);
        // Fatal, since the lookups below mean little once the lists differ. It leaves only this
        // method, so a calling loop has to ask HasFatalFailure.
        ASSERT_EQ(engine->projectedItems(listId), replayed);
        EXPECT_EQ(engine->itemsFor(listId), replayed);
        int unchecked = 0;
        for (const ListItem& item : replayed) {
            const ListItem* found = engine->projectedItem(listId, item.id);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, item);
            unchecked += item.checked ? 0 : 1;
        }
        EXPECT_EQ(engine->uncheckedCount(listId), unchecked);
        // The check-off statistics kept across edits of unchecked items are those computed afresh.
        const CheckOffs kept = engine->checkOffStats(), fresh = engine->computeCheckOffStats();
        EXPECT_EQ(kept.counts, fresh.counts);
        EXPECT_EQ(kept.history, fresh.history);
        EXPECT_EQ(kept.places, fresh.places);
        EXPECT_EQ(engine->projectedItem(listId, "no-such-item"), nullptr);
    }
};

} // namespace

// Random edits of every kind, with pushes, reloads and edits of another list in
// between: after each step the kept projection is the replayed one, and every
// item outside the reported changes is what it was.
TEST_F(ProjectedItemsTest, RandomEditsKeepTheProjectionEqualToTheReplay)
{
    // Fixed seeds make the same draws each time, and the trace names the seed of a failing run.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        engine->load(bigSnapshot(clock.now(), 40));
        std::mt19937 rng(seed);
        // Gives 0 to n - 1. The lower bound of 1 avoids a division by zero for n = 0, which then
        // yields 0.
        const auto pick = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
        int names = 0;
        int patched = 0;
        for (int step = 0; step < 250; ++step) {
            // The items and the version must be read together before the edit: the changes
            // reported since this version are later checked against exactly these items.
            const std::vector<ListItem> before = engine->projectedItems(listId);
            const quint64 version = engine->projectedVersion(listId);
            const std::vector<Store> stores = engine->storesFor(listId);
            const std::vector<Section> sections = engine->sectionsFor(listId);
            // One draw beyond the last store stands for no store: with three stores, k runs from 0
            // to 3 and 3 gives nothing. An empty list of stores always gives nothing.
            const auto anyStore = [&]() -> std::optional<QString> {
                const int k = pick(int(stores.size()) + 1);
                return k == int(stores.size()) ? std::nullopt : std::optional<QString>(stores[size_t(k)].id);
            };
            // With nothing to pick from, the step refills the list and skips the checks; the next
            // step sees the new item.
            if (before.empty()) {
                engine->addItem(listId, QStringLiteral("Fresh %1").arg(names++));
                continue;
            }
            const ListItem item = before[size_t(pick(int(before.size())))];
            const char* what = "";
            // Repeated labels weight the draw: 3 in 17 for a check, 2 in 17 for a delete, 1 in 17
            // for the others.
            switch (pick(17)) {
            case 0:
            case 1:
            case 2:
                what = "check";
                engine->setChecked(listId, item, !item.checked);
                break;
            case 3:
                what = "rename";
                engine->renameItem(listId, item, QStringLiteral("Renamed %1").arg(names++));
                break;
            case 4:
                what = "notes";
                engine->setNotes(listId, item, pick(2) ? std::optional<QString>("note") : std::nullopt);
                break;
            case 5: {
                what = "move";
                const std::optional<QString> store = anyStore();
                // The loop doesn't stop at a match, so the last section of the chosen store wins;
                // without a store the section stays empty.
                std::optional<QString> section;
                if (store && pick(2))
                    for (const Section& s : sections)
                        if (s.storeId == *store)
                            section = s.id;
                engine->moveItem(listId, item, store, section, pick(4) == 0);
                break;
            }
            case 6:
                what = "add";
                // The loaded copy has Section 0 to Section 2, so a draw of 3 asks for a name it
                // doesn't hold.
                engine->addItem(listId, QStringLiteral("New %1").arg(names++),
                                pick(2) ? std::optional<QString>(QStringLiteral("Section %1").arg(pick(4))) : std::nullopt,
                                anyStore());
                break;
            case 7:
            case 8:
                what = "delete";
                engine->deleteItem(listId, item);
                break;
            case 9:
                what = "move to list";
                engine->moveItemToList(listId, item, otherListId);
                break;
            case 10:
                what = "new section";
                // Without a store drawn this step edits nothing, and the checks below still run.
                if (const auto store = anyStore())
                    engine->moveItemToNewSection(listId, item, *store);
                break;
            case 11:
                what = "new store";
                engine->moveItemToNewStore(listId, item);
                break;
            case 12:
                what = "restore placement";
                engine->restoreItemPlacement(listId, item, QStringLiteral("Section %1").arg(pick(3)), anyStore());
                break;
            case 13: {
                what = "several at once";
                std::vector<ListItem> some;
                // Takes about a quarter of the unchecked items, whatever their placement, so the
                // commands also get items that already have a store or section, and at times an
                // empty list.
                for (const ListItem& i : before)
                    if (!i.checked && pick(4) == 0)
                        some.push_back(i);
                if (pick(2))
                    engine->nameUnknownStore(listId, some, QStringLiteral("Store %1").arg(pick(5)));
                else if (const auto store = anyStore())
                    engine->sectionUnsectionedItems(listId, *store, some, QStringLiteral("Gathered %1").arg(pick(3)));
                break;
            }
            case 14:
                what = "store or section";
                // One time in three a store is deleted, if there is one; otherwise a section is
                // renamed, possibly to a name another section has.
                if (pick(3) == 0 && !stores.empty())
                    engine->deleteStore(listId, stores[size_t(pick(int(stores.size())))]);
                else if (!sections.empty())
                    engine->renameSection(listId, sections[size_t(pick(int(sections.size())))],
                                          QStringLiteral("Section %1").arg(pick(4)));
                break;
            case 15:
                what = "other list";
                engine->addItem(otherListId, QStringLiteral("Elsewhere %1").arg(names++));
                break;
            case 16:
                what = "push or reload";
                if (pick(2)) {
                    // Draining is on just for this push; settle lets it finish before it goes off
                    // again, so that later edits queue up once more.
                    engine->drain = true;
                    engine->sync();
                    settle();
                    engine->drain = false;
                } else {
                    // Loads 40 to 44 items, so those at the end of the copy come and go between
                    // reloads.
                    engine->load(bigSnapshot(clock.now(), 40 + pick(5)));
                }
                break;
            }
            // From 0 to 1999 milliseconds, so edits may also share a time.
            clock.advance(std::chrono::milliseconds(pick(2000)));
            expectProjected(what);
            if (HasFatalFailure())
                return;
            // What the projection reports as changed covers every change.
            const auto changed = engine->projectedChangesSince(listId, version);
            // No set means the projection was rebuilt as a whole, as after a load, and readers
            // have to take everything as changed.
            if (!changed)
                continue;
            ++patched;
            const QHash<QString, ListItem> was = byId(before), now = byId(engine->projectedItems(listId));
            // An unreported item that is new would be compared with a default ListItem and fail,
            // so additions have to be reported too.
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (!changed->contains(it.key())) {
                    EXPECT_EQ(was.value(it.key()), it.value()) << what << " changed " << qPrintable(it.key());
                }
            }
            // The loop above can't see items that are gone; this one finds those dropped without a
            // report.
            for (auto it = was.cbegin(); it != was.cend(); ++it) {
                if (!changed->contains(it.key())) {
                    EXPECT_TRUE(now.contains(it.key())) << what << " dropped " << qPrintable(it.key());
                }
            }
        }
        // Most single-item edits are re-projected item by item.
        EXPECT_GT(patched, 100);
    }
}

// A check-off, an add, a move and a delete each re-project their item alone: the
// projection reports just that item as changed (a whole replay reports none).
TEST_F(ProjectedItemsTest, ASingleItemEditReprojectsOnlyItsItem)
{
    const auto changedBy = [&](const std::function<void()>& edit) {
        const quint64 version = engine->projectedVersion(listId);
        edit();
        return engine->projectedChangesSince(listId, version);
    };
    const ListItem first = engine->projectedItems(listId).front();
    EXPECT_EQ(changedBy([&] { engine->setChecked(listId, first, true); }), QSet<QString>{first.id});
    EXPECT_EQ(changedBy([&] { engine->moveItem(listId, first, QString("102"), std::nullopt); }),
              QSet<QString>{first.id});
    QString added;
    // Kept apart from its comparison because the order in which the macro's arguments are
    // evaluated is unspecified, and `added` is known only after the edit.
    const auto addChanges = changedBy([&] { added = engine->addItem(listId, "Pears").value_or(QString()); });
    EXPECT_EQ(addChanges, QSet<QString>{added});
    EXPECT_EQ(changedBy([&] { engine->deleteItem(listId, *engine->projectedItem(listId, added)); }),
              QSet<QString>{added});
    // A change of the service's copy is not one item's: readers read it all again.
    EXPECT_EQ(changedBy([&] { engine->load(bigSnapshot(clock.now(), 10)); }), std::nullopt);
    expectProjected("after the edits");
}
