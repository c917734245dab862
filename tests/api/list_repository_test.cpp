/*
 * Drives ListRepository through a real ApiClient against a scripted local HTTP server, so both the
 * bytes sent and the records decoded are checked. The tests that talk to the server script an
 * answer first, then await the repository call, because the request must find its answer waiting.
 * Afterwards they look at the recorded request, the decoded record or the exception. Malformed
 * answers surface as JsonTypeError, while refusals by the service and lost connections surface as
 * ApiException. The last test sends nothing and only checks how the providers wire the repository
 * to its client.
 */
#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_client.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include "support/await_task.h"
#include "support/scripted_http_server.h"

#include <gtest/gtest.h>

namespace {

// The sample objects below serve both as single answers and, wrapped in brackets, as list answers,
// so a change to one reaches several tests.
constexpr auto listJson = R"({"id":"3","name":"Weekly","role":"owner","version":4})";
// The padded notes, the null sectionId beside a set storeId, and the milliseconds in checkedAt are
// deliberate: the decoding test checks what becomes of each.
constexpr auto itemJson =
    R"({"id":"11","listId":"3","name":"Milk","notes":"  2 l ","checked":true,"version":8,)"
    R"("checkedAt":"2024-03-05T07:08:09.123Z","updatedAt":null,"storeId":"5","sectionId":null})";
constexpr auto storeJson = R"({"id":"5","name":"Market","version":2,"listId":"3"})";
constexpr auto sectionJson = R"({"id":"6","storeId":"5","name":"Dairy","version":1,"listId":"3"})";
constexpr auto memberJson = R"({"userId":"9","email":"b@example.com","role":"member","displayName":null})";

class ListRepositoryTest : public ::testing::Test {
protected:
    // The client gets no token store here, so these tests cover the list endpoints without any
    // sign-in.
    ListRepositoryTest()
        : api(std::make_shared<ApiClient>(server.url("/api"), nullptr))
        , repository(api)
    {
    }

    // Declaration order matters: the client's constructor argument calls server.url(), and the
    // repository takes the client, so each member must be built after the one it depends on.
    ScriptedHttpServer server;
    std::shared_ptr<ApiClient> api;
    ListRepository repository;
};

// Makes a one-element JSON array without parsing anything: an element of {"id":"3"} becomes
// [{"id":"3"}].
QByteArray wrap(const char* element) { return QByteArray("[") + element + "]"; }

} // namespace

// One table row per request shape. Method, target and body are compared exactly, so a changed key
// order or an extra field in a body fails the row.
TEST_F(ListRepositoryTest, EveryEndpointSendsItsRequest)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(ListRepository&)> call;
        // An empty answer is served as a 204 without a body, which suits the deletions and the
        // revocation.
        QByteArray answer;
        QByteArray method;
        // Includes the base path /api and the query string, so a version sent as a parameter is
        // checked here rather than in body.
        QByteArray target;
        QByteArray body; // empty: none sent
    };
    // The repository methods return tasks with different result types, while the table needs one
    // type. This awaits the task and drops its value. The task is taken by value and the lambda
    // captures nothing, so the coroutine frame owns all it needs after the call returns.
    auto run = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
    // The smallest answer fetchChanges accepts here: the collections may be empty but have to be
    // present.
    const QByteArray syncAnswer = R"({"version":1,"full":false,"lists":[],"items":[],"stores":[],"sections":[],"removed":[]})";
    // Where a version guards a change, deletions carry it in the query, and renames, updates and
    // moves carry it in the body. The createList row also checks that the accented letter leaves
    // as UTF-8 and that quotes are escaped.
    const Case cases[] = {
        {"fetchChanges without version", [&](ListRepository& r) { return run(r.fetchChanges()); }, syncAnswer, "GET",
         "/api/v1/sync", {}},
        {"fetchChanges with version", [&](ListRepository& r) { return run(r.fetchChanges(42)); }, syncAnswer, "GET",
         "/api/v1/sync?version=42", {}},
        {"fetchLists", [&](ListRepository& r) { return run(r.fetchLists()); }, wrap(listJson), "GET", "/api/v1/lists",
         {}},
        {"createList", [&](ListRepository& r) { return run(r.createList("Caf\u00e9 \"run\"")); }, listJson, "POST",
         "/api/v1/lists", "{\"name\":\"Caf\xc3\xa9 \\\"run\\\"\"}"},
        {"renameList", [&](ListRepository& r) { return run(r.renameList("3", "New", 4)); }, listJson, "PATCH",
         "/api/v1/lists/3", R"({"name":"New","version":4})"},
        {"deleteList", [&](ListRepository& r) { return r.deleteList("3", 4); }, "", "DELETE",
         "/api/v1/lists/3?version=4", {}},
        {"fetchItems", [&](ListRepository& r) { return run(r.fetchItems("3")); }, wrap(itemJson), "GET",
         "/api/v1/lists/3/items", {}},
        {"addItem", [&](ListRepository& r) { return run(r.addItem("3", "Milk", "c0ffee")); }, itemJson, "POST",
         "/api/v1/lists/3/items", R"({"name":"Milk","clientId":"c0ffee"})"},
        {"updateItem checked only",
         [&](ListRepository& r) {
             // The three nullopt arguments are name, notes and placement. An absent optional is
             // left out of the body, so only checked and version are sent and the other fields
             // stay unmentioned.
             return run(r.updateItem("3", "11", true, std::nullopt, std::nullopt, std::nullopt, 7));
         },
         itemJson, "PATCH", "/api/v1/lists/3/items/11", R"({"checked":true,"version":7})"},
        {"updateItem everything",
         [&](ListRepository& r) {
             // A null QString inside a set optional is still a value: it is sent as "notes":"",
             // which differs from leaving notes out.
             return run(r.updateItem("3", "11", false, QStringLiteral("Oat milk"), QString(),
                                     ItemPlacement{QStringLiteral("5"), QStringLiteral("6")}, 8));
         },
         itemJson, "PATCH", "/api/v1/lists/3/items/11",
         R"({"name":"Oat milk","notes":"","checked":false,"placement":{"storeId":"5","sectionId":"6"},"version":8})"},
        {"updateItem unfiled",
         [&](ListRepository& r) {
             // A default ItemPlacement is not the same as nullopt. It sends both ids as null to
             // unfile the item, where nullopt would omit placement altogether.
             return run(r.updateItem("3", "11", std::nullopt, std::nullopt, std::nullopt, ItemPlacement{}, 9));
         },
         itemJson, "PATCH", "/api/v1/lists/3/items/11",
         R"({"placement":{"storeId":null,"sectionId":null},"version":9})"},
        {"deleteItem", [&](ListRepository& r) { return r.deleteItem("3", "11", 8); }, "", "DELETE",
         "/api/v1/lists/3/items/11?version=8", {}},
        {"moveItem ignores the answer", [&](ListRepository& r) { return r.moveItem("3", "11", "4", 8); },
         R"({"anything":[1,2]})", "POST", "/api/v1/lists/3/items/11/move", R"({"targetListId":"4","version":8})"},
        {"fetchStores", [&](ListRepository& r) { return run(r.fetchStores("3")); }, wrap(storeJson), "GET",
         "/api/v1/lists/3/stores", {}},
        {"addStore", [&](ListRepository& r) { return run(r.addStore("3", "Market", "abc")); }, storeJson, "POST",
         "/api/v1/lists/3/stores", R"({"name":"Market","clientId":"abc"})"},
        {"renameStore", [&](ListRepository& r) { return run(r.renameStore("3", "5", "Mart", 2)); }, storeJson, "PATCH",
         "/api/v1/lists/3/stores/5", R"({"name":"Mart","version":2})"},
        {"deleteStore", [&](ListRepository& r) { return r.deleteStore("3", "5", 2); }, "", "DELETE",
         "/api/v1/lists/3/stores/5?version=2", {}},
        {"fetchSections", [&](ListRepository& r) { return run(r.fetchSections("3")); }, wrap(sectionJson), "GET",
         "/api/v1/lists/3/sections", {}},
        {"addSection", [&](ListRepository& r) { return run(r.addSection("3", "def", "Dairy", "5")); }, sectionJson,
         "POST", "/api/v1/lists/3/sections", R"({"storeId":"5","name":"Dairy","clientId":"def"})"},
        {"renameSection", [&](ListRepository& r) { return run(r.renameSection("3", "6", "Milk", 1)); }, sectionJson,
         "PATCH", "/api/v1/lists/3/sections/6", R"({"name":"Milk","version":1})"},
        {"fetchMembers", [&](ListRepository& r) { return run(r.fetchMembers("3")); }, wrap(memberJson), "GET",
         "/api/v1/lists/3/members", {}},
        {"shareList", [&](ListRepository& r) { return run(r.shareList("3", "b@example.com")); }, memberJson, "POST",
         "/api/v1/lists/3/members", R"({"email":"b@example.com"})"},
        {"revokeMember", [&](ListRepository& r) { return r.revokeMember("3", "9"); }, "", "DELETE",
         "/api/v1/lists/3/members/9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer must be queued before the call starts, since the repository sends its request
        // while the task is awaited.
        server.enqueue(c.answer.isEmpty() ? ScriptedResponse::empty(204) : ScriptedResponse::json(200, c.answer));
        awaitTask(c.call(repository));
        // Calls run one after another, so the last recorded request belongs to this row.
        const RecordedRequest& r = server.requests().last();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.body, c.body);
        // Content-Type must be there exactly when a body is: the PATCH rows need it, the GET and
        // DELETE rows must not have it.
        EXPECT_EQ(r.header("Content-Type").has_value(), !c.body.isEmpty());
    }
}

TEST_F(ListRepositoryTest, AnswersBecomeRecordsInTheServiceOrder)
{
    // Item 11 comes before item 2, and Milk before Eggs, so sorting by numeric id or by name would
    // be noticed. The second item leaves out notes, checkedAt and the placement ids, which must
    // not make decoding fail.
    server.enqueue(ScriptedResponse::json(200, QByteArray("[") + itemJson + R"(,{"id":"2","listId":"3","name":"Eggs",)"
                                                   R"("checked":false,"version":1}])"));
    const auto items = awaitTask(repository.fetchItems("3"));
    // An assertion, because the lines below index into the result.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "11");
    // The answer holds "  2 l " and the record holds "2 l", so outer spaces are trimmed while the
    // inner one stays.
    EXPECT_EQ(items[0].notes, QStringLiteral("2 l"));
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[0].checkedAt->toIso(), "2024-03-05T07:08:09.123Z");
    EXPECT_EQ(items[0].storeId, QStringLiteral("5"));
    // A JSON null becomes an empty optional, not an empty string.
    EXPECT_EQ(items[0].sectionId, std::nullopt);
    EXPECT_EQ(items[1].id, "2");

    server.enqueue(ScriptedResponse::json(200, memberJson));
    const ListMember member = awaitTask(repository.shareList("3", "b@example.com"));
    EXPECT_EQ(member, (ListMember{"9", "b@example.com", "member", std::nullopt}));

    // A 201 is accepted as success just like the 200 used elsewhere.
    server.enqueue(ScriptedResponse::json(201, listJson));
    EXPECT_EQ(awaitTask(repository.createList("Weekly")), (ShoppingList{"3", "Weekly", "owner", 4}));
}

TEST_F(ListRepositoryTest, SyncChangesAreDecodedWhole)
{
    // The store is written out here instead of using storeJson because it has to lack listId. The
    // two removals cover an item that names its list and a list whose listId is null.
    const QByteArray body = QByteArray(R"({"version":17,"full":true,"lists":[)") + listJson + R"(],"items":[)" +
                            itemJson + R"(],"stores":[{"id":"5","name":"Market","version":2}],"sections":[)" +
                            sectionJson +
                            R"(],"removed":[{"kind":"item","id":"12","listId":"3"},{"kind":"list","id":"4","listId":null}]})";
    server.enqueue(ScriptedResponse::json(200, body));
    const SyncChanges changes = awaitTask(repository.fetchChanges(16));
    EXPECT_EQ(changes.version, 17);
    EXPECT_TRUE(changes.full);
    ASSERT_EQ(changes.lists.size(), 1u);
    EXPECT_EQ(changes.lists[0].name, "Weekly");
    ASSERT_EQ(changes.items.size(), 1u);
    ASSERT_EQ(changes.stores.size(), 1u);
    // A missing listId on a store is tolerated and decoded as nullopt.
    EXPECT_EQ(changes.stores[0].listId, std::nullopt);
    ASSERT_EQ(changes.sections.size(), 1u);
    EXPECT_EQ(changes.removed,
              (std::vector<RemovedEntity>{{"item", "12", QStringLiteral("3")}, {"list", "4", std::nullopt}}));

    server.enqueue(ScriptedResponse::json(
        200, R"({"version":17,"full":false,"lists":[],"items":[],"stores":[],"sections":[],"removed":[]})"));
    // A default SyncChanges with only the version set must equal an answer without changes, so
    // full has to default to false and the collections to empty.
    SyncChanges nothing;
    nothing.version = 17;
    EXPECT_EQ(awaitTask(repository.fetchChanges(17)), nothing);
}

TEST_F(ListRepositoryTest, MalformedAnswersFailAsTypeErrors)
{
    const QByteArray validSync =
        R"({"version":1,"full":false,"lists":[],"items":[],"stores":[],"sections":[],"removed":[]})";
    struct Case {
        const char* name;
        QByteArray sync;
    };
    // Covers a wrong root type, missing keys, wrong value types, and faults inside an element. One
    // bad element has to fail the whole answer instead of being skipped.
    const Case syncCases[] = {
        {"not an object", "[]"},
        {"version missing", R"({"full":false,"lists":[],"items":[],"stores":[],"sections":[],"removed":[]})"},
        {"version a string", R"({"version":"1","full":false,"lists":[],"items":[],"stores":[],"sections":[],"removed":[]})"},
        {"full missing", R"({"version":1,"lists":[],"items":[],"stores":[],"sections":[],"removed":[]})"},
        {"removed missing", R"({"version":1,"full":false,"lists":[],"items":[],"stores":[],"sections":[]})"},
        {"lists an object", R"({"version":1,"full":false,"lists":{},"items":[],"stores":[],"sections":[],"removed":[]})"},
        {"element not an object", R"({"version":1,"full":false,"lists":[],"items":[7],"stores":[],"sections":[],"removed":[]})"},
        {"removal without id", R"({"version":1,"full":false,"lists":[],"items":[],"stores":[],"sections":[],"removed":[{"kind":"item"}]})"},
        {"item with a wrong type", R"({"version":1,"full":false,"lists":[],"items":[{"id":"1","listId":"3","name":"x","checked":"yes","version":1}],"stores":[],"sections":[],"removed":[]})"},
    };
    for (const auto& c : syncCases) {
        server.enqueue(ScriptedResponse::json(200, c.sync));
        EXPECT_THROW(awaitTask(repository.fetchChanges(1)), JsonTypeError) << c.name;
    }
    // A 204 has no body to decode, so it counts as malformed for a call that needs an object,
    // although the status itself is a success.
    server.enqueue(ScriptedResponse::empty(204));
    EXPECT_THROW(awaitTask(repository.fetchChanges()), JsonTypeError);

    server.enqueue(ScriptedResponse::json(200, listJson)); // an object where an array is expected
    EXPECT_THROW(awaitTask(repository.fetchLists()), JsonTypeError);
    // The outer array is what fetchStores expects; the failure has to come from its element, which
    // is an array and not an object.
    server.enqueue(ScriptedResponse::json(200, "[[]]"));
    EXPECT_THROW(awaitTask(repository.fetchStores("3")), JsonTypeError);
    server.enqueue(ScriptedResponse::json(200, "[1]")); // an array where an object is expected
    EXPECT_THROW(awaitTask(repository.addStore("3", "x", "c")), JsonTypeError);
    server.enqueue(ScriptedResponse::empty(204));
    EXPECT_THROW(awaitTask(repository.renameSection("3", "6", "x", 1)), JsonTypeError);
    server.enqueue(ScriptedResponse::json(200, R"({"id":"3","name":5,"role":"owner","version":1})"));
    EXPECT_THROW(awaitTask(repository.renameList("3", "x", 1)), JsonTypeError);
    // The counterpart to the cases above: a valid answer still decodes on the same repository, so
    // the earlier failures left nothing behind that blocks it.
    server.enqueue(ScriptedResponse::json(200, validSync));
    EXPECT_NO_THROW(awaitTask(repository.fetchChanges(1)));
}

TEST_F(ListRepositoryTest, ServiceFailuresPassThroughUnchanged)
{
    // Status, code and message must reach the caller exactly as the service sent them, without the
    // repository rewording them.
    server.enqueue(ScriptedResponse::json(
        400, R"({"error":{"code":"store_count_limit","message":"A list can hold at most 100 stores."}})"));
    try {
        awaitTask(repository.addStore("3", "One too many", "c"));
        // Without this line, a call that returned normally would skip the catch block and the test
        // would pass unnoticed.
        ADD_FAILURE() << "addStore did not fail";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 400);
        EXPECT_EQ(e.code, "store_count_limit");
        EXPECT_EQ(e.message, "A list can hold at most 100 stores.");
    }
    // deleteItem has no record to decode, yet an error status must still reach its caller.
    server.enqueue(ScriptedResponse::json(409, R"({"error":{"code":"version_conflict","message":"Changed"}})"));
    EXPECT_THROW(awaitTask(repository.deleteItem("3", "11", 1)), ApiException);
    // A handler answers every request from here on, so a resend by the transport is dropped as
    // well; a single queued drop would cover only the first attempt.
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse::drop(); });
    try {
        awaitTask(repository.moveItem("3", "11", "4", 1));
        ADD_FAILURE() << "moveItem did not fail";
    } catch (const ApiException& e) {
        // Status 0 stands for no HTTP answer at all, which lets callers tell a lost connection
        // from a refusal.
        EXPECT_EQ(e.statusCode, 0);
    }
}

TEST(ListRepositoryProvider, FollowsTheApiClient)
{
    // The overrides replace the token store and the base URL, so the client is built without a
    // platform credential store. No request is sent to the URL.
    ProviderContainer container({
        tokenStoreProvider.overrideWithValue(nullptr),
        apiBaseUrlProvider.overrideWithValue(QStringLiteral("https://lists.example.com/api")),
    });
    const auto repository = container.read(listRepositoryProvider);
    // Compares pointers: the repository must share the container's client, not hold an equal one
    // of its own.
    EXPECT_EQ(repository->api(), container.read(apiClientProvider));
    EXPECT_EQ(repository->api()->baseUrl(), "https://lists.example.com/api");
}
