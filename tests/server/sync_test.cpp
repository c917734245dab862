/*
 * Checks what the sync request answers: everything a caller can see, or only what changed after a
 * version the caller names. The usual pattern is to build records, remember the version, make
 * changes and compare the next answer with them. Versions come from one counter shared by all
 * accounts, so a number read by one user also works for another. Removals are listed apart from
 * changed records, and membership decides who gets either.
 */
#include "service_fixture.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Ann owns the list; Bob has an account but no access until a test shares the list with him.
class Sync : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ann = signUp("ann@example.org");
        bob = signUp("bob@example.org");
        listId = createList(ann, "Home")["id"];
    }

    // Builds one expected entry of the removed array. The keys are set in the order the service
    // writes them, because ordered_json objects compare equal only when their order matches too.
    // For a removed list the third argument is null.
    static Json removal(const std::string& kind, const std::string& id, const Json& list) {
        Json r;
        r["kind"] = kind;
        r["id"] = id;
        r["listId"] = list;
        return r;
    }

    std::string ann;
    std::string bob;
    std::string listId;
};

TEST_F(Sync, WithoutAVersionTheAnswerIsEverythingTheCallerCanSee) {
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    addSection(ann, listId, store, "Dairy", "x1");
    addItem(ann, listId, "Milk", "i1");
    const std::string bobs = createList(bob, "Bob's")["id"];
    addItem(bob, bobs, "Secret", "i2");

    const auto all = sync(ann);
    EXPECT_EQ(keysOf(all), (std::vector<std::string>{"version", "full", "lists", "items", "stores",
                                                     "sections", "removed"}));
    EXPECT_EQ(all["full"], true);
    // The list from SetUp is 1, the store 2, the section 3 and the milk 4; Bob's list and item
    // make 5 and 6. The sign-ups do not count, while Bob's writes do, although Ann sees none of
    // his records.
    EXPECT_EQ(all["version"], 6);  // one change per write request
    ASSERT_EQ(all["lists"].size(), 1u);
    EXPECT_EQ(all["lists"][0]["id"], listId);
    ASSERT_EQ(all["items"].size(), 1u);
    EXPECT_EQ(all["items"][0]["name"], "Milk");
    EXPECT_EQ(all["stores"].size(), 1u);
    EXPECT_EQ(all["sections"].size(), 1u);
    EXPECT_TRUE(all["removed"].empty());
}

TEST_F(Sync, WithAVersionTheAnswerIsWhatChangedAfterIt) {
    const std::string milk = addItem(ann, listId, "Milk", "i1")["id"];
    const std::string bread = addItem(ann, listId, "Bread", "i2")["id"];
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    const auto version = sync(ann)["version"].get<std::int64_t>();

    // Asking with the current version gives an empty answer that repeats the same number, not a
    // full one.
    const auto nothing = sync(ann, version);
    EXPECT_EQ(nothing["full"], false);
    EXPECT_EQ(nothing["version"], version);
    for (const auto* key : {"lists", "items", "stores", "sections", "removed"})
        EXPECT_TRUE(nothing[key].empty()) << key;

    patch(listPath(listId) + "/items/" + milk, {{"checked", true}, {"version", 1}}, ann);
    del(listPath(listId) + "/items/" + bread + "?version=1", ann);
    patch(listPath(listId) + "/stores/" + store, {{"name", "Lidl"}, {"version", 1}}, ann);

    const auto changes = sync(ann, version);
    EXPECT_EQ(changes["full"], false);
    // One step each for the checked milk, the deleted bread and the renamed store. The bread
    // appears only under removed, not among the items.
    EXPECT_EQ(changes["version"], version + 3);
    EXPECT_TRUE(changes["lists"].empty());
    ASSERT_EQ(changes["items"].size(), 1u);
    EXPECT_EQ(changes["items"][0]["id"], milk);
    ASSERT_EQ(changes["stores"].size(), 1u);
    EXPECT_EQ(changes["stores"][0]["name"], "Lidl");
    EXPECT_EQ(changes["removed"], Json::array({removal("item", bread, listId)}));

    // Bob is no member: nothing of Ann's reaches him, not even removals.
    const auto bobs = sync(bob, version);
    for (const auto* key : {"lists", "items", "stores", "sections", "removed"})
        EXPECT_TRUE(bobs[key].empty()) << key;
}

TEST_F(Sync, AnUnknownOrForgottenVersionGetsAFullAnswer) {
    addItem(ann, listId, "Milk", "i1");
    const auto now = sync(ann)["version"].get<std::int64_t>();
    // A version ahead of the counter cannot have come from this state of the database, so the
    // answer starts over with everything.
    EXPECT_EQ(sync(ann, now + 100)["full"], true);

    // The bread is added and deleted after the remembered version, so a client at that version
    // depends on the removal record that is about to expire.
    const std::string bread = addItem(ann, listId, "Bread", "i2")["id"];
    del(listPath(listId) + "/items/" + bread + "?version=1", ann);
    clock->advanceSeconds(91 * 24 * 3600);  // past the time removals are kept
    // Signs in again after the clock jump and uses the new token from here on; the password is the
    // default of signUp.
    ann = post("/api/v1/auth/login", {{"email", "ann@example.org"}, {"password", "correct horse"}})
              .body["token"];
    createList(ann, "Later");               // a request gives the service a chance to prune

    // With the old removals gone, a list of changes could leave out a deletion. The service
    // therefore sends everything: the lists Home and Later, and the milk as the only item.
    const auto stale = sync(ann, now);
    EXPECT_EQ(stale["full"], true);
    EXPECT_EQ(stale["lists"].size(), 2u);
    EXPECT_EQ(stale["items"].size(), 1u);
    // One step behind the newest version is recent enough for an answer with changes only.
    const auto recent = sync(ann, stale["version"].get<std::int64_t>() - 1);
    EXPECT_EQ(recent["full"], false);
}

TEST_F(Sync, SharingSendsTheWholeListAndRevokingSendsAListRemoval) {
    addItem(ann, listId, "Milk", "i1");
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    addSection(ann, listId, store, "Dairy", "x1");
    // Read after the list was filled, so its records are older than the version Bob names later.
    const auto before = sync(bob)["version"].get<std::int64_t>();

    const std::string bobId = share(ann, listId, "bob@example.org")["userId"];
    const auto joined = sync(bob, before);
    // The answer is not full, yet it holds the older item, store and section: joining a list
    // counts as a change to all its contents for the new member.
    EXPECT_EQ(joined["full"], false);
    ASSERT_EQ(joined["lists"].size(), 1u);
    EXPECT_EQ(joined["lists"][0]["role"], "member");
    EXPECT_EQ(joined["items"].size(), 1u);
    EXPECT_EQ(joined["stores"].size(), 1u);
    EXPECT_EQ(joined["sections"].size(), 1u);

    const auto member = joined["version"].get<std::int64_t>();
    ASSERT_EQ(del(listPath(listId) + "/members/" + bobId, ann).status, 204);
    const auto left = sync(bob, member);
    // One removal of the list stands for everything in it; the item, store and section are not
    // named. Ann remains a member and gets no removal.
    EXPECT_EQ(left["removed"], Json::array({removal("list", listId, nullptr)}));
    EXPECT_TRUE(left["items"].empty());
    EXPECT_TRUE(sync(ann, member)["removed"].empty());

    // Removed and shared again between two syncs: the list, and no removal.
    share(ann, listId, "bob@example.org");
    // Starts again from the version before Bob was removed, so this answer spans both the removal
    // and the new share.
    const auto back = sync(bob, member);
    EXPECT_TRUE(back["removed"].empty());
    EXPECT_EQ(back["lists"].size(), 1u);
    EXPECT_EQ(back["items"].size(), 1u);
}

TEST_F(Sync, ADeletedListIsRemovedForEveryMember) {
    share(ann, listId, "bob@example.org");
    const auto version = sync(bob)["version"].get<std::int64_t>();
    ASSERT_EQ(del(listPath(listId) + "?version=1", ann).status, 204);
    // The same entry is expected for owner and member, and the version Bob read serves for Ann's
    // request too.
    const auto expected = Json::array({removal("list", listId, nullptr)});
    EXPECT_EQ(sync(ann, version)["removed"], expected);
    EXPECT_EQ(sync(bob, version)["removed"], expected);
    EXPECT_TRUE(sync(bob)["lists"].empty());
}

TEST_F(Sync, AMovedItemIsRemovedFromOneListAndChangedInTheOther) {
    const std::string other = createList(ann, "Other")["id"];
    const std::string milk = addItem(ann, listId, "Milk", "i1")["id"];
    const auto version = sync(ann)["version"].get<std::int64_t>();

    // The removal that follows names the list the item left, while the item itself carries its new
    // list.
    post(listPath(listId) + "/items/" + milk + "/move", {{"targetListId", other}, {"version", 1}}, ann);
    auto changes = sync(ann, version);
    ASSERT_EQ(changes["items"].size(), 1u);
    EXPECT_EQ(changes["items"][0]["listId"], other);
    EXPECT_EQ(changes["removed"], Json::array({removal("item", milk, listId)}));

    // Moved back: the item is on its first list again and no removal says otherwise.
    post(listPath(other) + "/items/" + milk + "/move", {{"targetListId", listId}, {"version", 2}}, ann);
    // The move raised the item to version 2, which the way back had to name. Counted from before
    // both moves, the removal from the first list is gone and only the one from the other list
    // remains.
    changes = sync(ann, version);
    ASSERT_EQ(changes["items"].size(), 1u);
    EXPECT_EQ(changes["items"][0]["listId"], listId);
    EXPECT_EQ(changes["removed"], Json::array({removal("item", milk, other)}));
}

TEST_F(Sync, TheVersionParameterMustBeANumber) {
    // Text that is no number is refused instead of being taken as a missing version, which would
    // give a full answer.
    const auto answer = get("/api/v1/sync?version=abc", ann);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.code(), "invalid_request");
}

} // namespace
