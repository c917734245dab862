/*
 * Checks over HTTP how the stores and sections of a list are added, retried, renamed, limited and
 * deleted. Each test starts with one account and one list from SetUp and works on the list's two
 * collection paths. Writes carry the version the caller last saw, and the tests follow these
 * numbers: a new record has version 1, a change adds one and an outdated number is refused. The
 * deletion test also reads the sync answer, to see that side effects reach clients.
 */
#include "service_fixture.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Holds the token of one signed-in user and the paths for that user's only list; tests that need a
// second list create it themselves.
class StoresAndSections : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ann = signUp("ann@example.org");
        listId = createList(ann)["id"];
        stores = listPath(listId) + "/stores";
        sections = listPath(listId) + "/sections";
    }

    std::string ann;
    std::string listId;
    std::string stores;
    std::string sections;
};

TEST_F(StoresAndSections, StoresAreAddedOnceRenamedAndGuardedByVersion) {
    const auto added = post(stores, {{"name", " Aldi "}, {"clientId", "s1"}}, ann);
    ASSERT_EQ(added.status, 201) << added.raw;
    // Compares the order of the keys as well as their names, so reordering the fields of the
    // answer breaks this test.
    EXPECT_EQ(keysOf(added.body), (std::vector<std::string>{"id", "name", "version", "listId"}));
    EXPECT_EQ(added.body["name"], "Aldi");
    EXPECT_EQ(added.body["version"], 1);
    EXPECT_EQ(added.body["listId"], listId);

    // The same clientId marks this as a retry: 200 instead of 201, the same record and still one
    // store. The name differs from the first request only in the spaces, which the service trims.
    const auto retry = post(stores, {{"name", "Aldi"}, {"clientId", "s1"}}, ann);
    EXPECT_EQ(retry.status, 200);
    EXPECT_EQ(retry.body, added.body);
    EXPECT_EQ(get(stores, ann).body.size(), 1u);

    const auto path = stores + "/" + added.body["id"].get<std::string>();
    const auto renamed = patch(path, {{"name", "Aldi Süd"}, {"version", 1}}, ann);
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.body["name"], "Aldi Süd");
    EXPECT_EQ(renamed.body["version"], 2);
    // The rename above raised the version from 1 to 2, so a second patch that still names 1 is
    // refused.
    EXPECT_EQ(patch(path, {{"name", "X"}, {"version", 1}}, ann).code(), "version_conflict");
    EXPECT_EQ(patch(stores + "/999", {{"name", "X"}, {"version", 1}}, ann).code(), "store_not_found");
}

TEST_F(StoresAndSections, AListHoldsAtMostAHundredStores) {
    // Uses the clientIds s0 to s99; the retry further down relies on s99 having been stored.
    for (int i = 0; i < 100; ++i) addStore(ann, listId, "Store " + std::to_string(i), "s" + std::to_string(i));
    const auto refused = post(stores, {{"name", "Extra"}, {"clientId", "extra"}}, ann);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.code(), "store_count_limit");
    EXPECT_EQ(refused.body["error"]["message"], "A list can have at most 100 stores.");
    // A retry of an add that was stored still answers its store at the limit.
    EXPECT_EQ(post(stores, {{"name", "Store 99"}, {"clientId", "s99"}}, ann).status, 200);
    // Neither the refused add nor the retry changed the count.
    EXPECT_EQ(get(stores, ann).body.size(), 100u);
}

TEST_F(StoresAndSections, SectionsBelongToAStoreOfTheList) {
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    const auto added =
        post(sections, {{"storeId", store}, {"name", " Dairy "}, {"clientId", "x1"}}, ann);
    ASSERT_EQ(added.status, 201) << added.raw;
    EXPECT_EQ(keysOf(added.body),
              (std::vector<std::string>{"id", "storeId", "name", "version", "listId"}));
    EXPECT_EQ(added.body["storeId"], store);
    EXPECT_EQ(added.body["name"], "Dairy");
    EXPECT_EQ(added.body["listId"], listId);
    EXPECT_EQ(post(sections, {{"storeId", store}, {"name", "Dairy"}, {"clientId", "x1"}}, ann).status,
              200);

    const std::string other = createList(ann, "Other")["id"];
    const std::string foreignStore = addStore(ann, other, "Far", "s2")["id"];
    // A store of another list, an unknown number and an id that is no number all get the same
    // answer, so the caller cannot tell that the first one exists elsewhere.
    for (const auto& storeId : {foreignStore, std::string("999"), std::string("local-abc")}) {
        const auto refused =
            post(sections, {{"storeId", storeId}, {"name", "Bakery"}, {"clientId", "x2"}}, ann);
        EXPECT_EQ(refused.status, 404) << storeId;
        EXPECT_EQ(refused.code(), "store_not_found");
    }

    const auto path = sections + "/" + added.body["id"].get<std::string>();
    const auto renamed = patch(path, {{"name", "Milk & eggs"}, {"version", 1}}, ann);
    EXPECT_EQ(renamed.body["version"], 2);
    EXPECT_EQ(patch(path, {{"name", "X"}, {"version", 1}}, ann).code(), "version_conflict");
    EXPECT_EQ(patch(sections + "/999", {{"name", "X"}, {"version", 1}}, ann).code(),
              "section_not_found");
    // The refused adds left nothing behind: only the renamed section is there.
    EXPECT_EQ(get(sections, ann).body.size(), 1u);
}

TEST_F(StoresAndSections, DeletingAStoreTakesItsSectionsAndFreesItsItems) {
    const std::string store = addStore(ann, listId, "Aldi", "s1")["id"];
    const std::string keep = addStore(ann, listId, "Lidl", "s2")["id"];
    const std::string section = addSection(ann, listId, store, "Dairy", "x1")["id"];
    // This section belongs to the store that stays and shows that the deletion takes only the
    // sections of its own store.
    addSection(ann, listId, keep, "Bakery", "x2");
    const std::string filed = addItem(ann, listId, "Milk", "i1")["id"];
    const std::string loose = addItem(ann, listId, "Bread", "i2")["id"];
    // Files the milk under the store and section, which raises its version from 1 to 2; the bread
    // stays unfiled at 1.
    patch(listPath(listId) + "/items/" + filed,
          {{"placement", {{"storeId", store}, {"sectionId", section}}}, {"version", 1}}, ann);
    // Taken after all the setup, so the later sync holds only what the deletion changed.
    const auto before = sync(ann)["version"].get<std::int64_t>();

    // The store is still at version 1, since adding a section and filing an item did not raise it.
    // Version 2 is therefore refused, and nothing may be deleted yet.
    EXPECT_EQ(del(stores + "/" + store + "?version=2", ann).code(), "version_conflict");
    ASSERT_EQ(del(stores + "/" + store + "?version=1", ann).status, 204);

    EXPECT_EQ(get(stores, ann).body.size(), 1u);
    const auto remaining = get(sections, ann).body;
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0]["storeId"], keep);
    const auto items = get(listPath(listId) + "/items", ann).body;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], filed);
    EXPECT_TRUE(items[0]["storeId"].is_null());
    EXPECT_TRUE(items[0]["sectionId"].is_null());
    // Created at 1, filed at 2 and freed by the deletion at 3. The bread was not touched and keeps
    // version 1, so it is missing from the changes below.
    EXPECT_EQ(items[0]["version"], 3);
    EXPECT_EQ(items[1]["version"], 1);

    const auto changes = sync(ann, before);
    ASSERT_EQ(changes["items"].size(), 1u);
    EXPECT_EQ(changes["items"][0]["id"], filed);
    // The order is part of the check: the section's removal comes before that of its store. The
    // freed item is reported as changed, not as removed.
    EXPECT_EQ(changes["removed"],
              Json::parse(R"([{"kind":"section","id":")" + section + R"(","listId":")" + listId +
                          R"("},{"kind":"store","id":")" + store + R"(","listId":")" + listId + R"("}])"));
    EXPECT_EQ(del(stores + "/" + store + "?version=1", ann).code(), "store_not_found");
    EXPECT_EQ(items[1]["id"], loose);
}

} // namespace
