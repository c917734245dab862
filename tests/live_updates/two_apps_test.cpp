// Two people signed in to the whole app, each in a window of their own, on
// one list shared on the reference list service: what one adds shows on the
// other's list screen while both clocks stand still (no timer fires, nobody
// pulls to refresh).
#include "support/app_window.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/reference_service.h"

#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/platform/app_lifecycle.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <gtest/gtest.h>

namespace {

/// One person's app: the real root view over the service, on a fake clock
/// that the test never moves, in the foreground.
struct PersonsApp : AppWindow {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualAppLifecycle> lifecycle = std::make_shared<ManualAppLifecycle>();

    bool startSignedIn(const ReferenceService& service, const ServiceAccount& account)
    {
        std::vector<Override> overrides;
        overrides.push_back(apiBaseUrlProvider.overrideWithValue(service.baseUrl));
        overrides.push_back(offlinePlatformProvider.overrideWithValue(
            OfflinePlatform{clock, std::make_shared<SystemRandomSource>(), lifecycle}));
        // The clock never moves: edits are written at once, as syncs run when asked for.
        overrides.push_back(cacheWriteDelayProvider.overrideWithValue(std::chrono::milliseconds(0)));
        if (!start(std::move(overrides)))
            return false;
        if (!ui.waitFor([&] { return container().read(authProvider).status() != AuthStatus::unknown; }))
            return false;
        awaitTask(auth()->login(account.email, QStringLiteral("correct horse")));
        return ui.waitFor([&] { return location() == "/" && engine() && engine()->isLoaded(); });
    }
    std::shared_ptr<OfflineSync> engine() { return container().read(offlineSyncProvider); }
    bool hasList(const QString& name)
    {
        const auto lists = engine()->lists();
        return std::any_of(lists.begin(), lists.end(), [&](const ShoppingList& l) { return l.name == name; });
    }
    std::optional<ListItem> item(const QString& listId, const QString& name)
    {
        for (const ListItem& item : engine()->itemsFor(listId))
            if (item.name == name)
                return item;
        return std::nullopt;
    }
    bool openList(const QString& listId)
    {
        app->push(QStringLiteral("/lists/") + listId);
        return ui.waitFor([&] { return ui.shows(QStringLiteral("add-item-field")); });
    }
};

class TwoApps : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ReferenceService::available())
            GTEST_SKIP() << "this build has no reference list service";
        service = std::make_unique<ReferenceService>();
        ASSERT_TRUE(service->started());
        annAccount = service->registerUser(QStringLiteral("ann@example.com"));
        beaAccount = service->registerUser(QStringLiteral("bea@example.com"));
    }
    // The windows go before the service they use.
    void TearDown() override
    {
        bea.stop();
        ann.stop();
    }

    std::unique_ptr<ReferenceService> service;
    ServiceAccount annAccount;
    ServiceAccount beaAccount;
    PersonsApp ann;
    PersonsApp bea;
};

TEST_F(TwoApps, AnItemAddedInOneAppAppearsOnTheOthersListScreen)
{
    ASSERT_TRUE(ann.startSignedIn(*service, annAccount));
    ASSERT_TRUE(bea.startSignedIn(*service, beaAccount));
    const UtcTime annsTime = ann.clock->now();
    const UtcTime beasTime = bea.clock->now();

    const ShoppingList week = awaitTask(ann.engine()->createList(QStringLiteral("Week")));
    awaitTask(ListRepository(service->client(annAccount.token)).shareList(week.id, beaAccount.email));
    // Being given the list is a change of Bea's too.
    ASSERT_TRUE(bea.ui.waitFor([&] { return bea.hasList(QStringLiteral("Week")); }));
    ASSERT_TRUE(ann.openList(week.id));
    ASSERT_TRUE(bea.openList(week.id));

    ann.ui.window->requestActivate();
    ann.ui.type(QStringLiteral("add-item-field"), QStringLiteral("Milk"), true);
    ASSERT_TRUE(ann.ui.waitFor([&] { return ann.item(week.id, QStringLiteral("Milk")).has_value(); }));

    std::optional<ListItem> milk;
    ASSERT_TRUE(bea.ui.waitFor([&] {
        milk = bea.item(week.id, QStringLiteral("Milk"));
        return milk && milk->storeId && bea.ui.text(QStringLiteral("item-title-") + milk->id) == "Milk";
    }));
    bea.ui.settle();

    // And back: Bea checks it off, Ann's copy follows.
    bea.ui.window->requestActivate();
    bea.ui.click(QStringLiteral("check-") + milk->id);
    ASSERT_TRUE(bea.ui.waitFor([&] { return bea.engine()->pendingCount() == 0; }));
    ASSERT_TRUE(ann.ui.waitFor([&] {
        const auto annsMilk = ann.item(week.id, QStringLiteral("Milk"));
        return annsMilk && annsMilk->checked && annsMilk->id == milk->id;
    }));

    EXPECT_EQ(ann.clock->now(), annsTime);
    EXPECT_EQ(bea.clock->now(), beasTime);
}

} // namespace
