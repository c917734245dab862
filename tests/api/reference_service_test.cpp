// The client, the list repository and the sign-in state against the real
// reference list service, started on a free loopback port.
#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_repository.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include "support/await_task.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef PANTRIX_SERVER_BIN

namespace {

// Starts one service process with its own empty database for each test. The stores live as long as
// the fixture, while client, controller and repository are rebuilt by connect().
class ReferenceServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With both output channels merged, the line announcing the address is found whether the
        // service prints it to standard output or standard error.
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real port
        // is known only from the service's output.
        m_server.start(QStringLiteral(PANTRIX_SERVER_BIN),
                       {"--listen", "127.0.0.1:0", "--db", m_dir.filePath("lists.db"), "--fast-password-hashing"});
        ASSERT_TRUE(m_server.waitForStarted());
        const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        // Reads whole lines until one announces the address, skipping others. A partly received
        // line makes the loop wait again, so the ten seconds limit each wait and not the whole
        // start.
        while (baseUrl.isEmpty()) {
            if (!m_server.canReadLine()) {
                ASSERT_TRUE(m_server.waitForReadyRead(10000)) << "the service did not start";
            }
            const auto match = listening.match(QString::fromUtf8(m_server.readLine()));
            if (match.hasMatch())
                baseUrl = match.captured(1);
        }
        connect();
    }
    void TearDown() override
    {
        // Waiting after the kill ensures the process has gone before the fixture's members are
        // destroyed.
        m_server.kill();
        m_server.waitForFinished();
    }

    // A fresh app run over the same credential and preferences stores.
    void connect()
    {
        // The callback looks up controller when it runs, not when it is created, so the client can
        // be built first. No request may be sent before the next line has set the controller.
        api = std::make_shared<ApiClient>(baseUrl, tokens, [this] { controller->sessionExpired(); });
        controller = std::make_unique<AuthController>(std::make_shared<AuthRepository>(api, tokens, userCache));
        lists = std::make_unique<ListRepository>(api);
    }

    // Declared before the process, and so destroyed after it: the database directory outlives the
    // service that writes to it.
    QTemporaryDir m_dir;
    QProcess m_server;
    QString baseUrl;
    // Each store is built from the one declared before it, so credentials must precede tokens and
    // prefs must precede userCache.
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<SecureTokenStore> tokens = std::make_shared<SecureTokenStore>(credentials);
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<UserCache> userCache = std::make_shared<UserCache>(prefs);
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<AuthController> controller;
    std::unique_ptr<ListRepository> lists;
};

} // namespace

TEST_F(ReferenceServiceTest, SignsInSyncsAndSignsOut)
{
    controller->continueAsGuest();
    awaitTask(controller->registerUser("ann@example.com", "correct horse"));
    ASSERT_EQ(controller->state().status(), AuthStatus::signedIn);
    EXPECT_EQ(controller->state().user()->email, "ann@example.com");
    EXPECT_TRUE(credentials->contains("pantrix.auth_token"));

    // A new run restores the session from the stores.
    connect();
    // The new controller has seen no sign-in, so being signed in afterwards can only come from the
    // stored token and user.
    awaitTask(controller->restoreSession());
    ASSERT_EQ(controller->state().status(), AuthStatus::signedIn);

    // Taken before anything is created, its version is the baseline for the later incremental
    // fetch.
    const SyncChanges first = awaitTask(lists->fetchChanges());
    const ShoppingList list = awaitTask(lists->createList("Weekly"));
    const ListItem milk = awaitTask(lists->addItem(list.id, "Milk", "0123456789abcdef0123456789abcdef"));
    const Store market = awaitTask(lists->addStore(list.id, "Market", "1123456789abcdef0123456789abcdef"));
    const Section dairy = awaitTask(lists->addSection(list.id, "2123456789abcdef0123456789abcdef", "Dairy", market.id));
    // Uses the version returned by addItem, as the service refuses outdated ones. The notes are
    // sent with outer spaces and come back as "2 l".
    const ListItem filed = awaitTask(lists->updateItem(list.id, milk.id, true, std::nullopt, QStringLiteral(" 2 l "),
                                                       ItemPlacement{market.id, dairy.id}, milk.version));
    EXPECT_TRUE(filed.checked);
    EXPECT_EQ(filed.notes, QStringLiteral("2 l"));
    EXPECT_EQ(filed.sectionId, dairy.id);
    EXPECT_EQ(awaitTask(lists->fetchItems(list.id)), std::vector<ListItem>{filed});

    const SyncChanges since = awaitTask(lists->fetchChanges(first.version));
    EXPECT_GT(since.version, first.version);
    EXPECT_EQ(since.lists.size(), 1u);
    // The item was added and then updated since the baseline, yet it appears once, in its final
    // state.
    EXPECT_EQ(since.items, std::vector<ListItem>{filed});

    // A stale version is refused.
    try {
        awaitTask(lists->renameList(list.id, "Monthly", list.version - 1));
        ADD_FAILURE() << "a stale rename was accepted";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 409);
    }
    // The update gave the item a newer record, so the deletion takes its version from filed and
    // not from milk.
    awaitTask(lists->deleteItem(list.id, milk.id, filed.version));
    const SyncChanges removal = awaitTask(lists->fetchChanges(since.version));
    ASSERT_EQ(removal.removed.size(), 1u);
    EXPECT_EQ(removal.removed[0].id, milk.id);

    // Signing out ends the token at the service too.
    const QString oldToken = *credentials->value("pantrix.auth_token");
    // Logout clears the stored token, which is why it was copied first.
    awaitTask(controller->logout());
    EXPECT_EQ(controller->state().status(), AuthStatus::signedOut);
    EXPECT_FALSE(credentials->contains("pantrix.auth_token"));
    // Puts the token back behind the controller's back. The refusal must then come from the
    // service, and it reaches the controller through the client's callback, which marks the
    // session as ended.
    credentials->setValue("pantrix.auth_token", oldToken);
    EXPECT_THROW(awaitTask(lists->fetchLists()), ApiException);
    EXPECT_TRUE(controller->state().sessionEnded());
}

#endif
