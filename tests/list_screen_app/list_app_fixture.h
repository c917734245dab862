#pragma once

#include "sharing/quick_window.h"
#include "support/fake_clock.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/main.h"

#include <QQuickView>

/// The whole app offscreen (root view, router, container with memory stores
/// and a fake clock) with its real sync engine, showing the page of a list.
class ListScreenApp : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<MemoryPreferencesStore> preferences = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    QuickWindow ui;
    VantrelPantrixApp* app = nullptr;

    /// Shows the root view against the list service at `baseUrl`.
    void start(const QString& baseUrl, QSize size = {480, 720})
    {
        static const bool toolkitReady = (initialiseToolkit(), true);
        (void)toolkitReady;
        auto overrides = startupOverrides(preferences, credentials);
        overrides.push_back(tokenStoreProvider.overrideWithValue(std::make_shared<SecureTokenStore>(credentials)));
        overrides.push_back(apiBaseUrlProvider.overrideWithValue(baseUrl));
        overrides.push_back(offlinePlatformProvider.overrideWithValue(
            OfflinePlatform{clock, std::make_shared<SystemRandomSource>(), nullptr}));
        // The clock never moves: edits are written at once, as syncs run when asked for.
        overrides.push_back(cacheWriteDelayProvider.overrideWithValue(std::chrono::milliseconds(0)));
        auto* view = new QQuickView();
        ui.window.reset(view);
        app = showRootView(view, std::make_shared<ProviderContainer>(std::move(overrides)));
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        ASSERT_TRUE(ui.waitFor([&] { return app->container().read(authProvider).status() != AuthStatus::unknown; }));
    }

    /// A guest on the page of the built-in list, pushed over all lists.
    void openGuestList()
    {
        start(QStringLiteral("http://127.0.0.1:9/api"));
        auth()->continueAsGuest();
        app->go(QStringLiteral("/"));
        ASSERT_TRUE(ui.waitFor([&] { return engine() && engine()->isLoaded(); }));
        openList(OfflineSync::guestListId);
    }

    void openList(const QString& listId)
    {
        app->push(QStringLiteral("/lists/") + listId);
        ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("add-item-field")); }));
    }

    void TearDown() override
    {
        // Started work (the engine's chain of store writes and their
        // completions) finishes before the application ends: a completion
        // still queued then cannot be delivered. Each write of the chain
        // waits for the one before, so this takes a round per write.
        drain();
        if (auto* view = qobject_cast<QQuickView*>(ui.window.get()))
            view->setSource({});
        ui.window.reset();
        drain();
    }

    static void drain()
    {
        for (int i = 0; i < 300; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<AuthController> auth() { return app->container().notifier(authProvider); }
    std::shared_ptr<OfflineSync> engine() { return app->container().read(offlineSyncProvider); }
    QString location() { return app->router().location(); }
    int pages() { return int(app->router().stack().size()); }

    QQuickItem* field() { return ui.visibleItem(QStringLiteral("add-item-field")); }
    bool fieldFocused()
    {
        QQuickItem* f = field();
        return f && f->hasActiveFocus();
    }
};
