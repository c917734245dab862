/*
 * Checks how list records turn into JSON and back, how a changed copy of an item is made, and how
 * ids and notes are brought to one form. The writing tests compare dumped text, so key order and
 * explicit nulls are part of what they pin down. The reading tests start from literal JSON and
 * expect either an equal record or a JsonTypeError. The tests share no state: each builds its own
 * records from the small helpers at the top.
 */
#include "vantrel_pantrix/features/lists/models.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return Json::parse(text); }

// The result is dereferenced unchecked, so the literal has to be a time that parses.
UtcTime at(const char16_t* iso) { return *UtcTime::parseIso(iso); }

// An unchecked item with its optional fields empty. Tests take a fresh copy and change just the
// fields they are about.
ListItem sampleItem()
{
    return ListItem{.id = "7", .listId = "1", .name = "Milk", .notes = std::nullopt, .checked = false,
                    .version = 3, .checkedAt = std::nullopt, .updatedAt = std::nullopt,
                    .storeId = std::nullopt, .sectionId = std::nullopt};
}

} // namespace

TEST(ListItemJson, WritesEveryKeyInOrderWithNulls)
{
    // Empty optionals are written as null, not left out, so a reader finds the same ten keys in
    // each item.
    EXPECT_EQ(sampleItem().toJson().dump(),
              R"({"id":"7","listId":"1","name":"Milk","notes":null,"checked":false,"version":3,)"
              R"("checkedAt":null,"updatedAt":null,"storeId":null,"sectionId":null})");

    ListItem full = sampleItem();
    full.notes = "2 litres";
    full.checked = true;
    full.checkedAt = at(u"2024-01-02T03:04:05.006Z");
    // The literal ends in whole milliseconds (.006); seven microseconds more make .006007. Below,
    // checkedAt is therefore written with three decimals and updatedAt with six.
    full.updatedAt = UtcTime::fromMicros(at(u"2024-01-02T03:04:05.006Z").micros() + 7);
    full.storeId = "10";
    full.sectionId = "local-abc";
    const Json json = full.toJson();
    EXPECT_EQ(json.dump(),
              R"({"id":"7","listId":"1","name":"Milk","notes":"2 litres","checked":true,"version":3,)"
              R"("checkedAt":"2024-01-02T03:04:05.006Z","updatedAt":"2024-01-02T03:04:05.006007Z",)"
              R"("storeId":"10","sectionId":"local-abc"})");
    // Reading the text form back must lose nothing, the extra microseconds included.
    EXPECT_EQ(ListItem::fromJson(json), full);
}

TEST(ListItemJson, ReadsOffsetsAndNormalisesNotes)
{
    // 05:04:05 at +02:00 is 03:04:05 in UTC, which is the value compared below. The keys updatedAt
    // and storeId are left out here and read as empty, just like null.
    const ListItem item = ListItem::fromJson(parse(
        R"({"id":"7","listId":"1","name":"Milk","notes":"  fresh \n","checked":true,"version":2,)"
        R"("checkedAt":"2024-01-02T05:04:05+02:00"})"));
    EXPECT_EQ(item.notes, QString("fresh"));
    EXPECT_EQ(item.checkedAt, at(u"2024-01-02T03:04:05.000Z"));
    EXPECT_EQ(item.updatedAt, std::nullopt);
    EXPECT_EQ(item.storeId, std::nullopt);

    // Notes of nothing but spaces become no notes, not an empty string.
    const ListItem blank = ListItem::fromJson(
        parse(R"({"id":"7","listId":"1","name":"Milk","notes":"   ","checked":false,"version":2})"));
    EXPECT_EQ(blank.notes, std::nullopt);
}

TEST(RecordsJson, RejectsMissingOrMistypedRequiredKeys)
{
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    // Each row breaks one thing in a record, so a failure points at a single rule. The reads are
    // wrapped in functions because they must run inside EXPECT_THROW, not while the table is
    // built.
    const Case cases[] = {
        {"item without version",
         [] { ListItem::fromJson(parse(R"({"id":"7","listId":"1","name":"M","checked":false})")); }},
        {"item with string version",
         [] { ListItem::fromJson(parse(R"({"id":"7","listId":"1","name":"M","checked":false,"version":"1"})")); }},
        {"item with numeric id",
         [] { ListItem::fromJson(parse(R"({"id":7,"listId":"1","name":"M","checked":false,"version":1})")); }},
        {"item with string checked",
         [] { ListItem::fromJson(parse(R"({"id":"7","listId":"1","name":"M","checked":"no","version":1})")); }},
        {"item with bad time",
         [] {
             // An optional key may be missing, but when it is present its value must be valid: a
             // bad time is an error, not an empty time.
             ListItem::fromJson(parse(
                 R"({"id":"7","listId":"1","name":"M","checked":false,"version":1,"checkedAt":"yesterday"})"));
         }},
        {"item with numeric notes",
         [] { ListItem::fromJson(parse(R"({"id":"7","listId":"1","name":"M","notes":5,"checked":false,"version":1})")); }},
        {"item as array", [] { ListItem::fromJson(parse(R"([1])")); }},
        {"list without role", [] { ShoppingList::fromJson(parse(R"({"id":"1","name":"A"})")); }},
        {"store with fractional version", [] { Store::fromJson(parse(R"({"id":"1","name":"A","version":1.5})")); }},
        {"section without store", [] { Section::fromJson(parse(R"({"id":"1","name":"A"})")); }},
        {"member without email", [] { ListMember::fromJson(parse(R"({"userId":"1","role":"owner"})")); }},
        {"placement as string", [] { ItemPlacement::fromJson(parse(R"("x")")); }},
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.read(), JsonTypeError) << c.name;
}

TEST(RecordsJson, VersionDefaultsToZeroExceptForItems)
{
    // The extra parentheses keep the commas between the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(ShoppingList::fromJson(parse(R"({"id":"1","name":"A","role":"owner"})")),
              (ShoppingList{"1", "A", "owner", 0}));
    // An explicit null version counts as a missing one and gives 0. An item without a version is
    // refused instead, as the table above shows.
    EXPECT_EQ(ShoppingList::fromJson(parse(R"({"id":"1","name":"A","role":"owner","version":null})")).version, 0);
    EXPECT_EQ(Store::fromJson(parse(R"({"id":"1","name":"A"})")), (Store{"1", "A", 0, std::nullopt}));
    EXPECT_EQ(Section::fromJson(parse(R"({"id":"2","storeId":"1","name":"B","listId":"9"})")),
              (Section{"2", "1", "B", 0, QString("9")}));
}

TEST(RecordsJson, WritesKeysInOrder)
{
    EXPECT_EQ((ShoppingList{"1", "A", "owner", 4}).toJson().dump(),
              R"({"id":"1","name":"A","role":"owner","version":4})");
    EXPECT_EQ((Store{"1", "Aldi", 2, std::nullopt}).toJson().dump(),
              R"({"id":"1","name":"Aldi","version":2,"listId":null})");
    EXPECT_EQ((Section{"2", "1", "Dairy", 0, QString("5")}).toJson().dump(),
              R"({"id":"2","storeId":"1","name":"Dairy","version":0,"listId":"5"})");
    EXPECT_EQ((ItemPlacement{}).toJson().dump(), R"({"storeId":null,"sectionId":null})");
    // The fields are given as store, section name, name, yet the name is written first: JSON order
    // does not follow the order of the initialiser.
    EXPECT_EQ((CheckedPlace{QString("1"), std::nullopt, "Milk"}).toJson().dump(),
              R"({"name":"Milk","storeId":"1","sectionName":null})");
    // A JSON null means no placement at all, while an object with a key missing gives a placement
    // with that part empty.
    EXPECT_EQ(ItemPlacement::fromJson(parse("null")), std::nullopt);
    EXPECT_EQ(ItemPlacement::fromJson(parse(R"({"storeId":"3"})")), (ItemPlacement{QString("3"), std::nullopt}));
    EXPECT_EQ(ListMember::fromJson(parse(R"({"userId":"1","email":"a@b.c","role":"editor"})")).displayName,
              std::nullopt);
}

TEST(ListItemCopyWith, FollowsTheCheckedAtRules)
{
    const UtcTime old = at(u"2024-01-01T00:00:00Z");
    const UtcTime given = at(u"2024-02-01T00:00:00Z");
    ListItem checkedItem = sampleItem();
    checkedItem.checked = true;
    checkedItem.checkedAt = old;
    checkedItem.updatedAt = old;

    // The stamp comes from the system clock, so it can't be compared with a fixed time. It has to
    // lie between a reading taken before the copy and one taken after it.
    const UtcTime before = UtcTime::systemNow();
    const ListItem stamped = sampleItem().copyWith({.checked = true});
    EXPECT_TRUE(stamped.checked);
    ASSERT_TRUE(stamped.checkedAt);
    EXPECT_GE(*stamped.checkedAt, before);
    EXPECT_LE(*stamped.checkedAt, UtcTime::systemNow());

    // Checking an item that is already checked keeps its first time, unless the call brings a time
    // of its own.
    EXPECT_EQ(checkedItem.copyWith({.checked = true}).checkedAt, old);
    EXPECT_EQ(checkedItem.copyWith({.checked = true, .checkedAt = given}).checkedAt, given);
    // Unchecking wins over a given time: an unchecked copy has no checkedAt.
    EXPECT_EQ(checkedItem.copyWith({.checked = false, .checkedAt = given}).checkedAt, std::nullopt);
    EXPECT_EQ(checkedItem.copyWith({.name = QString("x")}).checkedAt, old);
    // Unlike checkedAt, updatedAt is not carried over. The source has one, but the copy is empty
    // unless the call sets it.
    EXPECT_EQ(checkedItem.copyWith({}).updatedAt, std::nullopt);
    EXPECT_EQ(checkedItem.copyWith({.updatedAt = given}).updatedAt, given);
}

TEST(ListItemCopyWith, NormalisesNotesAndKeepsIdentity)
{
    ListItem item = sampleItem();
    item.storeId = "4";
    item.sectionId = "5";
    item.notes = "keep";
    // Blank notes clear the old ones, whereas leaving notes out, as in the empty call below, keeps
    // them.
    const ListItem changed = item.copyWith({.name = QString("Oat milk"), .notes = QString("  ")});
    EXPECT_EQ(changed.name, "Oat milk");
    EXPECT_EQ(changed.notes, std::nullopt);
    EXPECT_EQ(changed.id, item.id);
    EXPECT_EQ(changed.version, item.version);
    EXPECT_EQ(changed.storeId, item.storeId);
    EXPECT_EQ(changed.sectionId, item.sectionId);
    EXPECT_EQ(item.copyWith({}).notes, QString("keep"));
    EXPECT_EQ(item.copyWith({.notes = QString(" a b ")}).notes, QString("a b"));
}

TEST(IdOrder, ParsesWholeDecimalIdsOnly)
{
    // A sign and leading zeros are accepted, but a stray letter or space makes the whole id 0. The
    // last value is too large for a qint64 and gives 0 as well, not a clipped number.
    const std::pair<const char*, qint64> cases[] = {
        {"42", 42}, {"-3", -3}, {"+5", 5}, {"007", 7}, {"local-0123abcd", 0}, {"12a", 0},
        {"a12", 0}, {"", 0}, {"-", 0}, {" 4", 0}, {"99999999999999999999", 0},
    };
    for (const auto& [id, key] : cases)
        EXPECT_EQ(idOrderKey(id), key) << id;
    // A local id has key 0 and so sorts before "1". Numeric keys put 9 before 10, where plain text
    // order would do the reverse.
    EXPECT_TRUE(idLess("local-ff", "1"));
    EXPECT_TRUE(idLess("9", "10"));
}

TEST(NormalizeNotes, TrimsAndDropsBlank)
{
    EXPECT_EQ(normalizeNotes(std::nullopt), std::nullopt);
    EXPECT_EQ(normalizeNotes(QString("")), std::nullopt);
    EXPECT_EQ(normalizeNotes(QString(" \t\n")), std::nullopt);
    EXPECT_EQ(normalizeNotes(QString(" x ")), QString("x"));
}
