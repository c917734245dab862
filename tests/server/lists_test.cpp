/*
 * Creates, lists, renames and deletes lists through the service's HTTP interface and checks both
 * the answers and what a later GET returns. A list starts at version 1, a rename raises it by one,
 * and a rename or delete must send the current version or is refused with 409. Each test signs up
 * its own accounts and passes their tokens with the requests. Several tests pick lists by
 * position, which depends on the listing being in the order of ids and so on the order of
 * creation.
 */
#include "service_fixture.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class Lists : public ServiceFixture {};

TEST_F(Lists, CreatedListsStartAtVersionOneAndAreListedByIdWithTheCallersRole) {
    const auto ann = signUp("ann@example.org");
    const auto bob = signUp("bob@example.org");
    const auto created = post("/api/v1/lists", {{"name", "  Weekly shop "}}, ann);
    ASSERT_EQ(created.status, 201) << created.raw;
    EXPECT_EQ(keysOf(created.body), (std::vector<std::string>{"id", "name", "role", "version"}));
    EXPECT_EQ(created.body["name"], "Weekly shop");
    EXPECT_EQ(created.body["role"], "owner");
    EXPECT_EQ(created.body["version"], 1);

    // Created between Ann's two lists, so its id lies between theirs. It must then appear in the
    // middle of her listing, which would fail if her own lists were put before the shared ones.
    const auto bobs = createList(bob, "Bob's");
    share(bob, bobs["id"], "ann@example.org");
    const auto second = createList(ann, "Party");

    const auto lists = get("/api/v1/lists", ann);
    ASSERT_EQ(lists.status, 200);
    ASSERT_EQ(lists.body.size(), 3u);
    EXPECT_EQ(lists.body[0]["id"], created.body["id"]);
    EXPECT_EQ(lists.body[1]["id"], bobs["id"]);
    EXPECT_EQ(lists.body[1]["role"], "member");
    EXPECT_EQ(lists.body[2]["id"], second["id"]);
    // Sharing works one way: Bob does not see Ann's lists.
    EXPECT_EQ(get("/api/v1/lists", bob).body.size(), 1u);
}

TEST_F(Lists, NamesAreTrimmedAndMayNotBeEmpty) {
    const auto ann = signUp("ann@example.org");
    // The last one is a no-break space and an ideographic space, so trimming has to know more than
    // the ASCII blanks.
    for (const auto* blank : {"", "   ", "\t\n", "\u00a0\u3000"}) {
        const auto answer = post("/api/v1/lists", {{"name", blank}}, ann);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.code(), "invalid_name");
        EXPECT_EQ(answer.body["error"]["message"], "A name cannot be empty.");
    }
    const auto list = createList(ann);
    // Version 1 is the current one, which leaves the blank name as the reason for the refusal.
    const auto rename = patch(listPath(list["id"]), {{"name", "  "}, {"version", 1}}, ann);
    EXPECT_EQ(rename.code(), "invalid_name");
}

TEST_F(Lists, RenameRaisesTheVersionByOneAndIsGuardedByIt) {
    const auto ann = signUp("ann@example.org");
    const auto list = createList(ann);
    const auto path = listPath(list["id"]);

    const auto renamed = patch(path, {{"name", " Groceries "}, {"version", 1}}, ann);
    ASSERT_EQ(renamed.status, 200) << renamed.raw;
    EXPECT_EQ(renamed.body["name"], "Groceries");
    EXPECT_EQ(renamed.body["version"], 2);
    EXPECT_EQ(renamed.body["role"], "owner");

    // The rename above moved the list to version 2, so 1 is now stale. The name read back
    // afterwards shows that the refused rename wrote nothing.
    const auto stale = patch(path, {{"name", "Other"}, {"version", 1}}, ann);
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.code(), "version_conflict");
    EXPECT_EQ(get("/api/v1/lists", ann).body[0]["name"], "Groceries");

    const auto missing = patch(listPath("999"), {{"name", "Other"}, {"version", 1}}, ann);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.code(), "list_not_found");
}

TEST_F(Lists, DeleteIsGuardedAndTakesEverythingOfTheList) {
    const auto ann = signUp("ann@example.org");
    const auto list = createList(ann);
    const std::string id = list["id"];
    addItem(ann, id, "Milk", "c1");
    addStore(ann, id, "Aldi", "c2");

    // The list is still at version 1: adding an item and a store does not raise it, as the delete
    // with version=1 below confirms.
    const auto stale = del(listPath(id) + "?version=7", ann);
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.code(), "version_conflict");

    const auto deleted = del(listPath(id) + "?version=1", ann);
    EXPECT_EQ(deleted.status, 204);
    EXPECT_TRUE(get("/api/v1/lists", ann).body.empty());
    EXPECT_EQ(get(listPath(id) + "/items", ann).code(), "list_not_found");
    EXPECT_EQ(del(listPath(id) + "?version=1", ann).status, 404);
}

TEST_F(Lists, APersonOwnsAtMostAHundredListsAndSharedListsDoNotCount) {
    const auto ann = signUp("ann@example.org");
    const auto bob = signUp("bob@example.org");
    share(bob, createList(bob, "Bob's")["id"], "ann@example.org");
    // 99 lists of her own, so "Last" is the hundredth. Were Bob's shared list counted, it would be
    // the 101st and refused.
    for (int i = 0; i < 99; ++i) createList(ann, "List " + std::to_string(i));
    const auto hundredth = post("/api/v1/lists", {{"name", "Last"}}, ann);
    EXPECT_EQ(hundredth.status, 201);

    const auto refused = post("/api/v1/lists", {{"name", "One too many"}}, ann);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.code(), "list_count_limit");
    EXPECT_EQ(refused.body["error"]["message"],
              "You can have at most 100 lists. Delete one to make room.");
    // 100 of her own and the one shared by Bob; the refused list is not among them.
    EXPECT_EQ(get("/api/v1/lists", ann).body.size(), 101u);

    const std::string first = get("/api/v1/lists", ann).body[1]["id"];  // [0] is Bob's
    ASSERT_EQ(del(listPath(first) + "?version=1", ann).status, 204);
    EXPECT_EQ(post("/api/v1/lists", {{"name", "Room again"}}, ann).status, 201);
}

} // namespace
