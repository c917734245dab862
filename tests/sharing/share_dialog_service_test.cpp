// The sharing dialog of a list over the member endpoints: against a scripted
// loopback server for the exact requests and refusals, and against the
// reference list service end to end.
#include "support/quick_window.h"
#include "support/await_task.h"
#include "support/reference_service.h"
#include "support/scripted_http_server.h"

#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_repository.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/lists/share_sheet.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Shows a ShareDialog in the same QML view, but with a real ListRepository and HTTP client behind
// it. The repository decides which server answers: a scripted one or the reference service.
class ShareDialogTest : public ::testing::Test {
protected:
    QuickWindow ui;
    ShareDialog* dialog = nullptr;

    // Returns without waiting for the first load, since its answer arrives over the network. Tests
    // wait for loaded() or hasError() before they look at the members.
    void open(const ShoppingList& list, std::shared_ptr<ListRepository> repository)
    {
        ASSERT_TRUE(ui.load("ListShareDialogView { objectName: \"view\" }"));
        dialog = new ShareDialog(list, std::move(repository), ui.window.get());
        QObject* view = ui.find<QObject>(QStringLiteral("view"));
        // The cast makes the variant carry the base class pointer, the type through which the view
        // is bound to the dialog.
        view->setProperty("model", QVariant::fromValue(static_cast<ListShareDialog*>(dialog)));
        QMetaObject::invokeMethod(view, "open");
        ui.settle();
    }
};

// Builds a member list of the owner, id 1, followed by the given number of others with ids from 20
// up. membersJson(2) yields the ids 1, 20 and 21.
QByteArray membersJson(int others)
{
    QByteArray json = R"([{"userId":"1","email":"olive@example.com","role":"owner","displayName":"Olive"})";
    // Each entry can start with a comma because the owner always precedes it. A single arg() call
    // fills both %1 markers.
    for (int n = 0; n < others; ++n)
        json += QStringLiteral(R"(,{"userId":"%1","email":"m%1@example.com","role":"member","displayName":null})")
                    .arg(20 + n)
                    .toUtf8();
    return json + "]";
}

TEST_F(ShareDialogTest, SharesThroughTheMemberEndpointsAndReloadsUpToTheLimit)
{
    ScriptedHttpServer server;
    // Replies are queued in the order the dialog asks: first load, share, reload. Nine others
    // leave room for one more, and the reload brings ten, which reaches the limit.
    server.enqueue(ScriptedResponse::json(200, membersJson(9)));
    server.enqueue(ScriptedResponse::json(
        201, R"({"userId":"40","email":"new@example.com","role":"member","displayName":null})"));
    server.enqueue(ScriptedResponse::json(200, membersJson(10)));
    auto repository = std::make_shared<ListRepository>(std::make_shared<ApiClient>(server.url("/api"), nullptr));
    // The list id "5" ends up in the request paths, and the role "owner" is what brings up the
    // controls for sharing and removing.
    open({"5", "Weekly shop", "owner", 3}, repository);

    ASSERT_TRUE(ui.waitFor([&] { return dialog->loaded(); }));
    // Nine others have the ids 20 to 28, so this is the last of them.
    EXPECT_TRUE(ui.shows("remove-member-28"));
    ui.type("share-email", "new@example.com", true);
    // Both conditions are needed: the third request can be recorded before its reply has been
    // handled.
    ASSERT_TRUE(ui.waitFor([&] { return server.requests().size() == 3 && !dialog->busy(); }));

    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/api/v1/lists/5/members");
    EXPECT_EQ(server.requests()[1].method, "POST");
    EXPECT_EQ(server.requests()[1].target, "/api/v1/lists/5/members");
    // Parsed rather than compared as bytes, so spacing in the JSON does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[1].body).object().value("email").toString(),
              "new@example.com");
    EXPECT_EQ(server.requests()[2].method, "GET");

    EXPECT_TRUE(ui.shows("share-limit-notice"));
    EXPECT_FALSE(ui.enabled("share-email"));
    EXPECT_FALSE(ui.enabled("share-submit"));
}

TEST_F(ShareDialogTest, TheServicesRefusalIsShownInItsWords)
{
    ScriptedHttpServer server;
    // With just one other member the dialog's own limit is far off, so the refusal can only come
    // from the server's 409 reply.
    server.enqueue(ScriptedResponse::json(200, membersJson(1)));
    server.enqueue(ScriptedResponse::json(
        409, R"({"error":{"code":"member_limit","message":"This list is shared with too many people."}})"));
    auto repository = std::make_shared<ListRepository>(std::make_shared<ApiClient>(server.url("/api"), nullptr));
    open({"5", "Weekly shop", "owner", 3}, repository);
    ASSERT_TRUE(ui.waitFor([&] { return dialog->loaded(); }));

    ui.type("share-email", "x@example.com", true);
    ASSERT_TRUE(ui.waitFor([&] { return dialog->hasError() && !dialog->busy(); }));
    EXPECT_EQ(ui.text("share-error"), "This list is shared with too many people.");
    EXPECT_EQ(ui.text("share-email"), "x@example.com");
    // The first load and the refused share; a reload would have made it three.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ShareDialogTest, ANetworkFailureOfTheFirstLoadIsShownOverTheSpinner)
{
    ScriptedHttpServer server;
    // The connection is dropped without a reply, so the dialog gets a transport failure and not an
    // API error.
    server.enqueue(ScriptedResponse::drop());
    auto repository = std::make_shared<ListRepository>(std::make_shared<ApiClient>(server.url("/api"), nullptr));
    open({"5", "Weekly shop", "member", 3}, repository);
    ASSERT_TRUE(ui.waitFor([&] { return dialog->hasError(); }));
    EXPECT_TRUE(ui.shows("share-members-loading"));
    EXPECT_FALSE(ui.shows("share-email"));
}

TEST_F(ShareDialogTest, OwnerSharesAndRemovesAccessOnTheReferenceService)
{
    if (!ReferenceService::available())
        GTEST_SKIP() << "this build has no reference list service";
    ReferenceService service;
    // Checked before baseUrl is used, because the client below needs the address of a running
    // service.
    ASSERT_TRUE(service.started());
    auto credentials = std::make_shared<MemoryCredentialStore>();
    // The client and the auth repository share this token store, so the token received at
    // registration goes along with the later list requests.
    auto tokens = std::make_shared<SecureTokenStore>(credentials);
    auto api = std::make_shared<ApiClient>(service.baseUrl, tokens);
    AuthController auth(std::make_shared<AuthRepository>(
        api, tokens, std::make_shared<UserCache>(std::make_shared<MemoryPreferencesStore>())));
    // Must finish before the list is created, since the list belongs to the registered user.
    awaitTask(auth.registerUser("olive@example.com", "correct horse"));
    auto repository = std::make_shared<ListRepository>(api);
    const ShoppingList list = awaitTask(repository->createList("Weekly shop"));

    open(list, repository);
    ASSERT_TRUE(ui.waitFor([&] { return dialog->loaded(); }));
    ASSERT_EQ(dialog->members()->size(), 1u);
    const QString ownerId = dialog->members()->front().userId;
    EXPECT_FALSE(ui.shows("remove-member-" + ownerId));

    ui.type("share-email", "bea@example.com");
    ui.click("share-submit");
    // The new member shows up only through the reload, so the wait covers the count as well as the
    // end of the change.
    ASSERT_TRUE(ui.waitFor([&] { return !dialog->busy() && dialog->members()->size() == 2; }));
    EXPECT_FALSE(dialog->hasError()) << dialog->error().toStdString();
    // A copy, because removing the member replaces the dialog's list while bea.userId is still
    // needed below.
    const MemberRecord bea = dialog->members()->back();
    EXPECT_EQ(bea.email, "bea@example.com");
    EXPECT_EQ(ui.text("member-title-" + bea.userId), "bea@example.com");
    EXPECT_EQ(ui.text("member-subtitle-" + bea.userId), QStringLiteral("Can edit · bea@example.com"));
    EXPECT_EQ(ui.text("share-email"), "");

    ui.click("remove-member-" + bea.userId);
    ASSERT_TRUE(ui.waitFor([&] { return !dialog->busy() && dialog->members()->size() == 1; }));
    EXPECT_FALSE(ui.shows("member-" + bea.userId));
    // Asks the service itself, so the removal is confirmed independently of what the dialog holds.
    EXPECT_EQ(awaitTask(repository->fetchMembers(list.id)).size(), 1u);
}

} // namespace
