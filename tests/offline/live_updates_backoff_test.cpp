// Live updates when the service answers that something changed but the sync
// it leads to cannot pull: the next request waits for the retry delay
// instead of being answered "changed" again at once, over and over.
#include "sync_fixture.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/offline/live_updates.h"

namespace {

using namespace std::chrono_literals;

/// A service whose first sync answers version 5 and whose later ones fail;
/// every live-updates request is answered "changed" at once.
class PullFailsAfterTheFirst final : public ListRepository {
public:
    PullFailsAfterTheFirst() : ListRepository(nullptr) {}
    int pulls = 0;
    int waits = 0;

    QCoro::Task<SyncChanges> fetchChanges(std::optional<qint64>) override
    {
        if (pulls++ > 0)
            throw ApiException(503, QStringLiteral("error"), QStringLiteral("Request failed (503)"));
        SyncChanges changes;
        changes.version = 5;
        changes.full = true;
        co_return changes;
    }
    QCoro::Task<ChangesWaited> waitForChanges(qint64, const QObject*) override
    {
        ++waits;
        co_return ChangesWaited{true, 6};
    }
};

TEST_F(SyncTest, AWakeUpWhoseSyncCannotPullWaitsBeforeAskingAgain)
{
    auto service = std::make_shared<PullFailsAfterTheFirst>();
    auto engine = std::make_shared<OfflineSync>("u1", service, cache, 0ms, clock, random);
    engine->start();
    settle();
    ASSERT_EQ(engine->serverVersion(), 5);

    LiveUpdates live(engine, service, clock, nullptr);
    settle();
    EXPECT_EQ(service->waits, 1);
    EXPECT_EQ(service->pulls, 2);
    EXPECT_EQ(live.failures(), 1);
    EXPECT_EQ(clock.nextDelay(), LiveUpdates::firstRetry);

    clock.advance(LiveUpdates::firstRetry);
    settle();
    EXPECT_EQ(service->waits, 2);
    EXPECT_EQ(live.failures(), 2);
    EXPECT_EQ(clock.nextDelay(), 2 * LiveUpdates::firstRetry);
    live.stop();
    engine->dispose();
}

} // namespace
