/*
 * Runs the whole app in a test window against a scripted server, a fake clock and a sync engine
 * whose exchange with the server is replaced. A test fills the shared remote state, then starts
 * the app as a guest or signed in, and the engine copies that state on its first successful pull.
 * The fixture and the engine hold the same state object, so flags set later still take effect. The
 * start helpers return once the screen and engine are ready, and the row helpers then drive the
 * mouse and the fake clock.
 */
#pragma once

#include "support/app_window.h"
#include "support/fake_clock.h"
#include "support/scripted_http_server.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_exception.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/lists/lists_providers.h"
#include "vantrel_pantrix/features/offline/cache_snapshot.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>

/// What the list service holds for the signed-in user in these tests, and how
/// its sync answers: the engine below takes it on its first pull.
struct RemoteState {
    CacheSnapshot data;
    // Set this before startSignedIn, which reads it to decide whether to wait for loaded data or
    // for an error.
    bool failPull = false;
    bool offline = false;
    // Counts attempts, failed ones included.
    int pulls = 0;
};

/// The real sync engine with the exchange of operations replaced: the pull
/// takes the remote state once (or fails), the push sends nothing and, when
/// offline, reports so.
class TestSync : public OfflineSync {
public:
    TestSync(QString userId, std::shared_ptr<ListRepository> repository, std::shared_ptr<CacheStore> cache,
             Clock& clock, RandomSource& random, std::shared_ptr<RemoteState> remote)
        : OfflineSync(std::move(userId), std::move(repository), std::move(cache), std::chrono::milliseconds(0),
                      clock, random),
          remote(std::move(remote))
    {
    }

protected:
    // True means nothing is left to send. Queued operations stay in the outbox, so after a local
    // change this returns false.
    QCoro::Task<bool> pushOutbox() override
    {
        // Being offline shows only when something is waiting to be sent; an empty outbox leaves
        // the flag as it was.
        if (remote->offline && !m_outbox.isEmpty())
            m_offline = true;
        co_return m_outbox.isEmpty();
    }
    QCoro::Task<bool> pullChanges() override
    {
        ++remote->pulls;
        // Thrown inside a coroutine, so it reaches the caller when the task is awaited, not at the
        // call itself.
        if (remote->failPull)
            throw ApiException(0, QStringLiteral("network"),
                               QStringLiteral("Could not reach the server. Check your connection."));
        // Once the engine is loaded, later edits to remote->data are not taken over; false tells
        // the caller nothing was applied.
        if (isLoaded())
            co_return false;
        applyState(remote->data);
        co_return true;
    }

private:
    std::shared_ptr<RemoteState> remote;
};

/// The real root view offscreen over a container with memory stores, a fake
/// clock, the scripted list service on loopback and the test engine.
class AppFixture : public ::testing::Test, public AppWindow {
protected:
    // Members are destroyed before the base classes, so without the stop in TearDown the window
    // would outlive the server and clock.
    ScriptedHttpServer server;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RemoteState> remote = std::make_shared<RemoteState>();

    void start()
    {
        auto platform = OfflinePlatform{clock, std::make_shared<SystemRandomSource>(), nullptr};
        // The factory below captures this copy, so it shares the state without holding a pointer
        // to the fixture.
        auto state = remote;
        std::vector<Override> overrides;
        overrides.push_back(apiBaseUrlProvider.overrideWithValue(server.url("/api")));
        overrides.push_back(offlinePlatformProvider.overrideWithValue(platform));
        overrides.push_back(offlineSyncProvider.overrideWith([state](Ref& ref) -> std::shared_ptr<OfflineSync> {
            // Watching the user id gives a new engine when the user changes; startAsGuest relies
            // on this, as there is no engine until someone is signed in or a guest.
            const auto key = ref.watch(currentUserIdProvider);
            if (!key)
                return nullptr;
            const OfflinePlatform p = ref.watch(offlinePlatformProvider);
            const bool guest = *key == OfflineSync::guestUserId;
            // A guest engine gets no repository, and the repository provider is then not even
            // read.
            auto repository = guest ? nullptr : ref.watch(listRepositoryProvider);
            std::shared_ptr<OfflineSync> engine(
                new TestSync(*key, repository, ref.watch(cacheStoreProvider), *p.clock, *p.random, state));
            engine->start();
            // The callback holds its own reference, so the engine is still alive when it is
            // disposed.
            ref.onDispose([engine] { engine->dispose(); });
            return engine;
        }));
        ASSERT_TRUE(AppWindow::start(std::move(overrides)));
        // An ASSERT in a helper leaves only the helper; the calling test runs on, with the failure
        // recorded.
        ASSERT_TRUE(ui.waitFor([&] { return app->container().read(authProvider).status() != AuthStatus::unknown; }));
    }

    // The window goes before the clock and the server it uses.
    void TearDown() override { stop(); }

    // Null while there is no user, so the waits below test the pointer before using it.
    std::shared_ptr<OfflineSync> engine() { return app->container().read(offlineSyncProvider); }
    SnackBarHost& snackBars() { return *app->container().read(snackBarHostProvider); }

    void startAsGuest()
    {
        start();
        auth()->continueAsGuest();
        app->go("/");
        ASSERT_TRUE(ui.waitFor([&] { return engine() && engine()->isLoaded() && ui.shows("list-tile-local"); }));
    }

    /// Signs in as user "7" through the scripted service; the remote lists load on the first pull.
    void startSignedIn(std::vector<ShoppingList> lists, ListMap<ListItem> items = {})
    {
        // Filled before start(), because the first pull may come as soon as the user is signed in.
        remote->data.lists = std::move(lists);
        remote->data.items = std::move(items);
        // The two answer functions are looked up at each request, so a test may replace them
        // before or after the start.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.target == "/api/v1/auth/login")
                return ScriptedResponse::json(
                    200, R"({"token":"t0k","user":{"id":"7","email":"ann@example.com","displayName":"Ann"}})");
            if (r.method == "POST" && r.target == "/api/v1/lists")
                return createAnswer(r);
            return otherAnswer(r);
        });
        start();
        awaitLogin();
        // A failed pull never loads the engine, so waiting for isLoaded would time out; the
        // recorded error is the sign to wait for.
        if (!remote->failPull)
            ASSERT_TRUE(ui.waitFor([&] { return location() == "/" && engine() && engine()->isLoaded(); }));
        else
            ASSERT_TRUE(ui.waitFor([&] { return location() == "/" && engine() && engine()->lastError(); }));
    }

    // Echoes the posted name with the fixed id 900, as the server would for a newly created list.
    std::function<ScriptedResponse(const RecordedRequest&)> createAnswer = [](const RecordedRequest& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        return ScriptedResponse::json(
            201, QStringLiteral(R"({"id":"900","name":"%1","role":"owner","version":1})")
                     .arg(body.value("name").toString())
                     .toUtf8());
    };

    std::function<ScriptedResponse(const RecordedRequest&)> otherAnswer = [](const RecordedRequest&) {
        return ScriptedResponse::json(404, R"({"error":{"code":"not_found","message":"Not found."}})");
    };

    void awaitLogin()
    {
        bool done = false;
        // The lambda takes its values as parameters because these are copied into the coroutine's
        // frame. Captures would live in the temporary lambda, which is gone when the login
        // resumes.
        [](std::shared_ptr<AuthController> a, bool* d) -> QCoro::Task<> {
            co_await a->login(QStringLiteral("ann@example.com"), QStringLiteral("secret"));
            *d = true;
        }(auth(), &done);
        ASSERT_TRUE(ui.waitFor([&] { return done; }));
    }

    /// Right-clicks the row of the list and gives the visible menu entries with whether each is enabled.
    QList<QPair<QString, bool>> rowMenu(const QString& listId)
    {
        // The menu is left open, so a test can click an entry straight after this call.
        ui.click("list-tile-" + listId, Qt::RightButton);
        QList<QPair<QString, bool>> entries;
        for (const char* kind : {"share", "rename", "delete"}) {
            const QString key = QStringLiteral("list-menu-") + QLatin1String(kind) + u'-' + listId;
            // Hidden entries are left out, while disabled ones are listed with false. For list "1"
            // the share key is "list-menu-share-1".
            if (QQuickItem* item = ui.visibleItem(key))
                entries.append({key, item->isEnabled()});
        }
        return entries;
    }

    void closeMenus() { ui.key(Qt::Key_Escape); }

    /// A single click on a row, then the double-click window passes.
    void clickRow(const QString& listId)
    {
        ui.click("list-tile-" + listId);
        clock->advance(std::chrono::milliseconds(300));
        ui.settle();
    }

    void doubleClickRow(const QString& listId)
    {
        ui.click("list-tile-" + listId);
        // 120 ms is well inside the 300 ms that clickRow lets pass, so the two clicks count as one
        // double click.
        clock->advance(std::chrono::milliseconds(120));
        ui.click("list-tile-" + listId);
    }
};

inline ShoppingList listOf(const char* id, const char* name, const char* role = "owner")
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(role), 1};
}

inline ListItem itemOf(const char* list, int n, bool checked)
{
    ListItem item;
    // Ids follow from n alone: 1 gives "1001" in any list. Use a different n for each item of a
    // test, across lists too.
    item.id = QString::number(1000 + n);
    item.listId = QString::fromLatin1(list);
    item.name = QStringLiteral("Item %1").arg(n);
    item.checked = checked;
    item.version = 1;
    return item;
}
