/*
 * Checks who may share a list, with whom, and what members see, by calling the members path of a
 * list with POST, GET and DELETE. Each test starts with an owner account and one list, and adds
 * people through the share helper or by posting directly. Access is then tested from both sides by
 * repeating requests with the owner's token and with a member's.
 */
#include "service_fixture.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class Members : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        owner = signUp("owner@example.org");
        listId = createList(owner)["id"];
        members = listPath(listId) + "/members";
    }

    // The owner's token and not the user id; where a path or a comparison needs the id, userIdOf
    // looks it up.
    std::string owner;
    std::string listId;
    std::string members;
};

TEST_F(Members, TheOwnerSharesByAddressAndEveryMemberSeesWhoHasAccess) {
    const auto bob = signUp("bob@example.org");
    const auto shared = post(members, {{"email", "  BOB@example.org "}}, owner);
    ASSERT_EQ(shared.status, 201) << shared.raw;
    // Comparing the whole list of keys means that a field added to the answer fails the test as
    // well as a missing one.
    EXPECT_EQ(keysOf(shared.body),
              (std::vector<std::string>{"userId", "email", "role", "displayName"}));
    EXPECT_EQ(shared.body["userId"], userIdOf(bob));
    EXPECT_EQ(shared.body["email"], "bob@example.org");
    EXPECT_EQ(shared.body["role"], "member");
    // The key is present even though no name is set, so clients can read it without checking
    // first.
    EXPECT_TRUE(shared.body["displayName"].is_null());

    // Sharing twice is not an error: the second call answers 200 instead of 201, with the same
    // member.
    const auto again = post(members, {{"email", "bob@example.org"}}, owner);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, shared.body);

    const auto seen = get(members, bob);
    ASSERT_EQ(seen.status, 200);
    ASSERT_EQ(seen.body.size(), 2u);
    EXPECT_EQ(seen.body[0]["email"], "owner@example.org");
    EXPECT_EQ(seen.body[0]["role"], "owner");
    // The owner is listed first, and the entry for a member equals the answer given when the list
    // was shared.
    EXPECT_EQ(seen.body[1], shared.body);
    EXPECT_EQ(get(members, owner).body, seen.body);
}

TEST_F(Members, OnlyTheOwnerChangesWhoHasAccessAndTheOwnerStays) {
    const auto bob = signUp("bob@example.org");
    const std::string bobId = share(owner, listId, "bob@example.org")["userId"];
    const std::string ownerId = userIdOf(owner);
    // A third person makes the last count meaningful: with Bob removed, the owner and Carol are
    // the two left.
    share(owner, listId, "carol@example.org");

    const auto byMember = post(members, {{"email", "dave@example.org"}}, bob);
    EXPECT_EQ(byMember.status, 403);
    EXPECT_EQ(byMember.code(), "forbidden");
    EXPECT_EQ(byMember.body["error"]["message"], "Only the owner can change who has access.");
    // Bob tries to remove himself here, so even leaving the list is up to the owner.
    EXPECT_EQ(del(members + "/" + bobId, bob).status, 403);

    const auto ownerRemoval = del(members + "/" + ownerId, owner);
    EXPECT_EQ(ownerRemoval.status, 409);
    EXPECT_EQ(ownerRemoval.code(), "owner_not_removable");

    EXPECT_EQ(del(members + "/99999", owner).code(), "member_not_found");
    EXPECT_EQ(del(members + "/" + bobId, owner).status, 204);
    // Once removed, Bob is told that the list is not found, not that it is forbidden, so the
    // answer does not reveal that it still exists.
    EXPECT_EQ(get(members, bob).code(), "list_not_found");
    EXPECT_EQ(get(listPath(listId) + "/items", bob).status, 404);
    EXPECT_EQ(get(members, owner).body.size(), 2u);
}

TEST_F(Members, AListIsSharedWithAtMostTenPeopleBesidesTheOwner) {
    // Ten shares fill the limit exactly, which shows that the owner is not counted; the next
    // address is the first one refused.
    for (int i = 0; i < 10; ++i) share(owner, listId, "friend" + std::to_string(i) + "@example.org");
    const auto refused = post(members, {{"email", "one.more@example.org"}}, owner);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.code(), "member_limit");
    EXPECT_EQ(refused.body["error"]["message"], "A list can be shared with at most 10 people.");
    // Somebody already on the list is answered, not refused.
    EXPECT_EQ(post(members, {{"email", "friend3@example.org"}}, owner).status, 200);

    // Entry 0 is the owner, who cannot be removed, so entry 1 is the first one that can free a
    // place.
    const std::string removed = get(members, owner).body[1]["userId"];
    ASSERT_EQ(del(members + "/" + removed, owner).status, 204);
    // The address refused above is accepted now, though this test never signed up an account for
    // it.
    EXPECT_EQ(post(members, {{"email", "one.more@example.org"}}, owner).status, 201);
}

TEST_F(Members, SharingNeedsAnAddress) {
    // These are refused as invalid addresses, including one that is nothing but spaces and one
    // without an @ sign.
    for (const auto* email : {"", "   ", "not-an-address"}) {
        const auto refused = post(members, {{"email", email}}, owner);
        EXPECT_EQ(refused.status, 400) << email;
        EXPECT_EQ(refused.code(), "invalid_email");
    }
}

} // namespace
