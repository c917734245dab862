// What one account may store: lengths of texts and counts of records.
#include "service_fixture.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Starts each test from one account holding one list, with the unchecked item "Milk" (client id
// c0) and one store with the section "Dairy" (x0). The count tests below include these records in
// their sums, so adding another item or section in SetUp would shift the point at which they
// expect a refusal.
class Limits : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ann = signUp("ann@example.org");
        listId = createList(ann)["id"];
        list = listPath(listId);
        const auto item = addItem(ann, listId, "Milk", "c0");
        itemPath = list + "/items/" + item["id"].get<std::string>();
        storeId = addStore(ann, listId, "Corner shop", "s0")["id"];
        const auto section = addSection(ann, listId, storeId, "Dairy", "x0");
        sectionPath = list + "/sections/" + section["id"].get<std::string>();
    }

    // Takes a string rather than a char because one character may be several bytes. The result has
    // `times` characters but `times * piece.size()` bytes: 100 of "🥛" make 400 bytes.
    static std::string repeat(const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    }

    // What signUp gave for Ann, passed along as the caller of a request. Of the others, `list`,
    // `itemPath` and `sectionPath` are URL paths, while `listId` and `storeId` are bare ids.
    std::string ann;
    std::string listId;
    std::string list;
    std::string itemPath;
    std::string storeId;
    std::string sectionPath;
};

// Each text at its limit is stored; one character more is refused with a
// message that says which text and how long it may be. Characters, not
// bytes, are counted ("é" is two bytes, "🥛" four).
TEST_F(Limits, TextsLongerThanTheirLimitAreRefusedAndTextsAtTheLimitAreStored) {
    // `path` and `body` are functions so that they run anew for each request. A body fixed in
    // advance would repeat a client id or carry a version that an earlier request has already made
    // stale.
    struct Case {
        const char* what;
        std::string method;
        std::function<std::string()> path;
        std::function<Json(const std::string&)> body;
        int limit;
        const char* message;
    };
    // Shared by the bodies below to give each new record a client id not used before. A repeated
    // id would be taken as a retry of the earlier add. Counting starts with 1, so "s1" and "x1" do
    // not meet the "s0" and "x0" of SetUp.
    int n = 0;
    const std::vector<Case> cases = {
        {"list name", "POST", [&] { return std::string("/api/v1/lists"); },
         [](const std::string& t) { return Json{{"name", t}}; }, 100,
         "A list name can be at most 100 characters."},
        {"list rename", "PATCH", [&] { return list; },
         [&](const std::string& t) {
             // The version is read just before each rename, since each stored one raises it.
             // Element 0 is still the list from SetUp, although the "list name" case has added
             // three more by now: lists come in the order of their ids.
             return Json{{"name", t}, {"version", get("/api/v1/lists", ann).body[0]["version"]}};
         },
         100,
         "A list name can be at most 100 characters."},
        {"item name", "POST", [&] { return list + "/items"; },
         [&](const std::string& t) { return Json{{"name", t}, {"clientId", "i" + std::to_string(++n)}}; }, 200,
         "An item name can be at most 200 characters."},
        {"item notes", "PATCH", [&] { return itemPath; },
         [&](const std::string& t) {
             // Relies on "Milk" being the first item returned, even after the "item name" case has
             // added others to the same list.
             return Json{{"notes", t}, {"version", get(list + "/items", ann).body[0]["version"]}};
         },
         500, "Notes can be at most 500 characters."},
        {"store name", "POST", [&] { return list + "/stores"; },
         [&](const std::string& t) { return Json{{"name", t}, {"clientId", "s" + std::to_string(++n)}}; }, 100,
         "A store name can be at most 100 characters."},
        {"section name", "POST", [&] { return list + "/sections"; },
         [&](const std::string& t) {
             return Json{{"storeId", storeId}, {"name", t}, {"clientId", "x" + std::to_string(++n)}};
         },
         100, "A section name can be at most 100 characters."},
        {"section rename", "PATCH", [&] { return sectionPath; },
         [&](const std::string& t) { return Json{{"name", t}, {"version", get(list + "/sections", ann).body[0]["version"]}}; },
         100, "A section name can be at most 100 characters."},
    };
    for (const auto& c : cases) {
        for (const std::string piece : {"a", "é", "🥛"}) {
            SCOPED_TRACE(std::string(c.what) + " of " + piece);
            const auto call = [&](const std::string& text) {
                // For the PATCH cases, building the body sends a GET of its own, so it is finished
                // before the request under test goes out.
                const auto body = c.body(text).dump();
                return send(c.method, c.path(), body, ann);
            };
            const auto atLimit = call(repeat(piece, c.limit));
            // A create answers 201 and a change 200; both count as stored.
            EXPECT_LT(atLimit.status, 300) << atLimit.raw;
            // Building this body reads the version again. After a rename at the limit has raised
            // it from 1 to 2, the longer name goes out with 2, so the refusal is about the length
            // and not a version conflict.
            const auto over = call(repeat(piece, c.limit + 1));
            EXPECT_EQ(over.status, 400);
            EXPECT_EQ(over.code(), "text_too_long");
            EXPECT_EQ(over.body["error"]["message"], c.message);
        }
    }
}

TEST_F(Limits, EmailsAndPasswordsHaveTheirLimitsInCharacters) {
    // The 12 characters of "@example.org" bring 243 to 255. Registering and inviting a member both
    // refuse it, with "invalid_email" rather than "text_too_long".
    const auto longEmail = std::string(243, 'a') + "@example.org";  // 255 characters
    const auto email = post("/api/v1/auth/register", {{"email", longEmail}, {"password", "correct horse"}});
    EXPECT_EQ(email.status, 400);
    EXPECT_EQ(email.code(), "invalid_email");
    EXPECT_EQ(post(list + "/members", {{"email", longEmail}}, ann).code(), "invalid_email");

    // 1,024 characters of two bytes each are allowed; one more is not.
    EXPECT_EQ(post("/api/v1/auth/register", {{"email", "bob@example.org"}, {"password", repeat("é", 1024)}}).status,
              201);
    // 1,025 characters are 2,050 bytes here. The 2,048 bytes accepted just above show that the
    // limit is not applied to bytes.
    const auto password =
        post("/api/v1/auth/register", {{"email", "cy@example.org"}, {"password", repeat("é", 1025)}});
    EXPECT_EQ(password.status, 400);
    EXPECT_EQ(password.body["error"]["message"], "Use at most 1024 characters.");
}

// The list already holds "Milk"; 999 more make 1,000 items to buy. The
// next is refused, and so is unchecking one, until one is checked off.
TEST_F(Limits, AListHoldsAtMostAThousandUncheckedItems) {
    // Must be added and checked off before the list is filled, so that it takes no place among the
    // unchecked. Checking it raises its version from 1 to 2, which the uncheck below sends.
    const auto checked = addItem(ann, listId, "Bread", "b");
    ASSERT_EQ(patch(list + "/items/" + checked["id"].get<std::string>(), {{"checked", true}, {"version", 1}}, ann).status,
              200);
    for (int i = 1; i < 1000; ++i) addItem(ann, listId, "Item " + std::to_string(i), "c" + std::to_string(i));

    // The refused add does not use up its client id: the same c1000 is stored with 201 at the end,
    // once there is room.
    const auto refused = post(list + "/items", {{"name", "One too many"}, {"clientId", "c1000"}}, ann);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.code(), "item_count_limit");
    EXPECT_EQ(refused.body["error"]["message"],
              "A list can have at most 1000 items still to buy. Check some off or remove them first.");
    const auto uncheck =
        patch(list + "/items/" + checked["id"].get<std::string>(), {{"checked", false}, {"version", 2}}, ann);
    EXPECT_EQ(uncheck.code(), "item_count_limit");
    // A retry of an add that was stored is answered as before.
    EXPECT_EQ(post(list + "/items", {{"name", "Item 5"}, {"clientId", "c5"}}, ann).status, 200);

    // Leaves 999 unchecked items, so exactly one more fits. "Milk" has not been changed since
    // SetUp and is still at version 1.
    ASSERT_EQ(patch(itemPath, {{"checked", true}, {"version", 1}}, ann).status, 200);
    EXPECT_EQ(post(list + "/items", {{"name", "Now there is room"}, {"clientId", "c1000"}}, ann).status, 201);
}

TEST_F(Limits, AStoreHoldsAtMostAHundredSections) {
    // "Dairy" from SetUp and these 99 make 100 sections.
    for (int i = 1; i < 100; ++i)
        addSection(ann, listId, storeId, "Aisle " + std::to_string(i), "x" + std::to_string(i));
    const auto refused =
        post(list + "/sections", {{"storeId", storeId}, {"name", "Aisle 100"}, {"clientId", "x100"}}, ann);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.code(), "section_count_limit");
    EXPECT_EQ(refused.body["error"]["message"], "A store can have at most 100 sections.");
    // Another store has room of its own.
    const std::string other = addStore(ann, listId, "Market", "s1")["id"];
    // Name and client id are those of the section just refused, now for a different store.
    addSection(ann, listId, other, "Aisle 100", "x100");
}

} // namespace
