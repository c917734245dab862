// Queued edits in the words the sync panel shows: each record named as it
// stood before the edit, folded updates read as one sentence, an add and
// where it goes read as one edit.
#include "vantrel_pantrix/features/offline/operation_words.h"
#include "vantrel_pantrix/features/offline/pending_op.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shared by every edit here, so the order in a queue comes from the position alone and not from
// the time.
const UtcTime at = UtcTime::fromMillis(1'767'225'600'000);

/// "Weekly shop" holds Milk in the section Dairy of the store Aldi; "Party" is another list.
OperationWords weeklyShop()
{
    // The cases refer to records by these ids. Ids that are not added here, such as "gone" and
    // "l9", are used to get the wording for records the copy does not hold. Made anew for each
    // test, so no test sees names left by another.
    OperationWords words;
    words.addList("l1", "Weekly shop");
    words.addList("l2", "Party");
    words.addItem("i1", "Milk");
    words.addStore("s1", "Aldi");
    words.addSection("c1", "Dairy");
    return words;
}

// Makes an edit of Milk (i1) in Weekly shop (l1) and lets the caller set only the fields under
// test. The rest stay as the constructor left them, so a sentence that mentions anything else
// fails its case.
std::unique_ptr<UpdateItemOp> update(std::function<void(UpdateItemOp&)> set)
{
    auto op = std::make_unique<UpdateItemOp>("l1", at, "i1", 3);
    set(*op);
    return op;
}

// One edit and the two sentences expected for it. The edit is held as a function that makes it,
// because gtest copies its parameters and an edit owned by a unique_ptr cannot be copied.
struct WordsCase {
    // Shown by PrintTo when a case fails; it cannot serve as the test name, since gtest allows no
    // spaces or brackets there.
    const char* label;
    std::function<PendingOpPtr()> op;
    const char* text;
    // The sentence with its list named at the end. For renaming or deleting the list itself it
    // equals `text`, as the list is already named there.
    const char* textInList;
};

// Has to be in the namespace of WordsCase for gtest to find it; without it a failure would print
// the raw bytes of the struct.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.label; }

class OperationWordsCases : public testing::TestWithParam<WordsCase> {};

TEST_P(OperationWordsCases, SaysWhatTheEditDoes)
{
    const WordsCase& c = GetParam();
    // The edit made by op() is a temporary that lives until the end of this statement, long enough
    // for describe to read it. A fresh set of words each time means no earlier edit has changed a
    // name.
    const EditInWords words = weeklyShop().describe(*c.op());
    EXPECT_EQ(words.text, QString::fromUtf8(c.text));
    EXPECT_EQ(words.textInList, QString::fromUtf8(c.textInList));
}

// The placement cases show how the ids pick the words: store s1 with section c1 gives "to Dairy at
// Aldi", s1 alone gives "to Aldi", and an empty placement gives "out of its store". A missing item
// becomes "an item" and a missing list "a removed list". Tests are named by position from 0, so
// case4 is the cleared note; a case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, OperationWordsCases,
    testing::Values(
        WordsCase{"rename", [] { return update([](UpdateItemOp& u) { u.name = "Oat milk"; }); },
                  R"(Rename "Milk" to "Oat milk")", R"(Rename "Milk" to "Oat milk" in Weekly shop)"},
        WordsCase{"check off", [] { return update([](UpdateItemOp& u) { u.checked = true; }); },
                  R"(Check off "Milk")", R"(Check off "Milk" in Weekly shop)"},
        WordsCase{"uncheck", [] { return update([](UpdateItemOp& u) { u.checked = false; }); }, R"(Uncheck "Milk")",
                  R"(Uncheck "Milk" in Weekly shop)"},
        WordsCase{"note set", [] { return update([](UpdateItemOp& u) { u.notes = "2 l"; }); },
                  R"(Set the note of "Milk" to "2 l")", R"(Set the note of "Milk" to "2 l" in Weekly shop)"},
        WordsCase{"note cleared (sent as the empty text)", [] { return update([](UpdateItemOp& u) { u.notes = ""; }); },
                  R"(Clear the note of "Milk")", R"(Clear the note of "Milk" in Weekly shop)"},
        WordsCase{"move to a section",
                  [] { return update([](UpdateItemOp& u) { u.placement = ItemPlacement{"s1", "c1"}; }); },
                  R"(Move "Milk" to Dairy at Aldi)", R"(Move "Milk" to Dairy at Aldi in Weekly shop)"},
        WordsCase{"move to a store", [] { return update([](UpdateItemOp& u) { u.placement = ItemPlacement{"s1", {}}; }); },
                  R"(Move "Milk" to Aldi)", R"(Move "Milk" to Aldi in Weekly shop)"},
        WordsCase{"move out of any store", [] { return update([](UpdateItemOp& u) { u.placement = ItemPlacement{}; }); },
                  R"(Move "Milk" out of its store)", R"(Move "Milk" out of its store in Weekly shop)"},
        WordsCase{"several changes folded into one update",
                  [] {
                      // Three fields in one update must give one sentence: Milk is named once,
                      // under its old name, and is "it" and "its" afterwards, and the list comes
                      // once at the end.
                      return update([](UpdateItemOp& u) {
                          u.name = "Oat milk";
                          u.checked = true;
                          u.notes = "2 l";
                      });
                  },
                  R"(Rename "Milk" to "Oat milk", check it off and set its note to "2 l")",
                  R"(Rename "Milk" to "Oat milk", check it off and set its note to "2 l" in Weekly shop)"},
        WordsCase{"an item the copy does not hold",
                  [] { return std::make_unique<DeleteItemOp>("l1", at, "gone", 2); }, "Delete an item",
                  "Delete an item in Weekly shop"},
        WordsCase{"add", [] { return std::make_unique<AddItemOp>("l1", at, "c0ffee", "Eggs"); }, R"(Add "Eggs")",
                  R"(Add "Eggs" in Weekly shop)"},
        WordsCase{"move to another list",
                  [] { return std::make_unique<MoveToListOp>("l1", at, "i1", 3, "l2", "Milk", std::nullopt); },
                  R"(Move "Milk" to the list "Party")", R"(Move "Milk" to the list "Party" in Weekly shop)"},
        WordsCase{"delete", [] { return std::make_unique<DeleteItemOp>("l1", at, "i1", 3); }, R"(Delete "Milk")",
                  R"(Delete "Milk" in Weekly shop)"},
        WordsCase{"rename the list (it names its list already)",
                  [] { return std::make_unique<RenameListOp>("l1", at, 1, "Groceries"); },
                  R"(Rename the list "Weekly shop" to "Groceries")", R"(Rename the list "Weekly shop" to "Groceries")"},
        WordsCase{"delete the list", [] { return std::make_unique<DeleteListOp>("l1", at, 1); },
                  R"(Delete the list "Weekly shop")", R"(Delete the list "Weekly shop")"},
        WordsCase{"add a store", [] { return std::make_unique<AddStoreOp>("l1", at, "c0ffee", "Lidl"); },
                  R"(Add the store "Lidl")", R"(Add the store "Lidl" in Weekly shop)"},
        WordsCase{"rename a store", [] { return std::make_unique<RenameStoreOp>("l1", at, "s1", 1, "Lidl"); },
                  R"(Rename the store "Aldi" to "Lidl")", R"(Rename the store "Aldi" to "Lidl" in Weekly shop)"},
        WordsCase{"delete a store", [] { return std::make_unique<DeleteStoreOp>("l1", at, "s1", 1); },
                  R"(Delete the store "Aldi")", R"(Delete the store "Aldi" in Weekly shop)"},
        WordsCase{"add a section", [] { return std::make_unique<AddSectionOp>("l1", at, "c0ffee", "s1", "Frozen"); },
                  R"(Add the section "Frozen" to Aldi)", R"(Add the section "Frozen" to Aldi in Weekly shop)"},
        WordsCase{"rename a section",
                  [] { return std::make_unique<RenameSectionOp>("l1", at, "c1", 1, "Chilled"); },
                  R"(Rename the section "Dairy" to "Chilled")",
                  R"(Rename the section "Dairy" to "Chilled" in Weekly shop)"},
        WordsCase{"a list the copy no longer holds",
                  [] { return std::make_unique<AddItemOp>("l9", at, "c0ffee", "Eggs"); }, R"(Add "Eggs")",
                  R"(Add "Eggs" in a removed list)"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return "case" + std::to_string(info.index); });

// Nine queued edits must give seven sentences, because each of the two added items takes the
// placement that follows it into its own sentence. Names move on along the queue: an edit speaks
// of a record by the name that the edits before it have left.
TEST(OperationWords, NamesEachRecordAsItStoodBeforeTheEditInQueueOrder)
{
    OperationWords words = weeklyShop();
    // An add carries the bare text "e995", while later edits of the same item use localIdFor of
    // that text. Both must come from the same text, or the later edits would point at an item the
    // queue never added.
    const QString eggs = localIdFor("e995");
    const QString frozen = localIdFor("f402");
    std::vector<PendingOpPtr> queue;
    queue.push_back(update([](UpdateItemOp& u) { u.name = "Oat milk"; }));
    // Follows the rename of the same item, so it is expected to say "Oat milk" and no longer
    // "Milk".
    queue.push_back(std::make_unique<DeleteItemOp>("l1", at, "i1", 4));
    // Its own sentence still has the old name "Weekly shop"; the later edits in l1 say "in
    // Groceries", while those in l2 keep "Party".
    queue.push_back(std::make_unique<RenameListOp>("l1", at, 1, "Groceries"));
    // Queued before the item that goes into it, so that the name Frozen is known when the
    // placement is put into words.
    queue.push_back(std::make_unique<AddSectionOp>("l1", at, "f402", "s1", "Frozen"));
    queue.push_back(std::make_unique<AddItemOp>("l1", at, "e995", "Eggs"));
    // Comes right after the add of the same item and sets only the placement, so the two read as
    // one: Add "Eggs" to Frozen at Aldi.
    auto placed = std::make_unique<UpdateItemOp>("l1", at, eggs, 0);
    placed->placement = ItemPlacement{"s1", frozen};
    queue.push_back(std::move(placed));
    // Also an update of Eggs, but of the check mark and not the placement, so it keeps a sentence
    // of its own.
    auto checked = std::make_unique<UpdateItemOp>("l1", at, eggs, 0);
    checked->checked = true;
    queue.push_back(std::move(checked));
    queue.push_back(std::make_unique<AddItemOp>("l2", at, "b0b0", "Cups"));
    // An empty placement after an add has nothing to tell, since a new item is in no store yet:
    // the pair reads Add "Cups" in Party, without "out of its store".
    auto noStore = std::make_unique<UpdateItemOp>("l2", at, localIdFor("b0b0"), 0);
    noStore->placement = ItemPlacement{};
    queue.push_back(std::move(noStore));

    // Borrowed pointers only; the queue keeps ownership and must stay alive and unchanged until
    // the sentences are made.
    std::vector<const PendingOp*> ops;
    for (const auto& op : queue)
        ops.push_back(op.get());
    QStringList texts;
    // Takes the form that names the list, as only this one shows the change from Weekly shop to
    // Groceries.
    for (const EditInWords& edit : words.describeAll(ops))
        texts << edit.textInList;
    // Comparing the whole list also checks the order and the number of sentences, so a pair that
    // is not joined fails as well.
    EXPECT_EQ(texts, (QStringList{
                         R"(Rename "Milk" to "Oat milk" in Weekly shop)",
                         R"(Delete "Oat milk" in Weekly shop)",
                         R"(Rename the list "Weekly shop" to "Groceries")",
                         R"(Add the section "Frozen" to Aldi in Groceries)",
                         R"(Add "Eggs" to Frozen at Aldi in Groceries)",
                         R"(Check off "Eggs" in Groceries)",
                         R"(Add "Cups" in Party)",
                     }));
}

} // namespace
