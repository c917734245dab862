/*
 * Checks that operations queued by the engine come back to an observer with an outcome. The first
 * test runs a table: each row starts an engine, attaches an observer, changes the service behind
 * the engine's back, makes edits, then writes and syncs and compares the reported lines in order.
 * The second follows operations queued in the guest slot into the engine of an account that signs
 * in later. The observer has to be attached before the edits, or their queueing would not be
 * counted.
 */
#include "engine_fixture.h"

#include <functional>

namespace {

/// Writes down what the engine reports, one line per settled operation.
class RecordingObserver final : public OperationObserver {
public:
    // Compared with the number of settled lines at the end, so an operation that vanished without
    // an outcome, or was reported twice, shows up as a difference.
    int queued = 0;
    std::vector<QString> settled;

    void operationQueued(const OperationReport&) override { ++queued; }
    void operationSettled(const OperationReport& op, OperationOutcome outcome, const QString& detail) override
    {
        // The detail follows a colon only when there is one: "update applied", but "update folded:
        // the item is deleted".
        QString line = op.kind + u' ' + outcomeName(outcome);
        if (!detail.isEmpty())
            line += QStringLiteral(": ") + detail;
        settled.push_back(line);
    }
};

// The settled lines are matched exactly and in order, so a row also fixes the sequence in which
// outcomes are reported.
struct Case {
    const char* name;
    /// What another device did on the service before this device's edits arrive.
    std::function<void(FakeListService&)> elsewhere;
    // Gets the service as well, so that a row can hold answers or plan a failure between two
    // edits.
    std::function<void(OfflineSync&, FakeListService&)> edit;
    std::vector<QString> settled;
};

// Reads the item anew on each call, so a second edit in a row starts from what the first one left.
// The list must not be empty.
ListItem milk(OfflineSync& engine)
{
    return engine.itemsFor("1").front();
}

const auto nothing = [](FakeListService&) {};

} // namespace

TEST_F(EngineTest, ObserverHearsWhatBecameOfEveryOperation)
{
    const std::vector<Case> cases = {
        {"sent and applied", nothing, [](auto& e, auto&) { e.setChecked("1", milk(e), true); }, {"update applied"}},
        {"new item: the add, then its placement", nothing, [](auto& e, auto&) { e.addItem("1", "Eggs"); },
         {"add applied", "update applied"}},
        {"created and deleted before a push", nothing,
         [](auto& e, auto& s) {
             // With the check-off's answer held back, the new item's add and placement stay queued
             // and can be folded. Their outcomes therefore come before the check-off's. Three
             // lines for three queued operations: deleting an item that was never sent queues
             // nothing of its own.
             s.hold();
             e.setChecked("1", milk(e), true); // keeps the push busy
             e.flushWrites();
             settle(); // sent once stored
             const QString id = *e.addItem("1", "Eggs");
             for (const auto& item : e.itemsFor("1")) {
                 if (item.id == id)
                     e.deleteItem("1", item);
             }
             s.release();
         },
         {"update folded: the item is deleted", "add folded: the item is deleted before it was sent",
          "update applied"}},
        {"same check-off made elsewhere", [](auto& s) { s.items["1"][0].checked = true, s.items["1"][0].version = 4; },
         [](auto& e, auto&) { e.setChecked("1", milk(e), true); }, {"update already applied"}},
        {"item changed elsewhere",
         [](auto& s) { s.items["1"][0].name = "Whole milk", s.items["1"][0].version = 4; },
         [](auto& e, auto&) { e.setChecked("1", milk(e), true); },
         {"update dropped: \"Whole milk\" was changed on another device, so your change was not saved."}},
        {"item deleted elsewhere first", [](auto& s) { s.items["1"].clear(); },
         [](auto& e, auto&) { e.deleteItem("1", milk(e)); }, {"delete already applied"}},
        {"service fault, then sent once", nothing,
         [](auto& e, auto& s) {
             // A 503 keeps the operation queued and reports no outcome, so the failed attempt and
             // the repeat give a single line.
             s.failNext("updateItem", 503);
             e.setChecked("1", milk(e), true);
         },
         {"update applied"}},
        {"failed send merged with the change queued meanwhile", nothing,
         [](auto& e, auto& s) {
             // The rename is queued while the check-off is out. When that send fails, the two
             // become one update: one line for the folded change, one for the merged update.
             s.hold();
             s.failNext("updateItem", 503);
             e.setChecked("1", milk(e), true);
             e.flushWrites();
             settle(); // sent once stored
             e.renameItem("1", milk(e), "Oat milk");
             s.release();
         },
         {"update folded: merged into an earlier change of the same record", "update applied"}},
        {"item edit of a list being deleted", nothing,
         [](auto& e, auto& s) {
             s.hold();
             s.failNext("updateItem", 503);
             e.setChecked("1", milk(e), true);
             e.flushWrites();
             settle(); // sent once stored
             e.deleteList(e.lists()[0]);
             s.release();
         },
         {"update skipped: the list is being deleted", "deleteList applied"}},
        {"store over the limit, with what was put in it", nothing,
         [](auto& e, auto& s) {
             // The section and the item move depend on the refused store, so they end as skipped,
             // without being refused themselves.
             s.failNext("addStore", 409, "store_count_limit", "A list holds at most 100 stores.");
             e.createStore("1", "Corner");
             const QString store = e.storesFor("1").back().id;
             e.moveItemToNewSection("1", milk(e), store);
         },
         {"addStore dropped: Could not add \"Corner\": A list holds at most 100 stores.",
          "addSection skipped: A store could not be saved, so a section was dropped.",
          "update skipped: A store or section could not be saved, so an item move was dropped."}},
        {"renames folded into the queued add", nothing,
         [](auto& e, auto& s) {
             // The rename changes the waiting add instead of queueing an operation, hence two
             // lines for three edits.
             s.hold();
             e.setChecked("1", milk(e), true);
             e.flushWrites();
             settle(); // sent once stored
             e.createStore("1", "Corner");
             e.renameStore("1", e.storesFor("1").back(), "Kiosk");
             s.release();
         },
         {"update applied", "addStore applied"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The framework runs this once per test, but the rows share one fixture, so it is repeated
        // here.
        SetUp();
        auto engine = started();
        RecordingObserver observer;
        engine->setOperationObserver(&observer);
        row.elsewhere(*service);
        row.edit(*engine, *service);
        // Stores the edits and lets the first push go out; the sync after it sends what a failure
        // left behind.
        writeDue();
        syncNow(*engine);
        EXPECT_EQ(observer.settled, row.settled);
        EXPECT_EQ(engine->pendingCount(), 0);
        // Every operation that entered the outbox left it with an outcome.
        EXPECT_EQ(observer.queued, int(observer.settled.size()));
        // The observer is declared after the engine and so destroyed before it; the engine must
        // not keep the pointer.
        engine->setOperationObserver(nullptr);
        engine->dispose();
        settle();
        // The next row must not find this row's copy. The cache is built on the preferences, so
        // they are replaced first.
        prefs = std::make_shared<MemoryPreferencesStore>();
        cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
        service = std::make_shared<FakeListService>();
    }
}

// The guest slot's operations leave the device when another account signs in:
// each is reported once, as carried by the adopted items' new operations or as
// another account's change that stays behind.
TEST_F(EngineTest, GuestOperationsAreAccountedForWhenAnotherAccountAdoptsThem)
{
    auto account = started();
    account->dispose();
    settle();
    auto guest = started("guest");
    RecordingObserver signedOut;
    guest->setOperationObserver(&signedOut);
    guest->addItem("1", "Jam");
    guest->renameItem("1", item(*guest, "Milk"), "Oat milk");
    guest->setNotes("1", item(*guest, "Jam"), QString("sugar-free"));
    guest->setOperationObserver(nullptr);
    const int guestOps = guest->pendingCount();
    ASSERT_EQ(signedOut.queued, guestOps);
    guest->dispose();
    settle();

    auto other = std::make_shared<FakeListService>();
    other->lists = {ShoppingList{"2", "Mine", "owner", 4}};
    auto engine = make("u2", other);
    RecordingObserver observer;
    // Attached before the start, because adoption happens during it and its outcomes would be
    // missed otherwise.
    engine->setOperationObserver(&observer);
    runTask(engine->start());
    settle();

    std::vector<QString> guestOutcomes;
    for (const QString& line : observer.settled) {
        // Matches both wordings, "adopted as new operations" and "is not adopted", and leaves out
        // the lines of the operations this account sent itself.
        if (line.contains(QStringLiteral("adopted")))
            guestOutcomes.push_back(line);
    }
    std::sort(guestOutcomes.begin(), guestOutcomes.end());
    const std::vector<QString> expected = {"add folded: adopted as new operations of the signed-in account",
                                           "update folded: adopted as new operations of the signed-in account",
                                           "update skipped: another account's change is not adopted"};
    EXPECT_EQ(guestOutcomes, expected);
    // The adopted item's new operations were queued and sent.
    EXPECT_EQ(engine->pendingCount(), 0);
    // The guest's operations were counted by the first observer but settled in front of this one,
    // so they are added here.
    EXPECT_EQ(observer.queued + guestOps, int(observer.settled.size()));
    engine->setOperationObserver(nullptr);
}
