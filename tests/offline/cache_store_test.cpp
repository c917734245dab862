/*
 * Writes cache snapshots through the store and reads them back, over an in-memory preferences
 * store and a clock that moves only when told. One half of the tests goes through write() and
 * read(), comparing the result with the snapshot or with the exact stored text. The other half
 * puts raw JSON under the preferences key to see which gaps are filled in and which make the whole
 * snapshot be dropped. Each user has a separate key, so several tests also check that a
 * neighbour's entry is left as it was.
 */
#include "vantrel_pantrix/features/offline/cache_store.h"

#include "vantrel_core/platform/memory_preferences_store.h"
#include "support/fake_clock.h"

#include "run_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace {

// The raw key is spelled out so that tests can plant and inspect text without going through the
// store; a change of the key's format must be made here too.
const QString guestKey = "pantrix.cache.v1.guest";

// Fills every part of a snapshot with values that are easy to lose: lists out of id order, a list
// whose item array is empty, and times one microsecond before and 123 microseconds after `at`,
// which rounding to milliseconds would change.
CacheSnapshot sampleSnapshot(UtcTime at)
{
    CacheSnapshot s;
    s.owner = QString("u-17");
    s.ownerLocalIds = std::vector<QString>{localIdFor("ab")};
    s.lists = {ShoppingList{"2", "Week", "owner", 4}, ShoppingList{"1", "Party", "editor", 0}};
    ListItem item{.id = "7", .listId = "2", .name = "Milk", .notes = QString("2l"), .checked = true, .version = 3,
                  .checkedAt = UtcTime::fromMicros(at.micros() - 1), .updatedAt = at, .storeId = QString("4"),
                  .sectionId = std::nullopt};
    s.items["2"] = {item};
    s.items["1"] = {};
    s.stores["2"] = {Store{"4", "Aldi", 1, QString("2")}};
    s.sections["2"] = {Section{"5", "4", "Dairy", 2, QString("2")}};
    auto update = std::make_shared<UpdateItemOp>("2", UtcTime::fromMicros(at.micros() + 123), "7", 3);
    update->checked = false;
    s.ops = {std::make_shared<AddItemOp>("1", at, "ab", "Tea"), update,
             std::make_shared<AddSectionOp>("2", at, "cd", "4", "Bakery")};
    return s;
}

// The ops are held by shared pointer, so comparing the vectors directly would compare addresses;
// their JSON texts compare the content instead.
std::vector<std::string> opTexts(const CacheSnapshot& s)
{
    std::vector<std::string> out;
    for (const auto& op : s.ops)
        out.push_back(op->toJson().dump());
    return out;
}

class CacheStoreTest : public ::testing::Test {
protected:
    FakeClock clock;
    MemoryPreferencesStore prefs;
    // Members are built in the order of declaration, so prefs and clock must stay above the store
    // that is given them.
    SharedPrefsCacheStore store{prefs, clock};

    std::optional<CacheSnapshot> read(const QString& user) { return runTask(store.read(user)); }
};

} // namespace

TEST_F(CacheStoreTest, WrittenSnapshotReadsBackEqual)
{
    const CacheSnapshot written = sampleSnapshot(clock.now() - std::chrono::hours(1));
    runTask(store.write("u-17", written));
    // The snapshot is an hour old when written and three hours old when read, so a time replaced
    // by the present one on the way would show.
    clock.advance(std::chrono::hours(2));
    const auto back = read("u-17");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lists, written.lists);
    EXPECT_EQ(back->items, written.items);
    EXPECT_EQ(back->stores, written.stores);
    EXPECT_EQ(back->sections, written.sections);
    EXPECT_EQ(back->owner, written.owner);
    EXPECT_EQ(back->ownerLocalIds, written.ownerLocalIds);
    EXPECT_EQ(opTexts(*back), opTexts(written));
    // Compares the time itself, with its 123 odd microseconds, rather than its JSON text.
    EXPECT_EQ(back->ops[1]->at, written.ops[1]->at);
    EXPECT_EQ(read("guest"), std::nullopt);
}

TEST_F(CacheStoreTest, StoresCompactJsonInInsertionOrder)
{
    CacheSnapshot s;
    s.lists = {ShoppingList{"9", "B", "owner", 1}};
    // "9" goes in before "3" and must come out so; a map sorted by key would turn them round.
    // Sections were left unset and still appear as an empty object, while the unset ownerLocalIds
    // do not appear.
    s.items["9"] = {};
    s.items["3"] = {};
    s.stores["3"] = {};
    runTask(store.write("guest", s));
    EXPECT_EQ(prefs.getString(guestKey),
              QString(R"({"version":1,"owner":null,"lists":[{"id":"9","name":"B","role":"owner","version":1}],)"
                      R"("items":{"9":[],"3":[]},"stores":{"3":[]},"sections":{},"ops":[]})"));
}

TEST_F(CacheStoreTest, EncodedTextIsTheCompactDocument)
{
    CacheSnapshot s = sampleSnapshot(clock.now());
    s.owner = std::nullopt;
    // Covers what a JSON writer has to escape or pass through: quote, backslash, tab, newline,
    // other control characters, and UTF-8 of two and four bytes.
    s.lists.push_back(ShoppingList{"3", QString::fromUtf8("Quote \" back\\ slash / tab\t nl\n \x01\x1f\x7f caf\xc3\xa9 \xf0\x9f\x9b\x92"),
                                   "owner", -4});
    // A lone surrogate has no valid UTF-8 form, so the two encoders must agree on what to do with
    // it. That is also why only the lists are compared after decoding.
    s.items["3"] = {ListItem{.id = "8", .listId = "3", .name = QString(QChar(0xd800)) + "lone", .checked = false, .version = 0}};
    s.stores["9"] = {};
    const QString text = s.encode();
    EXPECT_EQ(text, json::toQString(s.toJson().dump()));
    EXPECT_EQ(CacheSnapshot::decode(text, clock.now()).lists, s.lists);
}

TEST_F(CacheStoreTest, ReadsOptionalPartsLeniently)
{
    // An op without a time, or with null, gets the time of reading. One with an offset is turned
    // into UTC: midnight at +01:00 is 23:00 of the day before.
    prefs.setString(guestKey, R"({"lists":[],"items":{"1":[]},"ops":[)"
                              R"({"type":"delete","listId":"1","itemId":"7","baseVersion":2},)"
                              R"({"type":"delete","at":null,"listId":"1","itemId":"8","baseVersion":2},)"
                              R"({"type":"delete","at":"2024-01-01T00:00:00+01:00","listId":"1","itemId":"9","baseVersion":2}]})");
    const auto s = read("guest");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->stores.isEmpty());
    EXPECT_TRUE(s->sections.isEmpty());
    EXPECT_EQ(s->owner, std::nullopt);
    ASSERT_EQ(s->ops.size(), 3u);
    EXPECT_EQ(s->ops[0]->at, clock.now());
    EXPECT_EQ(s->ops[1]->at, clock.now());
    EXPECT_EQ(s->ops[2]->at.toIso(), "2023-12-31T23:00:00.000Z");

    prefs.setString(guestKey, R"({"lists":[],"items":{},"stores":null,"sections":null,"ops":[],"owner":null})");
    EXPECT_TRUE(read("guest"));
}

TEST_F(CacheStoreTest, DamagedSnapshotIsDiscardedAndRemoved)
{
    // Every text has one fault, and one is enough to lose the snapshot: a missing required part, a
    // wrong type, a record without its fields, an unknown op type. A time that is present but
    // unreadable counts as damage, unlike a missing one.
    const char* damaged[] = {
        "not json",
        "[1,2]",
        R"({"items":{},"ops":[]})",
        R"({"lists":[],"ops":[]})",
        R"({"lists":[],"items":{}})",
        R"({"lists":[],"items":{"1":{}},"ops":[]})",
        R"({"lists":[{"id":"1","name":"A"}],"items":{},"ops":[]})",
        R"({"lists":[],"items":{"1":[{"id":"7","listId":"1","name":"M","checked":false}]},"ops":[]})",
        R"({"lists":[],"items":{},"stores":{"1":[{"id":"4"}]},"ops":[]})",
        R"({"lists":[],"items":{},"ops":[{"type":"archive","listId":"1"}]})",
        R"({"lists":[],"items":{},"ops":[{"type":"delete","at":"soon","listId":"1","itemId":"7","baseVersion":2}]})",
        R"({"lists":[],"items":{},"ops":[],"owner":5})",
    };
    for (const char* text : damaged) {
        prefs.setString(guestKey, text);
        // A sound snapshot of another user, which must outlive the removal of the guest's.
        prefs.setString("pantrix.cache.v1.u-1", R"({"lists":[],"items":{},"ops":[]})");
        EXPECT_EQ(read("guest"), std::nullopt) << text;
        EXPECT_FALSE(prefs.contains(guestKey)) << text;
        EXPECT_TRUE(prefs.contains("pantrix.cache.v1.u-1")) << text;
    }
}

TEST_F(CacheStoreTest, ClearRemovesOnlyTheGuestSnapshot)
{
    runTask(store.write("guest", CacheSnapshot{}));
    runTask(store.write("u-1", CacheSnapshot{}));
    prefs.setString("section_order", "x");
    runTask(store.clear());
    EXPECT_FALSE(prefs.contains(guestKey));
    EXPECT_TRUE(prefs.contains("pantrix.cache.v1.u-1"));
    EXPECT_TRUE(prefs.contains("section_order"));
}

TEST_F(CacheStoreTest, FailedWriteIsReported)
{
    prefs.setFailWrites(true);
    // The error has to come out of the awaited task, so a caller learns that nothing was saved.
    EXPECT_THROW(runTask(store.write("guest", CacheSnapshot{})), CacheWriteError);
}
