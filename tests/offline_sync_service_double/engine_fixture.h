#pragma once

#include "fake_list_service.h"
#include "offline/run_task.h"
#include "offline/sync_fixture.h"

#include <QCoroFuture>

/// Waits for a run (or a persist chain) on a nested event loop.
inline void await(QFuture<void> future)
{
    runTask([](QFuture<void> f) -> QCoro::Task<> { co_await f; }(std::move(future)));
}

/// The real engine against the in-process service. The service starts with list
/// "1" ("Week", version 1), store "10" with section "20", and item "7" ("Milk",
/// version 3) filed under them.
class EngineTest : public ::testing::Test {
protected:
    FakeClock clock;
    CountingRandom random;
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
    std::shared_ptr<FakeListService> service = std::make_shared<FakeListService>();

    void SetUp() override
    {
        service->lists = {ShoppingList{"1", "Week", "owner", 1}};
        service->stores["1"] = {Store{"10", "Shop", 1, "1"}};
        service->sections["1"] = {Section{"20", "10", "Dairy", 1, "1"}};
        service->items["1"] = {ListItem{.id = "7", .listId = "1", .name = "Milk", .version = 3, .storeId = "10",
                                        .sectionId = "20"}};
    }
    void TearDown() override { settle(); }

    std::shared_ptr<OfflineSync> make(const QString& user = "u1", std::shared_ptr<FakeListService> repo = nullptr,
                                      std::chrono::milliseconds interval = std::chrono::milliseconds(0))
    {
        std::shared_ptr<ListRepository> repository;
        if (user != OfflineSync::guestUserId)
            repository = repo ? repo : service;
        return std::make_shared<OfflineSync>(user, repository, cache, interval, clock, random);
    }
    /// A started engine: the first run (push, pull, adoption) has ended.
    std::shared_ptr<OfflineSync> started(const QString& user = "u1", std::shared_ptr<FakeListService> repo = nullptr,
                                         std::chrono::milliseconds interval = std::chrono::milliseconds(0))
    {
        auto engine = make(user, repo, interval);
        runTask(engine->start());
        settle();
        return engine;
    }
    /// Lets the cache write that edits leave due run, and what follows it (the
    /// push waits for it).
    void writeDue()
    {
        clock.advance(OfflineSync::editWriteDelay);
        settle();
    }
    /// Edits made while the device is offline, then one run.
    void syncNow(OfflineSync& engine)
    {
        await(engine.sync());
        settle();
    }
    ListItem item(OfflineSync& engine, const QString& name, const QString& listId = "1")
    {
        for (const auto& i : engine.itemsFor(listId)) {
            if (i.name == name)
                return i;
        }
        ADD_FAILURE() << "no item " << name.toStdString();
        return {};
    }
    /// Calls of the service since the given index, without the reads.
    std::vector<QString> writesSince(size_t from) const
    {
        std::vector<QString> out;
        for (size_t i = from; i < service->calls.size(); ++i) {
            const QString& c = service->calls[i];
            if (!c.startsWith("fetch"))
                out.push_back(c);
        }
        return out;
    }
};
