// The service when its PostgreSQL server goes out of reach and comes back.
#include "service_instance.h"
#include "tcp_relay.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

TEST(LostDatabase, RequestsGet503WhileItIsGoneAndNothingHalfDoneIsKept) {
    // A run that did not ask for PostgreSQL skips the test, but one that asked and cannot reach it
    // fails, so the gap does not go unnoticed.
    if (!TestStorage::postgresRequested()) GTEST_SKIP() << "Only PostgreSQL is reached over a connection.";
    if (TestStorage::postgresMissing()) FAIL() << TestStorage::missingMessage();
    TestStorage storage("");
    const auto [host, port] = storage.serverAddress();
    // The service reaches the database through the relay, so cutting the relay takes the
    // connection away while the database itself keeps running. Storage and relay are declared
    // before the service and so outlive it.
    TcpRelay relay(host, port);
    ServiceConfig config;
    config.databasePath = storage.locationVia(relay.port());
    config.passwordHashing = PasswordHashing::fastForTests();
    ServiceInstance service(config);

    const auto registered = service.send("POST", "/api/v1/auth/register",
                                         {{"email", "ann@example.org"}, {"password", "correct horse"}}, "");
    ASSERT_EQ(registered.status, 201) << registered.raw;
    const std::string token = registered.body["token"];
    const auto list = service.send("POST", "/api/v1/lists", {{"name", "Weekly"}}, token);
    ASSERT_EQ(list.status, 201);
    const auto items = "/api/v1/lists/" + list.body["id"].get<std::string>() + "/items";
    ASSERT_EQ(service.send("POST", items, {{"name", "Milk"}, {"clientId", "milk"}}, token).status, 201);

    relay.cut();
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"POST", items}, {"GET", "/api/v1/sync"}, {"GET", items}}) {
        // The two GETs are sent the same body as the POST; what counts is that reads and writes
        // alike get 503 and a Retry-After of 2.
        const auto answer = service.send(method, path, {{"name", "Bread"}, {"clientId", "bread"}}, token);
        EXPECT_EQ(answer.status, 503) << method << " " << path << ": " << answer.raw;
        EXPECT_EQ(answer.code(), "unavailable");
        EXPECT_EQ(answer.retryAfter, "2");
    }

    relay.restore();
    // Same client id as the add that failed. A 201 shows that nothing was kept of it, as a stored
    // one would be answered with 200.
    const auto retried = service.send("POST", items, {{"name", "Bread"}, {"clientId", "bread"}}, token);
    EXPECT_EQ(retried.status, 201) << retried.raw;
    const auto sync = service.send("GET", "/api/v1/sync", {}, token);
    ASSERT_EQ(sync.status, 200);
    std::vector<std::string> names;
    for (const auto& item : sync.body["items"]) names.push_back(item["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Milk", "Bread"}));
}

} // namespace
