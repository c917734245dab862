// The list screen regroups only the items an edit changed. Whatever the edits,
// its models must show what grouping the whole list shows: random edits through
// the screen and the engine (check-offs, adds, moves, deletes with undo, renames,
// new stores and sections, collapsing, time passing a checked item's 24 hours)
// are compared, after each, with models built from the whole list.
#include "vantrel_core/collapsed_groups.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/counting_random.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <random>

using namespace std::chrono_literals;

namespace {

// Runs the queued events by hand, since the test has no event loop of its own running. The rounds
// repeat so that events posted by handlers get their turn, and are limited so that handlers that
// keep posting can't hang the test.
void drain()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

/// Everything the models show, one line per group, block and row.
QStringList shown(const ListScreenModel& model)
{
    QStringList out;
    out << QStringLiteral("state %1 checked %2 %3 %4 uncheck %5 stores %6")
               .arg(int(model.state()))
               .arg(model.hasCheckedGroup())
               .arg(model.checkedCollapsed())
               .arg(model.checkedTitle())
               .arg(model.canUncheck())
               .arg(model.hasStores());
    // Rows are written in the model's order, so a row in the wrong place fails the comparison just
    // as a wrong value does.
    const auto rows = [&](const ItemRowsModel* items, const QString& indent) {
        for (int r = 0; r < items->count(); ++r) {
            const ListItem& i = items->itemAt(r);
            // A missing note prints as "-" and an empty one as nothing, which keeps the two apart.
            // An item without a check-off time prints 0.
            out << indent + QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                .arg(i.id, i.name, i.notes.value_or("-"), i.storeId.value_or("-"),
                                     i.sectionId.value_or("-"))
                                .arg(i.checked)
                                .arg(i.checkedAt ? i.checkedAt->millis() : 0);
        }
    };
    const StoreGroupsModel* groups = model.storeGroups();
    for (int g = 0; g < groups->count(); ++g) {
        const StoreGroup& group = groups->groupAt(g);
        out << QStringLiteral("group %1 %2 first %3 collapsed %4 count %5 kind %6")
                   .arg(group.store.id, group.store.name)
                   .arg(group.isFirst)
                   .arg(group.collapsed)
                   .arg(group.itemCount)
                   .arg(int(group.kind));
        // A group has rows inside its section blocks and rows of its own; the deeper indent tells
        // them apart.
        const SectionBlocksModel* blocks = groups->blocksAt(g);
        for (int b = 0; b < blocks->count(); ++b) {
            const SectionBlock& block = blocks->blockAt(b);
            out << QStringLiteral("  block %1 %2 %3 %4")
                       .arg(block.section.id, block.section.name, block.orderScope)
                       .arg(block.unsectioned);
            rows(blocks->itemsAt(b), QStringLiteral("    "));
        }
        rows(groups->itemsAt(g), QStringLiteral("  "));
    }
    // This heading separates the last group's own rows from the checked rows, which have the same
    // indent. Without it, a row that slipped from one to the other could go unnoticed.
    out << QStringLiteral("checked rows");
    rows(model.checkedItems(), QStringLiteral("  "));
    return out;
}

// Cache, engine and screen share one clock, so a single advance moves them together. The collapsed
// groups and the section order are members because wholeList() has to read the very state the
// screen was given.
class ScreenRegroup : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // The engine is handed this object itself, so it stands above `sync` and is destroyed after
    // it.
    CountingRandom random;
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    // Members are initialised in the order they are declared, and this one dereferences `prefs`
    // and `clock`, so it has to stay below both.
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(*prefs, *clock);
    std::shared_ptr<OfflineSync> sync;
    std::shared_ptr<CollapsedGroups> collapsed =
        std::make_shared<CollapsedGroups>(std::make_shared<CollapsedGroupsStore>());
    std::shared_ptr<SectionOrder> order = std::make_shared<SectionOrder>(std::make_shared<SectionOrderStore>());
    std::unique_ptr<ListScreenState> screen;
    const QString listId = OfflineSync::guestListId;

    void SetUp() override
    {
        sync = std::make_shared<OfflineSync>(OfflineSync::guestUserId, nullptr, cache, 20s, *clock, random);
        sync->start();
        drain();
        screen = std::make_unique<ListScreenState>();
        screen->setListId(listId);
        ListScreenState::Services services;
        services.sync = sync;
        services.collapsed = collapsed;
        services.order = order;
        services.clock = clock;
        screen->setServices(services);
    }
    void TearDown() override
    {
        // The screen goes first, while the engine it was given has not been disposed of; the drain
        // then delivers what the shutdown posted.
        screen.reset();
        sync->dispose();
        drain();
    }

    /// The models as the whole list groups now.
    QStringList wholeList() const
    {
        // A new model has no earlier groups to carry over. It starts from the screen's own
        // projection, so the comparison tests the grouping and not how the projection came about.
        ListScreenModel twin;
        twin.apply(groupList(listId, screen->projection(), order->state(), collapsed->state(), clock->now()));
        return shown(twin);
    }
};

} // namespace

TEST_F(ScreenRegroup, RandomEditsShowWhatTheWholeListGroups)
{
    // The seed is fixed, so a failing step comes back on the next run.
    std::mt19937 rng(7);
    // Gives 0 to n - 1. For n = 0 it gives 0 instead of dividing by zero, so callers must know
    // that a list has entries before they index it.
    const auto pick = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
    for (int s = 0; s < 4; ++s)
        sync->createStore(listId, QStringLiteral("Store %1").arg(s));
    for (int i = 0; i < 60; ++i) {
        const auto stores = sync->storesFor(listId);
        sync->addItem(listId, QStringLiteral("Item %1").arg(i),
                      pick(3) ? std::optional<QString>(QStringLiteral("Aisle %1").arg(pick(4))) : std::nullopt,
                      stores[size_t(pick(int(stores.size())))].id);
    }
    // One counter serves the new items, renamed items and shops, so none of the names it numbers
    // comes up twice.
    int names = 0;
    for (int step = 0; step < 400; ++step) {
        // Read afresh at each step, because the edit before may have removed an item or added a
        // store or section.
        const std::vector<ListItem> items = sync->itemsFor(listId);
        const std::vector<Store> stores = sync->storesFor(listId);
        const std::vector<Section> sections = sync->sectionsFor(listId);
        ASSERT_FALSE(items.empty());
        ASSERT_FALSE(sections.empty());
        const ListItem item = items[size_t(pick(int(items.size())))];
        const Store store = stores[size_t(pick(int(stores.size())))];
        const char* what = "";
        // Four of the fourteen draws toggle an item, about 114 of the 400 steps, which keeps rows
        // going in and out of the checked group.
        switch (pick(14)) {
        case 0:
        case 1:
        case 2:
        case 3:
            what = "toggle";
            screen->toggleItem(item.id);
            break;
        case 4:
            what = "add";
            // The first items used Aisle 0 to 3; this draws from 0 to 5, so an add can also bring
            // a new aisle. One add in four names no store.
            sync->addItem(listId, QStringLiteral("New %1").arg(names++),
                          pick(2) ? std::optional<QString>(QStringLiteral("Aisle %1").arg(pick(6))) : std::nullopt,
                          pick(4) ? std::optional<QString>(store.id) : std::nullopt);
            break;
        case 5:
            what = "delete, maybe undone";
            screen->deleteItem(item.id);
            // Half of the deletes are taken back through the notice's own action, as a press on
            // Undo would do.
            if (pick(2))
                screen->notices()->triggerAction();
            break;
        case 6:
            what = "drop on a store";
            screen->dropOnStore(store.id, QVariant::fromValue(item));
            break;
        case 7: {
            what = "drop on a block";
            // Store and section ids come from the same section, so the two belong together.
            const Section& section = sections[size_t(pick(int(sections.size())))];
            screen->dropOnBlock(section.storeId, section.id, pick(3) == 0, QVariant::fromValue(item));
            break;
        }
        case 8:
            what = "unknown store";
            screen->dropOnUnknownStore(QVariant::fromValue(item));
            break;
        case 9:
            what = "rename";
            screen->saveItem(item.id, QStringLiteral("Renamed %1").arg(names++), pick(2) ? "a note" : "");
            break;
        case 10:
            what = "collapse";
            if (pick(2))
                screen->toggleStore(store.id);
            else
                screen->toggleCheckedGroup();
            break;
        case 11:
            what = "new store or section";
            // One branch goes through the screen and the other straight to the engine, where the
            // screen must pick up an edit it did not make.
            if (pick(2))
                screen->createStore(QStringLiteral("Shop %1").arg(names++));
            else
                sync->moveItemToNewSection(listId, item, store.id);
            break;
        case 12:
            what = "time passes";
            // One time in three 23 hours pass, otherwise 0 to 89 minutes. An item checked off 70
            // minutes earlier is then at 24 hours 10 minutes and has to leave the group.
            clock->advance(std::chrono::minutes(pick(3) == 0 ? 60 * 23 : pick(90)));
            break;
        case 13:
            what = "rename a section";
            // With only six names to draw from, a section can be given a name that another one
            // already has.
            screen->renameSection(sections[size_t(pick(int(sections.size())))].id,
                                  QStringLiteral("Aisle %1").arg(pick(6)));
            break;
        }
        clock->advance(std::chrono::milliseconds(pick(5000)));
        // There is no drain before this, so the models must be right as soon as the edit and the
        // clock return. The assertion stops at the first difference, as later steps would only
        // repeat it.
        ASSERT_EQ(shown(*screen->model()), wholeList()) << "step " << step << ": " << what;
    }
}
