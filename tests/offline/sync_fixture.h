#pragma once

#include "vantrel_pantrix/features/offline/offline_sync.h"

#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/local_projection.h"
#include "support/fake_clock.h"
#include "support/counting_random.h"

#include <QCoreApplication>
#include <QCoroFuture>

#include <gtest/gtest.h>

/// The engine with scripted push and pull steps: a push drains the outbox unless told
/// otherwise, and can be held open until the test releases it.
class ScriptedSync final : public OfflineSync {
public:
    using OfflineSync::OfflineSync;

    int pushes = 0;
    int pulls = 0;
    bool drain = true;
    bool pullChanges_ = false;
    std::optional<std::string> pushError;
    std::shared_ptr<QPromise<void>> gate;

    void hold()
    {
        gate = std::make_shared<QPromise<void>>();
        gate->start();
    }
    void release()
    {
        auto g = std::exchange(gate, nullptr);
        g->finish();
    }
    void load(const CacheSnapshot& snapshot) { applyState(snapshot); }
    using OfflineSync::computeCheckOffStats;
    /// The list's items replayed from scratch over the service's copy.
    std::vector<ListItem> replayed(const QString& listId) const
    {
        return projectItems(m_serverItems.at(listId), m_outbox.all(), listId);
    }

protected:
    QCoro::Task<bool> pushOutbox() override
    {
        ++pushes;
        if (gate) {
            auto g = gate;
            co_await g->future();
        }
        if (pushError)
            throw std::runtime_error(*pushError);
        if (drain) {
            while (m_outbox.takeNext())
                m_outbox.finishInFlight();
        }
        co_return m_outbox.isEmpty();
    }
    QCoro::Task<bool> pullChanges() override
    {
        ++pulls;
        co_return pullChanges_;
    }
    // Guest adoption is tested with the engine's own steps (tests/offline_sync_service_double).
    QCoro::Task<bool> adoptGuestData() override { co_return false; }
};

/// Runs queued events until nothing is left (completions of futures and writes).
inline void settle()
{
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class SyncTest : public ::testing::Test {
protected:
    FakeClock clock;
    CountingRandom random;
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
    int notifications = 0;

    // Pending cache writes must finish while the store and clock still exist.
    void TearDown() override { settle(); }

    /// Lets the cache write that edits leave due run, and its completion.
    void writeDue()
    {
        clock.advance(OfflineSync::editWriteDelay);
        settle();
    }

    std::shared_ptr<ScriptedSync> makeEngine(const QString& user, std::chrono::milliseconds interval = std::chrono::seconds(20))
    {
        std::shared_ptr<ListRepository> repo =
            user == OfflineSync::guestUserId ? nullptr : std::make_shared<ListRepository>(nullptr);
        auto engine = std::make_shared<ScriptedSync>(user, repo, cache, interval, clock, random);
        QObject::connect(engine.get(), &OfflineSync::changed, [this] { ++notifications; });
        return engine;
    }

    std::shared_ptr<ScriptedSync> started(const QString& user, std::chrono::milliseconds interval = std::chrono::seconds(20))
    {
        auto engine = makeEngine(user, interval);
        engine->start();
        settle();
        return engine;
    }
};
