// The engine's commands never queue what the list service would refuse for
// its limits: over-long texts, and more sections or stores than a store or
// a list may hold.
#include "sync_fixture.h"

#include "vantrel_core/service_limits.h"

#include <functional>

namespace {

namespace limits = pantrix::limits;

// Item 30 has a store and a section, 31 has neither, and 32 has a store without a section. The
// commands under test need those cases: 31 for naming an unknown store, 32 for sectioning
// unsectioned items.
CacheSnapshot week()
{
    CacheSnapshot s;
    s.lists = {ShoppingList{"1", "Week", "owner", 2}};
    s.stores["1"] = {Store{"10", "Aldi", 3, QString("1")}};
    s.sections["1"] = {Section{"20", "10", "Dairy", 1, QString("1")}};
    s.items["1"] = {
        ListItem{.id = "30", .listId = "1", .name = "Milk", .checked = false, .version = 5,
                 .storeId = QString("10"), .sectionId = QString("20")},
        ListItem{.id = "31", .listId = "1", .name = "Tea", .checked = false, .version = 2},
        ListItem{.id = "32", .listId = "1", .name = "Jam", .checked = false, .version = 2,
                 .storeId = QString("10")},
    };
    return s;
}

// Members are public because the command lambdas reach them through a ServiceLimits reference,
// which protected access would not allow from the derived test class.
class ServiceLimits : public SyncTest {
public:
    std::shared_ptr<ScriptedSync> engine;
    void SetUp() override
    {
        engine = started("u1", std::chrono::milliseconds(0));
        engine->drain = false; // keep what the commands queue
        engine->load(week());
    }
    // Looks the item up afresh, so commands get its present state. An unknown id is reported as a
    // failure and an empty item returned, which lets the test run on.
    ListItem item(const QString& id) const
    {
        for (const auto& i : engine->itemsFor("1"))
            if (i.id == id)
                return i;
        ADD_FAILURE() << id.toStdString();
        return {};
    }
    int queued() const { return engine->pendingCount(); }
};

// `limit` is the longest text the command accepts; `run` also gets the fixture, for commands that
// need an item.
struct TextCommand {
    const char* name;
    int limit;
    std::function<void(OfflineSync&, const ServiceLimits&, const QString&)> run;
};

TEST_F(ServiceLimits, TextsLongerThanTheServiceTakesAreNotQueued)
{
    const TextCommand commands[] = {
        {"add item", limits::itemNameLength, [](OfflineSync& e, auto&, const QString& t) { e.addItem("1", t); }},
        {"rename item", limits::itemNameLength,
         [](OfflineSync& e, const ServiceLimits& f, const QString& t) { e.renameItem("1", f.item("30"), t); }},
        {"notes", limits::itemNotesLength,
         [](OfflineSync& e, const ServiceLimits& f, const QString& t) { e.setNotes("1", f.item("30"), t); }},
        {"new store", limits::storeNameLength, [](OfflineSync& e, auto&, const QString& t) { e.createStore("1", t); }},
        {"rename store", limits::storeNameLength,
         [](OfflineSync& e, auto&, const QString& t) { e.renameStore("1", e.storesFor("1").front(), t); }},
        {"rename section", limits::sectionNameLength,
         [](OfflineSync& e, auto&, const QString& t) { e.renameSection("1", e.sectionsFor("1").front(), t); }},
        {"rename list", limits::listNameLength,
         [](OfflineSync& e, auto&, const QString& t) { e.renameList(e.lists().front(), t); }},
        {"name the unknown store", limits::storeNameLength,
         [](OfflineSync& e, const ServiceLimits& f, const QString& t) { e.nameUnknownStore("1", {f.item("31")}, t); }},
        {"section unsectioned items", limits::sectionNameLength,
         [](OfflineSync& e, const ServiceLimits& f, const QString& t) {
             e.sectionUnsectionedItems("1", "10", {f.item("32")}, t);
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        // Each command has to start from an empty queue; the zero check below depends on the load
        // dropping what the previous command left.
        engine->load(week());
        command.run(*engine, *this, QString(command.limit + 1, u'a'));
        EXPECT_EQ(queued(), 0);
        // Surrounding blanks are trimmed before counting.
        command.run(*engine, *this, u' ' + QString(command.limit, u'b') + u' ');
        // The text is limit + 2 characters with its blanks and exactly limit without them, so this
        // also shows that the limit itself is allowed.
        EXPECT_GT(queued(), 0);
    }
}

TEST_F(ServiceLimits, AFullStoreTakesNoNewSectionAndAFullListNoNewStore)
{
    CacheSnapshot full = week();
    // Both loops start at 1 because week() already holds one section and one store, which brings
    // each count exactly to its limit.
    for (int i = 1; i < limits::sectionsPerStore; ++i)
        full.sections["1"].push_back(Section{QString::number(100 + i), "10", QString("S%1").arg(i), 1, QString("1")});
    for (int i = 1; i < limits::storesPerList; ++i)
        full.stores["1"].push_back(Store{QString::number(1000 + i), QString("Shop %1").arg(i), 1, QString("1")});
    engine->load(full);

    // Each of these four would need a new section in store 10 or a new store in the list; Frozen
    // and Spar match no existing name.
    engine->moveItemToNewSection("1", item("32"), "10");
    engine->sectionUnsectionedItems("1", "10", {item("32")}, "Frozen");
    engine->moveItemToNewStore("1", item("31"));
    engine->nameUnknownStore("1", {item("31")}, "Spar");
    EXPECT_EQ(queued(), 0);

    // An item asked into a new section lands in the store without one.
    const auto added = engine->addItem("1", "Peas", QString("Frozen"), QString("10"));
    ASSERT_TRUE(added);
    EXPECT_EQ(item(*added).storeId, QString("10"));
    EXPECT_EQ(item(*added).sectionId, std::nullopt);
    EXPECT_EQ(int(engine->sectionsFor("1").size()), limits::sectionsPerStore);

    // What exists already can still be used.
    engine->sectionUnsectionedItems("1", "10", {item("32")}, "dairy");
    EXPECT_EQ(item("32").sectionId, QString("20"));
    engine->nameUnknownStore("1", {item("31")}, "aldi");
    EXPECT_EQ(item("31").storeId, QString("10"));
}

} // namespace
