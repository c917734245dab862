/*
 * Checks how the queue of unsent edits keeps itself short and correct: later edits fold into
 * earlier ones, deletes clear what they make pointless, and local ids and base versions are
 * brought up to date. Edits go into the queue, takeNext() moves the first one in flight, and from
 * there it is either finished or put back by a requeue. While in flight it must stay as it was
 * sent, so later edits queue up as operations of their own. Most tests compare the queue as exact
 * JSON text, in order.
 */
#include "vantrel_pantrix/features/offline/outbox.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The ids by which other edits refer to rows whose adds carry the client ids "aa", "bb" and "cc".
// In the queue they read "local-aa" and so on.
const QString localItem = localIdFor("aa");
const QString localStore = localIdFor("bb");
const QString localSection = localIdFor("cc");

/// The queue as JSON texts without "at", which the tests check separately.
std::vector<std::string> queued(const Outbox& outbox)
{
    std::vector<std::string> out;
    // Only waiting operations are listed; the one in flight is not part of queue(). The comparison
    // is on text, so the order of the JSON keys matters too.
    for (const auto& op : outbox.queue()) {
        Json json = op->toJson();
        json.erase("at");
        out.push_back(json.dump());
    }
    return out;
}

class OutboxTest : public ::testing::Test {
protected:
    // Declared before the outbox because members are built in this order and the outbox takes the
    // clock. Moving the clock later changes the times of new edits.
    FakeClock clock;
    Outbox outbox{clock};
};

} // namespace

TEST_F(OutboxTest, ItemAddedChangedAndDeletedLeavesNothing)
{
    outbox.addItem("aa", "1", "Milk");
    outbox.updateItem(localItem, "1", 0, {.checked = true});
    outbox.updateItem(localItem, "1", 0, {.name = QString("Oat milk")});
    outbox.addItem("dd", "1", "Bread");
    // Both updates had folded into the add of "aa", so removing that add removes everything. No
    // delete is queued, as the server never heard of the item. Bread is untouched.
    outbox.deleteItem(localItem, "1", 0);
    EXPECT_THAT(queued(outbox), ElementsAre(R"({"type":"add","listId":"1","clientId":"dd","name":"Bread"})"));
}

TEST_F(OutboxTest, UpdatesFoldIntoTheQueuedUpdateOfTheItem)
{
    outbox.updateItem("7", "1", 3,
                      {.name = QString("Milk"), .notes = QString("2l"), .placement = ItemPlacement{QString("4"), std::nullopt}});
    const UtcTime first = outbox.queue()[0]->at;
    clock.advance(std::chrono::seconds(5));
    outbox.updateItem("8", "1", 1, {.checked = false});
    // Folds into the first update and adds only the check. The queued operation keeps its place,
    // its list "1" and its base version 3, although this call passes "2" and 9.
    outbox.updateItem("7", "2", 9, {.checked = true});
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":"Milk","notes":"2l",)"
                            R"("checked":true,"placement":{"storeId":"4","sectionId":null}})",
                            R"({"type":"update","listId":"1","itemId":"8","baseVersion":1,"name":null,"notes":null,"checked":false})"));
    // The folded operation takes the time of the latest edit.
    EXPECT_EQ(outbox.queue()[0]->at, first + std::chrono::seconds(5));
}

TEST_F(OutboxTest, DeleteItemRemovesUpdatesAndIsQueuedOnce)
{
    outbox.updateItem("7", "1", 3, {.checked = true});
    // The queued check is dropped, since changing an item about to be deleted is pointless. The
    // delete itself stays, because "7" is a server id.
    outbox.deleteItem("7", "1", 3);
    outbox.deleteItem("7", "1", 3);
    EXPECT_THAT(queued(outbox), ElementsAre(R"({"type":"delete","listId":"1","itemId":"7","baseVersion":3})"));
}

TEST_F(OutboxTest, MoveToListKeepsQueuedUpdatesAheadOfIt)
{
    outbox.updateItem("7", "1", 3, {.checked = true});
    // Unlike a delete, a move needs the earlier update: the item goes on existing in the other
    // list, so its check must still be sent, and before the move.
    outbox.moveToList("7", "1", "Milk", QString("2l"), "2", 3);
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":null,"notes":null,"checked":true})",
                            R"({"type":"moveToList","listId":"1","itemId":"7","baseVersion":3,)"
                            R"("targetListId":"2","name":"Milk","notes":"2l"})"));
    // Once a change has taken item "7" from version 3 to 4, the waiting move must build on 4 as
    // well.
    outbox.advanceVersion("7", 3, 4);
    EXPECT_EQ(outbox.queue()[1]->toJson()["baseVersion"].get<qint64>(), 4);
}

TEST_F(OutboxTest, DeleteListLeavesOnlyItsDeleteAtTheTail)
{
    outbox.renameList("1", "A", 2);
    outbox.renameList("1", "B", 2);
    outbox.updateItem("7", "1", 3, {.checked = true});
    outbox.addStore("bb", "2", "Aldi");
    // Drops the renames and the item update of list "1", while the store of list "2" stays ahead.
    // The second delete adds nothing, and the rename after it is ignored.
    outbox.deleteList("1", 2);
    outbox.deleteList("1", 2);
    outbox.renameList("1", "C", 2);
    EXPECT_THAT(queued(outbox), ElementsAre(R"({"type":"addStore","listId":"2","clientId":"bb","name":"Aldi"})",
                                            R"({"type":"deleteList","listId":"1","baseVersion":2})"));
}

TEST_F(OutboxTest, RenamesFoldIntoAddsOrOneQueuedRename)
{
    outbox.renameList("1", "A", 2);
    outbox.renameList("1", "B", 2);
    outbox.addStore("bb", "1", "Aldi");
    // The store's add is still waiting, so the new name goes straight into it and no rename is
    // queued. For server rows such as store "4", the second rename overwrites the first one's name
    // in place. Ten calls leave five operations.
    outbox.renameStore("1", "Lidl", localStore, 0);
    outbox.renameStore("1", "Spar", "4", 5);
    outbox.renameStore("1", "Coop", "4", 5);
    outbox.addSection("cc", "1", "Dairy", localStore);
    outbox.renameSection("1", "Fridge", localSection, 0);
    outbox.renameSection("1", "Bakery", "6", 1);
    outbox.renameSection("1", "Bread", "6", 1);
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"renameList","listId":"1","baseVersion":2,"name":"B"})",
                            R"({"type":"addStore","listId":"1","clientId":"bb","name":"Lidl"})",
                            R"({"type":"renameStore","listId":"1","storeId":"4","baseVersion":5,"name":"Coop"})",
                            R"({"type":"addSection","listId":"1","clientId":"cc","storeId":"local-bb","name":"Fridge"})",
                            R"({"type":"renameSection","listId":"1","sectionId":"6","baseVersion":1,"name":"Bread"})"));
}

TEST_F(OutboxTest, DeletingALocalStoreDropsItsAddAndSectionAdds)
{
    outbox.addStore("bb", "1", "Aldi");
    outbox.addSection("cc", "1", "Dairy", localStore);
    outbox.addSection("ee", "1", "Meat", "4");
    // The store was never sent, so its add simply goes, and with it the section "cc" that would
    // have no store to belong to. Section "ee" lies in store "4" and stays.
    outbox.deleteStore("1", localStore, 0);
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"addSection","listId":"1","clientId":"ee","storeId":"4","name":"Meat"})"));

    outbox.renameStore("1", "Spar", "4", 5);
    // The server knows store "4", so a delete has to be sent. It replaces the queued rename, which
    // no longer matters.
    outbox.deleteStore("1", "4", 5);
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"addSection","listId":"1","clientId":"ee","storeId":"4","name":"Meat"})",
                            R"({"type":"deleteStore","listId":"1","storeId":"4","baseVersion":5})"));
}

// Updates that placed items into the deleted store or its sections keep their
// other changes and move the items to no store; placements elsewhere stay.
TEST_F(OutboxTest, DeletingALocalStoreUnplacesWhatWasMovedIntoIt)
{
    outbox.addStore("bb", "1", "Aldi");
    outbox.addSection("cc", "1", "Dairy", localStore);
    outbox.updateItem("7", "1", 3, {.name = QString("Oat milk"), .placement = ItemPlacement{localStore, localSection}});
    outbox.updateItem("8", "1", 2, {.checked = true, .placement = ItemPlacement{localStore, std::nullopt}});
    outbox.updateItem("9", "1", 1, {.placement = ItemPlacement{QString("4"), QString("6")}});
    // With the add gone, the store's local id will never get a server id, so a placement that
    // names it could not be sent. The placement becomes a pair of nulls, which differs from
    // leaving it out: it moves the item to no store.
    outbox.deleteStore("1", localStore, 0);
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":"Oat milk",)"
                            R"("notes":null,"checked":null,"placement":{"storeId":null,"sectionId":null}})",
                            R"({"type":"update","listId":"1","itemId":"8","baseVersion":2,"name":null,)"
                            R"("notes":null,"checked":true,"placement":{"storeId":null,"sectionId":null}})",
                            R"({"type":"update","listId":"1","itemId":"9","baseVersion":1,"name":null,)"
                            R"("notes":null,"checked":null,"placement":{"storeId":"4","sectionId":"6"}})"));
}

TEST_F(OutboxTest, InFlightOperationIsNeverFoldedInto)
{
    outbox.updateItem("7", "1", 3, {.name = QString("Milk")});
    PendingOp* sent = outbox.takeNext();
    ASSERT_TRUE(sent);
    EXPECT_EQ(outbox.inFlight(), sent);
    // One operation is in flight at a time. Until it is finished or put back, takeNext() gives
    // nothing, even with others waiting.
    EXPECT_EQ(outbox.takeNext(), nullptr);
    // Folding this into the sent update would change something already on its way, and the check
    // could be lost when that update is finished. It becomes a new operation.
    outbox.updateItem("7", "1", 3, {.checked = true});
    outbox.deleteList("9", 1);
    // all() puts the operation in flight first and the queue after it: the sent update, the later
    // check and the list delete.
    ASSERT_EQ(outbox.all().size(), 3u);
    EXPECT_EQ(outbox.all()[0], sent);
    EXPECT_EQ(dynamic_cast<UpdateItemOp*>(sent)->checked, std::nullopt);
    EXPECT_FALSE(outbox.isEmpty());

    outbox.finishInFlight();
    EXPECT_EQ(outbox.inFlight(), nullptr);
    EXPECT_EQ(outbox.all().size(), 2u);
}

TEST_F(OutboxTest, RequeueMergesWithLaterEditsOfTheSameBaseVersion)
{
    struct Case {
        const char* name;
        // The sent update has base version 3. A later edit with base 3 can merge with it; one with
        // base 4 was made on newer data and must stay separate, behind the rename.
        qint64 laterBase;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"same base version", 3,
         {R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":"Milk","notes":null,"checked":true})",
          R"({"type":"renameStore","listId":"1","storeId":"4","baseVersion":1,"name":"Late"})"}},
        {"newer base version", 4,
         {R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":"Milk","notes":null,"checked":false})",
          R"({"type":"renameStore","listId":"1","storeId":"4","baseVersion":1,"name":"Late"})",
          R"({"type":"update","listId":"1","itemId":"7","baseVersion":4,"name":null,"notes":null,"checked":true})"}},
    };
    for (const auto& c : cases) {
        Outbox box(clock);
        box.updateItem("7", "1", 3, {.checked = false, .name = QString("Milk")});
        box.takeNext();
        const UtcTime sentAt = box.inFlight()->at;
        clock.advance(std::chrono::seconds(1));
        box.renameStore("1", "Late", "4", 1);
        box.updateItem("7", "1", c.laterBase, {.checked = true});
        // In the merged case the later check wins over the earlier uncheck, and the name "Milk"
        // survives because the later edit did not set one. The result goes to the front, ahead of
        // the rename queued in between.
        box.requeueInFlight();
        EXPECT_EQ(box.inFlight(), nullptr);
        EXPECT_EQ(queued(box), c.expected) << c.name;
        // The operation put back keeps the time it was sent with, even after taking in an edit
        // made a second later. Folding into a waiting operation moves the time instead.
        EXPECT_EQ(box.queue()[0]->at, sentAt) << c.name;
    }
}

TEST_F(OutboxTest, RequeuedRenameTakesTheLaterName)
{
    outbox.renameList("1", "A", 2);
    outbox.takeNext();
    outbox.renameList("1", "B", 2);
    outbox.renameSection("1", "X", "6", 1);
    outbox.requeueInFlight();
    EXPECT_THAT(queued(outbox), ElementsAre(R"({"type":"renameList","listId":"1","baseVersion":2,"name":"B"})",
                                            R"({"type":"renameSection","listId":"1","sectionId":"6","baseVersion":1,"name":"X"})"));
    // Puts an older rename of section "6" in front of the queued one. Merging keeps the front
    // position but takes the later name, so "Y" gives way to "X" and the section now comes before
    // the list.
    outbox.prepend(std::make_unique<RenameSectionOp>("1", clock.now(), "6", 1, "Y"));
    outbox.requeueInFlight();  // nothing in flight: merges only
    EXPECT_THAT(queued(outbox), ElementsAre(R"({"type":"renameSection","listId":"1","sectionId":"6","baseVersion":1,"name":"X"})",
                                            R"({"type":"renameList","listId":"1","baseVersion":2,"name":"B"})"));
}

TEST_F(OutboxTest, ResolveLocalIdRewritesEveryQueuedReference)
{
    outbox.addStore("bb", "1", "Aldi");
    outbox.takeNext();
    outbox.addSection("cc", "1", "Dairy", localStore);
    outbox.updateItem("7", "1", 3, {.placement = ItemPlacement{localStore, std::nullopt}});
    outbox.renameStore("1", "Lidl", localStore, 0);  // not folded: the add is in flight
    outbox.updateItem(localItem, "1", 0, {.placement = ItemPlacement{localStore, localSection}});
    // The add is already in flight, so the server may come to know the store and a delete must be
    // queued. It replaces the waiting rename, but the section add and the placements keep their
    // reference.
    outbox.deleteStore("1", localStore, 0);
    // Every "local-bb" in the queue becomes "40". The delete, queued with base version 0, also
    // takes version 1 from the answer.
    outbox.resolveLocalId(localStore, "40", 1);
    EXPECT_THAT(queued(outbox),
                ElementsAre(R"({"type":"addSection","listId":"1","clientId":"cc","storeId":"40","name":"Dairy"})",
                            R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":null,"notes":null,)"
                            R"("checked":null,"placement":{"storeId":"40","sectionId":null}})",
                            R"({"type":"update","listId":"1","itemId":"local-aa","baseVersion":0,"name":null,"notes":null,)"
                            R"("checked":null,"placement":{"storeId":"40","sectionId":"local-cc"}})",
                            R"({"type":"deleteStore","listId":"1","storeId":"40","baseVersion":1})"));

    // An update of the item itself gets both the id and the version. Resolving the section below
    // only rewrites a reference inside the placement.
    outbox.resolveLocalId(localItem, "70", 1);
    outbox.resolveLocalId(localSection, "60", 1);
    EXPECT_EQ(queued(outbox)[2], R"({"type":"update","listId":"1","itemId":"70","baseVersion":1,"name":null,"notes":null,)"
                                 R"("checked":null,"placement":{"storeId":"40","sectionId":"60"}})");
    EXPECT_EQ(dynamic_cast<AddStoreOp*>(outbox.inFlight())->clientId, "bb");
}

TEST_F(OutboxTest, AdvanceVersionsTouchOnlyMatchingOperations)
{
    outbox.updateItem("7", "1", 3, {.checked = true});
    outbox.moveToList("8", "1", "Tea", std::nullopt, "2", 3);
    outbox.renameList("1", "A", 3);
    outbox.renameStore("1", "S", "4", 3);
    outbox.deleteStore("1", "5", 3);
    outbox.renameSection("1", "X", "6", 3);
    outbox.advanceVersion("7", 3, 4);
    // The move is based on version 3, not 2, so nothing matches and it stays as it is.
    outbox.advanceVersion("8", 2, 9);
    outbox.advanceListVersion("1", 3, 5);
    outbox.advanceStoreVersion("4", 3, 6);
    // A store's queued delete keeps its base version 3 even though id and version match; the
    // rename of store "4" above does follow, to 6.
    outbox.advanceStoreVersion("5", 3, 6);
    outbox.advanceSectionVersion("6", 3, 7);
    std::vector<qint64> versions;
    for (const auto& op : outbox.queue())
        versions.push_back(op->toJson()["baseVersion"].get<qint64>());
    EXPECT_THAT(versions, ElementsAre(4, 3, 5, 6, 3, 7));
}

TEST_F(OutboxTest, RestoreCopiesOperationsAndClearsInFlight)
{
    outbox.addItem("aa", "1", "Milk");
    outbox.takeNext();
    std::vector<std::shared_ptr<const PendingOp>> saved = {std::make_shared<DeleteItemOp>("1", clock.now(), "7", 2)};
    // Replaces the whole state, so the add taken before is forgotten as well.
    outbox.restore(saved);
    EXPECT_EQ(outbox.inFlight(), nullptr);
    ASSERT_EQ(outbox.queue().size(), 1u);
    // The outbox works on copies. Advancing its delete to version 3 must leave the saved one at 2,
    // since the snapshot it came from may still be in use.
    EXPECT_NE(outbox.queue()[0].get(), saved[0].get());
    outbox.advanceVersion("7", 2, 3);
    EXPECT_EQ(dynamic_cast<const DeleteItemOp&>(*saved[0]).baseVersion, 2);
    EXPECT_EQ(outbox.copyAll().size(), 1u);
}
