// What the engine tells its observer about a refused operation: the edit in
// words as it stood before the refusal, the service's sentence, and what the
// app did about it (dropped, already there, put back; whether it fetched the
// list anew). Reporting changes nothing in what the engine decides.
#include "engine_fixture.h"

#include <functional>

namespace {

// Keeps refusals alone; queueing and settling are covered by the other observer test, so those two
// reports are ignored.
class RefusalRecorder final : public OperationObserver {
public:
    std::vector<RefusalReport> refusals;
    void operationQueued(const OperationReport&) override {}
    void operationSettled(const OperationReport&, OperationOutcome, const QString&) override {}
    void operationRefused(const RefusalReport& refusal) override { refusals.push_back(refusal); }
};

// The words are the edit as it read before the refusal. The refreshed flag says whether the list
// was fetched again successfully, not whether it was tried.
struct RefusalCase {
    const char* name;
    std::function<void(FakeListService&)> elsewhere;
    std::function<void(OfflineSync&, FakeListService&)> edit;
    const char* words;
    int status;
    const char* reason;
    RefusalAction action;
    bool refreshed;
};

// The first item of list 1 as the engine shows it now; the list must not be empty.
ListItem milkOf(OfflineSync& engine)
{
    return engine.itemsFor("1").front();
}

} // namespace

TEST_F(EngineTest, ARefusalIsReportedInWordsWithTheServicesReasonAndWhatTheAppDid)
{
    // The first row expects "Milk" in the words although the service already says "Whole milk". A
    // planned failure without a message is reported with the reason "Refused."
    const std::vector<RefusalCase> cases = {
        {"renamed after a change elsewhere: dropped once the list was fetched",
         [](auto& s) { s.items["1"][0].name = "Whole milk", s.items["1"][0].version = 4; },
         [](auto& e, auto& s) {
             s.failNext("updateItem", 409, "version_conflict", "Someone else changed this item.");
             e.renameItem("1", milkOf(e), "Oat milk");
         },
         R"(Rename "Milk" to "Oat milk" in Week)", 409, "Someone else changed this item.", RefusalAction::Dropped,
         true},
        {"the same check-off made elsewhere: nothing lost",
         [](auto& s) { s.items["1"][0].checked = true, s.items["1"][0].version = 4; },
         [](auto& e, auto& s) {
             s.failNext("updateItem", 409);
             e.setChecked("1", milkOf(e), true);
         },
         R"(Check off "Milk" in Week)", 409, "Refused.", RefusalAction::AlreadyApplied, true},
        {"the list could not be fetched to decide: put back, and sent by the next run",
         [](auto&) {},
         [](auto& e, auto& s) {
             // Two failures in a row: the update is refused, and the fetch needed to decide about
             // it finds no connection. The operation is put back and goes through on the next run,
             // so there is one refusal and nothing pending.
             s.failNext("updateItem", 409);
             s.failNext("fetchItems", 0, "network", "No connection.");
             e.setChecked("1", milkOf(e), true);
         },
         R"(Check off "Milk" in Week)", 409, "Refused.", RefusalAction::PutBack, false},
        {"too large: dropped without fetching anything",
         [](auto&) {},
         [](auto& e, auto& s) {
             // A 413 does not depend on what another device did, so nothing is fetched and the
             // note is dropped at once.
             s.failNext("updateItem", 413, "too_large", "Too large.");
             e.setNotes("1", milkOf(e), QString("a note"));
         },
         R"(Set the note of "Milk" to "a note" in Week)", 413, "Too large.", RefusalAction::Dropped, false},
        {"a list rename refused: every list fetched",
         [](auto& s) { s.lists[0].name = "Weekly", s.lists[0].version = 2; },
         [](auto& e, auto& s) {
             // For a list, the refresh fetches the lists. The report still says "Week", though the
             // service's name is "Weekly" by then.
             s.failNext("renameList", 409, "version_conflict", "Someone else renamed this list.");
             e.renameList(e.lists()[0], "Groceries");
         },
         R"(Rename the list "Week" to "Groceries")", 409, "Someone else renamed this list.", RefusalAction::Dropped,
         true},
    };
    for (const RefusalCase& row : cases) {
        SCOPED_TRACE(row.name);
        SetUp();
        auto engine = started();
        RefusalRecorder recorder;
        engine->setOperationObserver(&recorder);
        // Runs after the start, so the engine's copy is older than the service's when the edit is
        // made.
        row.elsewhere(*service);
        row.edit(*engine, *service);
        writeDue();
        syncNow(*engine);
        // Stops the test here if nothing was reported, because the next line takes the first
        // element. It also shows that a put-back operation is not refused twice.
        ASSERT_EQ(recorder.refusals.size(), 1u);
        const RefusalReport& r = recorder.refusals.front();
        EXPECT_EQ(r.edit, QString::fromUtf8(row.words));
        EXPECT_EQ(r.listName, "Week");
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.reason, QString::fromUtf8(row.reason));
        EXPECT_EQ(r.action, row.action);
        EXPECT_EQ(r.refreshed, row.refreshed);
        EXPECT_EQ(engine->pendingCount(), 0);
        // The recorder is destroyed before the engine, so the engine has to let go of it first.
        engine->setOperationObserver(nullptr);
        engine->dispose();
        settle();
        // New storage and a new service for the next row; the cache is built on the preferences
        // and has to come after them.
        prefs = std::make_shared<MemoryPreferencesStore>();
        cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
        service = std::make_shared<FakeListService>();
    }
}
