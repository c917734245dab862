/*
 * Checks every row of an endpoint table against three callers: the list's owner, a member and a
 * stranger. Each test builds its own shared list, sends one request as the chosen caller, and
 * compares the status with what that role allows. It also reads the owner's sync version before
 * and after, so a refused request that still changed something is caught, as is a write that
 * reports success but changes nothing.
 */
#include "service_fixture.h"

#include <functional>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

enum class Caller { stranger, member, owner };

// The ids one row of the matrix needs: the shared list and its records,
// and a list of the caller's own to move an item to.
struct World {
    std::string list, item, store, section, otherMember, callersOwnList;
};

// Path and body are functions because the ids they need exist only once a test has built its
// World. A null body sends the request without one, and a row is open to members unless it sets
// ownerOnly.
struct Endpoint {
    const char* name;
    const char* method;
    std::function<std::string(const World&)> path;
    std::function<Json(const World&)> body;
    bool ownerOnly = false;
};

std::string at(const World& w, const std::string& rest = "") { return "/api/v1/lists/" + w.list + rest; }

// Tests address rows by index, so a new row is run only if the range at the end of the file grows
// with it. Version 1 is right in every row because each test works on newly created records; the
// list must still be at 1 after items, stores and members were added.
const std::vector<Endpoint>& endpoints() {
    static const std::vector<Endpoint> all = {
        {"RenameList", "PATCH", [](auto& w) { return at(w); },
         [](auto&) { return Json{{"name", "Renamed"}, {"version", 1}}; }, true},
        {"DeleteList", "DELETE", [](auto& w) { return at(w, "?version=1"); }, nullptr, true},
        {"FetchItems", "GET", [](auto& w) { return at(w, "/items"); }, nullptr},
        {"AddItem", "POST", [](auto& w) { return at(w, "/items"); },
         [](auto&) { return Json{{"name", "Eggs"}, {"clientId", "new-item"}}; }},
        {"UpdateItem", "PATCH", [](auto& w) { return at(w, "/items/" + w.item); },
         [](auto&) { return Json{{"checked", true}, {"version", 1}}; }},
        {"DeleteItem", "DELETE", [](auto& w) { return at(w, "/items/" + w.item + "?version=1"); },
         nullptr},
        {"MoveItem", "POST", [](auto& w) { return at(w, "/items/" + w.item + "/move"); },
         [](auto& w) { return Json{{"targetListId", w.callersOwnList}, {"version", 1}}; }},
        {"FetchStores", "GET", [](auto& w) { return at(w, "/stores"); }, nullptr},
        {"AddStore", "POST", [](auto& w) { return at(w, "/stores"); },
         [](auto&) { return Json{{"name", "Lidl"}, {"clientId", "new-store"}}; }},
        {"RenameStore", "PATCH", [](auto& w) { return at(w, "/stores/" + w.store); },
         [](auto&) { return Json{{"name", "Aldi Nord"}, {"version", 1}}; }},
        {"DeleteStore", "DELETE", [](auto& w) { return at(w, "/stores/" + w.store + "?version=1"); },
         nullptr},
        {"FetchSections", "GET", [](auto& w) { return at(w, "/sections"); }, nullptr},
        {"AddSection", "POST", [](auto& w) { return at(w, "/sections"); },
         [](auto& w) { return Json{{"storeId", w.store}, {"name", "Bakery"}, {"clientId", "new-section"}}; }},
        {"RenameSection", "PATCH", [](auto& w) { return at(w, "/sections/" + w.section); },
         [](auto&) { return Json{{"name", "Cheese"}, {"version", 1}}; }},
        {"FetchMembers", "GET", [](auto& w) { return at(w, "/members"); }, nullptr},
        {"ShareList", "POST", [](auto& w) { return at(w, "/members"); },
         [](auto&) { return Json{{"email", "dave@example.org"}}; }, true},
        {"RevokeMember", "DELETE", [](auto& w) { return at(w, "/members/" + w.otherMember); }, nullptr,
         true},
    };
    return all;
}

class Authorization : public ServiceFixture,
                      public ::testing::WithParamInterface<std::tuple<std::size_t, Caller>> {};

TEST_P(Authorization, EachCallerGetsExactlyTheAccessTheirRoleGives) {
    const auto& endpoint = endpoints()[std::get<0>(GetParam())];
    const auto caller = std::get<1>(GetParam());

    const auto owner = signUp("owner@example.org");
    const auto member = signUp("member@example.org");
    const auto stranger = signUp("stranger@example.org");
    World world;
    world.list = createList(owner, "Shared")["id"];
    world.item = addItem(owner, world.list, "Milk", "item")["id"];
    world.store = addStore(owner, world.list, "Aldi", "store")["id"];
    world.section = addSection(owner, world.list, world.store, "Dairy", "section")["id"];
    share(owner, world.list, "member@example.org");
    // A second member serves as the target of RevokeMember, so the caller never tries to remove
    // itself.
    world.otherMember = share(owner, world.list, "other@example.org")["userId"];
    const auto& token = caller == Caller::owner ? owner : caller == Caller::member ? member : stranger;
    // This must come before the version is read: when the caller is the owner, the extra list
    // would otherwise look like an effect of the request.
    world.callersOwnList = createList(token, "Own")["id"];
    const auto before = sync(owner)["version"];

    const auto answer = send(endpoint.method, endpoint.path(world),
                             endpoint.body ? std::optional(endpoint.body(world).dump()) : std::nullopt,
                             token);
    // Every method other than GET must move the owner's sync version, and a GET must leave it
    // alone. FetchItems therefore expects equal versions and AddItem different ones.
    const bool changes = std::string(endpoint.method) != "GET";
    switch (caller) {
    case Caller::stranger:
        // A stranger gets 404 instead of 403, so the answer does not confirm that the list exists.
        EXPECT_EQ(answer.status, 404) << answer.raw;
        EXPECT_EQ(answer.code(), "list_not_found");
        // Nothing about the list leaks into the refusal.
        EXPECT_EQ(answer.raw.find("Shared"), std::string::npos);
        EXPECT_EQ(sync(owner)["version"], before);
        break;
    case Caller::member:
        if (endpoint.ownerOnly) {
            // A member already knows the list, so an owner's operation is refused openly with 403,
            // and the version must stay put.
            EXPECT_EQ(answer.status, 403) << answer.raw;
            EXPECT_EQ(answer.code(), "forbidden");
            EXPECT_EQ(sync(owner)["version"], before);
        } else {
            EXPECT_GE(answer.status, 200) << answer.raw;
            EXPECT_LT(answer.status, 300) << answer.raw;
            EXPECT_EQ(sync(owner)["version"] != before, changes);
        }
        break;
    case Caller::owner:
        EXPECT_GE(answer.status, 200) << answer.raw;
        EXPECT_LT(answer.status, 300) << answer.raw;
        EXPECT_EQ(sync(owner)["version"] != before, changes);
        break;
    }
}

// Builds names such as AddItemByMember. GoogleTest needs them unique and free of spaces and
// punctuation, so the names in the table must be too.
std::string caseName(const ::testing::TestParamInfo<Authorization::ParamType>& info) {
    const auto caller = std::get<1>(info.param);
    return std::string(endpoints()[std::get<0>(info.param)].name) + "By" +
           (caller == Caller::owner ? "Owner" : caller == Caller::member ? "Member" : "Stranger");
}

// The 17 is the number of rows in endpoints(); with three callers that makes 51 tests. A larger
// value would index past the end of the table, a smaller one would leave rows untested.
INSTANTIATE_TEST_SUITE_P(EveryListEndpoint, Authorization,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 17),
                                            ::testing::Values(Caller::stranger, Caller::member,
                                                              Caller::owner)),
                         caseName);

} // namespace
