/*
 * Drives the item routes over the service's API: adding, editing, placing, moving and deleting.
 * Each test starts from a signed-up account with one list and then sends changes that name the
 * version they are based on. The tests count that version by hand, so an extra or dropped request
 * shifts the numbers in the steps after it. Refusals are checked by status and often by error
 * code, in several places followed by a fresh read to show that nothing changed.
 */
#include "service_fixture.h"

#include <thread>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class Items : public ServiceFixture {
protected:
    // The base `SetUp` comes first because signing up and creating a list already send requests to
    // the service.
    void SetUp() override {
        ServiceFixture::SetUp();
        ann = signUp("ann@example.org");
        listId = createList(ann)["id"];
        items = listPath(listId) + "/items";
    }

    // The caller puts the version into `body`, and a refusal is returned rather than asserted, so
    // tests can send stale or invalid changes on purpose.
    Answer update(const std::string& itemId, const Json& body) {
        return patch(items + "/" + itemId, body, ann);
    }

    // The token from signing up, not a name or an id; requests sent with it act as this account.
    std::string ann;
    std::string listId;
    std::string items;
};

TEST_F(Items, AnAddedItemHasTheFullShapeAtVersionOne) {
    const auto answer = post(items, {{"name", " Milk "}, {"clientId", "0123456789abcdef0123456789abcdef"}}, ann);
    ASSERT_EQ(answer.status, 201) << answer.raw;
    // Compares the whole list of keys, so a field added to or dropped from the answer fails here.
    EXPECT_EQ(keysOf(answer.body),
              (std::vector<std::string>{"id", "listId", "name", "notes", "checked", "version",
                                        "checkedAt", "updatedAt", "storeId", "sectionId"}));
    EXPECT_EQ(answer.body["listId"], listId);
    EXPECT_EQ(answer.body["name"], "Milk");
    EXPECT_EQ(answer.body["version"], 1);
    EXPECT_EQ(answer.body["checked"], false);
    // Fields without a value are present as null, not left out.
    for (const auto* key : {"notes", "checkedAt", "storeId", "sectionId"})
        EXPECT_TRUE(answer.body[key].is_null()) << key;
    EXPECT_EQ(answer.body["updatedAt"], "2027-01-15T08:00:00.000Z");
}

TEST_F(Items, ARetriedAddAnswersTheRecordItAlreadyMade) {
    const auto first = addItem(ann, listId, "Milk", "client-1");
    const auto retry = post(items, {{"name", "Milk"}, {"clientId", "client-1"}}, ann);
    // 200 instead of 201 tells the client that the item already existed.
    EXPECT_EQ(retry.status, 200);
    EXPECT_EQ(retry.body, first);
    EXPECT_EQ(get(items, ann).body.size(), 1u);

    // The client id is per list: the same one on another list makes a new item.
    const std::string other = createList(ann, "Other")["id"];
    EXPECT_NE(addItem(ann, other, "Milk", "client-1")["id"], first["id"]);

    // Once the item is gone, a late retry does not bring it back.
    ASSERT_EQ(del(items + "/" + first["id"].get<std::string>() + "?version=1", ann).status, 204);
    // The client id is remembered beyond the item's deletion; otherwise this add would quietly
    // make a second Milk.
    const auto late = post(items, {{"name", "Milk"}, {"clientId", "client-1"}}, ann);
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.code(), "already_removed");
    EXPECT_TRUE(get(items, ann).body.empty());
}

TEST_F(Items, EachUpdateRaisesTheVersionByExactlyOne) {
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];
    struct Step {
        Json body;
        const char* key;
        Json expected;
    };
    // The steps build on one another: the third clears the notes set by the second. The fourth
    // sends blank notes when they are already null, and that still has to raise the version.
    const std::vector<Step> steps = {
        {{{"name", "  Oat milk "}}, "name", "Oat milk"},
        {{{"notes", "  two litres "}}, "notes", "two litres"},
        {{{"notes", ""}}, "notes", nullptr},
        {{{"notes", "   "}}, "notes", nullptr},
        {{{"checked", true}}, "checked", true},
        {{{"checked", false}}, "checkedAt", nullptr},
    };
    std::int64_t version = 1;
    for (const auto& step : steps) {
        auto body = step.body;
        // Sends the version the previous step ended on; the check below then expects one more, so
        // the six steps lead from 1 to 7.
        body["version"] = version;
        const auto answer = update(id, body);
        ASSERT_EQ(answer.status, 200) << body.dump() << answer.raw;
        EXPECT_EQ(answer.body[step.key], step.expected) << body.dump();
        EXPECT_EQ(answer.body["version"], ++version);
    }
}

TEST_F(Items, CheckingStampsTheTimeOnceAndUncheckingClearsIt) {
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];
    clock->advanceSeconds(60);
    const auto checked = update(id, {{"checked", true}, {"version", 1}});
    EXPECT_EQ(checked.body["checkedAt"], "2027-01-15T08:01:00.000Z");
    clock->advanceSeconds(60);
    const auto again = update(id, {{"checked", true}, {"version", 2}});
    // The second check at 08:02 keeps the first time, while `updatedAt` moves on and shows that
    // the update was carried out.
    EXPECT_EQ(again.body["checkedAt"], "2027-01-15T08:01:00.000Z");
    EXPECT_EQ(again.body["updatedAt"], "2027-01-15T08:02:00.000Z");
    const auto unchecked = update(id, {{"checked", false}, {"version", 3}});
    EXPECT_TRUE(unchecked.body["checkedAt"].is_null());
}

TEST_F(Items, PlacementFilesTheItemUnderAStoreAndSectionOfItsList) {
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    const std::string otherStore = addStore(ann, listId, "Lidl", "s2")["id"];
    const std::string section = addSection(ann, listId, store, "Dairy", "x1")["id"];

    const auto placed =
        update(id, {{"placement", {{"storeId", store}, {"sectionId", section}}}, {"version", 1}});
    ASSERT_EQ(placed.status, 200) << placed.raw;
    EXPECT_EQ(placed.body["storeId"], store);
    EXPECT_EQ(placed.body["sectionId"], section);

    const auto cleared =
        update(id, {{"placement", {{"storeId", nullptr}, {"sectionId", nullptr}}}, {"version", 2}});
    EXPECT_TRUE(cleared.body["storeId"].is_null());
    EXPECT_TRUE(cleared.body["sectionId"].is_null());

    // This list is Ann's too, so the refusal comes from the store being on a different list and
    // not from missing access.
    const std::string foreignList = createList(ann, "Other")["id"];
    const std::string foreignStore = addStore(ann, foreignList, "Far", "s3")["id"];
    struct Case {
        Json placement;
        int status;
        std::string code;
    };
    // An id that is not found on the item's list gives 404. Ids that exist but do not fit
    // together, a section without a store or with a store it does not belong to, give 400.
    const std::vector<Case> refusals = {
        {{{"storeId", foreignStore}, {"sectionId", nullptr}}, 404, "store_not_found"},
        {{{"storeId", "999"}, {"sectionId", nullptr}}, 404, "store_not_found"},
        {{{"storeId", store}, {"sectionId", "999"}}, 404, "section_not_found"},
        {{{"storeId", nullptr}, {"sectionId", section}}, 400, "invalid_request"},
        {{{"storeId", otherStore}, {"sectionId", section}}, 400, "invalid_request"},
    };
    for (const auto& c : refusals) {
        // Version 3 is current, which leaves the placement as the only reason to refuse. The same
        // number serves every case because a refusal does not raise it.
        const auto answer = update(id, {{"placement", c.placement}, {"version", 3}});
        EXPECT_EQ(answer.status, c.status) << c.placement.dump();
        EXPECT_EQ(answer.code(), c.code) << c.placement.dump();
    }
    // A refused update changes nothing.
    EXPECT_EQ(get(items, ann).body[0]["version"], 3);
}

TEST_F(Items, AStaleVersionIs409AndAMissingItemIs404) {
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];
    ASSERT_EQ(update(id, {{"checked", true}, {"version", 1}}).status, 200);

    const auto stale = update(id, {{"name", "Bread"}, {"version", 1}});
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.code(), "version_conflict");
    // Deleting checks the version as well: the item is at 2 after the check-off.
    EXPECT_EQ(del(items + "/" + id + "?version=1", ann).status, 409);

    const std::string otherList = createList(ann, "Other")["id"];
    // The second path names an item that exists, with its right version, but through a list it is
    // not on; that is answered like an unknown id.
    for (const auto& path : {items + "/999", listPath(otherList) + "/items/" + id}) {
        const auto missing = patch(path, {{"name", "Bread"}, {"version", 2}}, ann);
        EXPECT_EQ(missing.status, 404) << path;
        EXPECT_EQ(missing.code(), "item_not_found") << path;
    }

    EXPECT_EQ(del(items + "/" + id + "?version=2", ann).status, 204);
    const auto gone = del(items + "/" + id + "?version=2", ann);
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.code(), "item_not_found");
}

TEST_F(Items, MovingAnItemTakesItOffOneListAndOntoTheOther) {
    const std::string target = createList(ann, "Other")["id"];
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];
    // Raises the item to version 2, which is what makes the first move below stale, and gives it a
    // store for the move to clear.
    update(id, {{"placement", {{"storeId", store}, {"sectionId", nullptr}}}, {"version", 1}});

    const auto stale = post(items + "/" + id + "/move", {{"targetListId", target}, {"version", 1}}, ann);
    EXPECT_EQ(stale.status, 409);

    const auto moved = post(items + "/" + id + "/move", {{"targetListId", target}, {"version", 2}}, ann);
    ASSERT_EQ(moved.status, 200) << moved.raw;
    EXPECT_TRUE(get(items, ann).body.empty());
    const auto there = get(listPath(target) + "/items", ann).body;
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0]["name"], "Milk");
    EXPECT_EQ(there[0]["listId"], target);
    // The count goes on across lists: 1 from the add, 2 from the placement, 3 from the move.
    EXPECT_EQ(there[0]["version"], 3);
    // The store belongs to the old list, so the placement cannot come along.
    EXPECT_TRUE(there[0]["storeId"].is_null());

    // Version 3 is right, but the item is no longer found under its old list.
    const auto again = post(items + "/" + id + "/move", {{"targetListId", target}, {"version", 3}}, ann);
    EXPECT_EQ(again.code(), "item_not_found");
}

TEST_F(Items, MovingNeedsAccessToBothLists) {
    const auto bob = signUp("bob@example.org");
    const std::string bobsList = createList(bob, "Bob's")["id"];
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];

    const auto toStranger =
        post(items + "/" + id + "/move", {{"targetListId", bobsList}, {"version", 1}}, ann);
    // Ann is refused as if Bob's list did not exist, and her item stays where it was.
    EXPECT_EQ(toStranger.status, 404);
    EXPECT_EQ(toStranger.code(), "list_not_found");
    EXPECT_EQ(get(items, ann).body.size(), 1u);

    // The reverse case: Bob owns the target list but has no access to the one the item is on.
    const auto byStranger =
        post(items + "/" + id + "/move", {{"targetListId", bobsList}, {"version", 1}}, bob);
    EXPECT_EQ(byStranger.status, 404);
    EXPECT_EQ(get(listPath(bobsList) + "/items", bob).body.size(), 0u);
}

TEST_F(Items, ConcurrentChangesFromTheSameVersionLetExactlyOneThrough) {
    const std::string id = addItem(ann, listId, "Milk", "c1")["id"];
    constexpr int clients = 8;
    // Sized beforehand so that each thread writes to its own slot, which needs no lock.
    std::vector<Answer> updates(clients);
    std::vector<Answer> adds(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            updates[i] = update(id, {{"name", "Milk " + std::to_string(i)}, {"version", 1}});
            adds[i] = post(items, {{"name", "Eggs"}, {"clientId", "same-client"}}, ann);
        });
    for (auto& t : threads) t.join();

    int accepted = 0;
    for (const auto& answer : updates) {
        // The first update accepted moves the item to version 2, and the other seven, still naming
        // 1, must get a conflict.
        if (answer.status == 200) ++accepted;
        else EXPECT_EQ(answer.code(), "version_conflict");
    }
    EXPECT_EQ(accepted, 1);
    int created = 0;
    for (const auto& answer : adds) {
        // The comparison adds 1 for a 201 and 0 otherwise; the repeats must carry the id of the
        // one item made.
        created += answer.status == 201;
        EXPECT_EQ(answer.body["id"], adds[0].body["id"]);
    }
    EXPECT_EQ(created, 1);
    const auto all = get(items, ann).body;
    ASSERT_EQ(all.size(), 2u);
    // Milk comes first and is at 2, so exactly one of the eight updates was applied.
    EXPECT_EQ(all[0]["version"], 2);
}

} // namespace
