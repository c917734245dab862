/*
 * Creates lists through an engine that talks to a scripted HTTP server, once accepted and once
 * refused. The created list must reach the engine's lists and the cache, and a refusal must change
 * neither the list count nor the server's message.
 */
#include "sync_fixture.h"

#include "run_task.h"
#include "support/scripted_http_server.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/api_exception.h"

TEST_F(SyncTest, CreateListAsksTheServiceAndKeepsListsInIdOrder)
{
    ScriptedHttpServer server;
    auto repository = std::make_shared<ListRepository>(std::make_shared<ApiClient>(server.url("/api"), nullptr));
    auto engine = std::make_shared<ScriptedSync>("u1", repository, cache, std::chrono::milliseconds(0), clock, random);
    CacheSnapshot s;
    // Ids sort as numbers here: 5 belongs between 1 and 10, while as text it would come last.
    s.lists = {ShoppingList{"1", "A", "owner", 1}, ShoppingList{"10", "B", "owner", 1}};
    engine->load(s);

    server.enqueue(ScriptedResponse::json(201, R"({"id":"5","name":"Party","role":"owner","version":1})"));
    const ShoppingList created = runTask(engine->createList("Party"));
    EXPECT_EQ(created, (ShoppingList{"5", "Party", "owner", 1}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/api/v1/lists");
    std::vector<QString> ids;
    for (const auto& list : engine->lists())
        ids.push_back(list.id);
    EXPECT_EQ(ids, (std::vector<QString>{"1", "5", "10"}));
    // Lets the engine's pending work finish before the cache is read.
    settle();
    EXPECT_EQ(runTask(cache->read("u1"))->lists.size(), 3u);

    server.enqueue(ScriptedResponse::json(403, R"({"error":{"code":"limit","message":"Too many lists."}})"));
    try {
        runTask(engine->createList("More"));
        // Reached only if the refusal did not throw.
        ADD_FAILURE() << "no error";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message, "Too many lists.");
    }
    EXPECT_EQ(engine->lists().size(), 3u);
}
