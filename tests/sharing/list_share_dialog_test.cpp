/*
 * Drives the sharing dialog through its QML view while three coroutines play the service behind
 * it. The fixture passes those coroutines to the dialog as callbacks, and they work on one shared
 * Membership. A call is logged, waits at the gate, may throw the prepared exception, and only then
 * reads or changes the members. Tests set members, hold or failNext before opening to shape the
 * first load, or after opening to shape a later change. They then compare the call log with what
 * the view shows.
 */
#include "support/quick_window.h"

#include "vantrel_auth/share_dialog.h"
#include "vantrel_core/api_exception.h"

#include <QCoroFuture>
#include <QPromise>

#include <deque>

namespace {

// An in-process stand-in for the member endpoints: it keeps members, can hold
// every call until the test releases it, and fails calls on request.
struct Membership {
    std::vector<MemberRecord> members;
    bool hold = false;
    // Keeps the promises of waiting calls alive; destroying an unfinished QPromise would cancel
    // its future.
    std::deque<std::shared_ptr<QPromise<void>>> held;
    std::optional<ApiException> failNext;
    // Entries are added before the gate, so a held or failing call is logged too.
    QStringList calls;

    // Returns a future that is already finished unless hold is set; otherwise it finishes when
    // release() reaches its promise.
    QFuture<void> gate()
    {
        auto p = std::make_shared<QPromise<void>>();
        p->start();
        if (hold)
            held.push_back(p);
        else
            p->finish();
        return p->future();
    }
    // Finishes the waiting calls in the order they arrived. It leaves hold as it is, so later
    // calls still wait while hold is true.
    void release()
    {
        while (!held.empty()) {
            held.front()->finish();
            held.pop_front();
        }
    }
    void maybeFail()
    {
        if (failNext) {
            // Copied out and cleared before the throw, so one prepared failure hits exactly one
            // call.
            ApiException e = *failNext;
            failNext.reset();
            throw e;
        }
    }
};

// The parameters of these coroutines are taken by value because the coroutine frame must own them
// while the call waits at the gate.
QCoro::Task<std::vector<MemberRecord>> loadMembers(std::shared_ptr<Membership> m)
{
    m->calls << QStringLiteral("load");
    co_await m->gate();
    m->maybeFail();
    // A copy: co_return of a non-const lvalue moves from it.
    co_return std::vector<MemberRecord>(m->members);
}

QCoro::Task<> addMember(std::shared_ptr<Membership> m, QString email)
{
    m->calls << QStringLiteral("share ") + email;
    co_await m->gate();
    // Throwing before the insertion leaves the members unchanged after a failed call.
    m->maybeFail();
    // The id comes from the count before the insertion: with 10 members present the new one gets
    // 110.
    const QString id = QString::number(100 + m->members.size());
    m->members.push_back({id, email, QStringLiteral("member"), std::nullopt});
}

QCoro::Task<> removeMember(std::shared_ptr<Membership> m, QString userId)
{
    m->calls << QStringLiteral("revoke ") + userId;
    co_await m->gate();
    m->maybeFail();
    // An id that matches nobody removes nothing and still counts as success.
    std::erase_if(m->members, [&](const MemberRecord& r) { return r.userId == userId; });
}

MemberRecord owner() { return {"1", "owner@example.com", "owner", QStringLiteral("Olive Owner")}; }
MemberRecord member(int n)
{
    return {QString::number(10 + n), QStringLiteral("m%1@example.com").arg(n), "member", std::nullopt};
}

class ListShareDialogTest : public ::testing::Test {
protected:
    QuickWindow ui;
    std::shared_ptr<Membership> service = std::make_shared<Membership>();
    ListShareDialog* dialog = nullptr;

    // Loads the view, binds the dialog as its model and only then opens it. The first "load" call
    // is made along the way, so members, hold and failNext must be set beforehand to affect it.
    void open(bool isOwner)
    {
        ASSERT_TRUE(ui.load("ListShareDialogView { id: view; objectName: \"view\" }"));
        // The callbacks capture this shared pointer, so the Membership stays alive for a call that
        // is still pending.
        auto m = service;
        dialog = new ListShareDialog(
            QStringLiteral("Weekly shop"), isOwner, 10, [m] { return loadMembers(m); },
            [m](QString email) { return addMember(m, email); },
            [m](QString userId) { return removeMember(m, userId); }, ui.window.get());
        QObject* view = ui.find<QObject>(QStringLiteral("view"));
        view->setProperty("model", QVariant::fromValue(dialog));
        QMetaObject::invokeMethod(view, "open");
        ui.settle();
        QTest::qWait(0);
        ui.settle();
    }
};

TEST_F(ListShareDialogTest, OwnerSeesFieldButtonAndRemoveButtonsForNonOwners)
{
    service->members = {owner(), member(1), {"12", "b@example.com", "member", QStringLiteral("Bea")}};
    open(true);

    EXPECT_EQ(dialog->title(), QStringLiteral("Share \"Weekly shop\""));
    EXPECT_TRUE(ui.text("share-explanation").startsWith("People you add can view and edit this list."));
    EXPECT_TRUE(ui.shows("share-email"));
    EXPECT_TRUE(ui.enabled("share-submit"));
    EXPECT_FALSE(ui.shows("share-limit-notice"));
    EXPECT_FALSE(ui.shows("share-members-loading"));

    EXPECT_EQ(ui.text("member-title-1"), "Olive Owner");
    EXPECT_EQ(ui.text("member-subtitle-1"), QStringLiteral("Owner · owner@example.com"));
    // Without a display name the member is listed by address.
    EXPECT_EQ(ui.text("member-title-11"), "m1@example.com");
    EXPECT_EQ(ui.text("member-subtitle-11"), QStringLiteral("Can edit · m1@example.com"));
    EXPECT_EQ(ui.text("member-title-12"), "Bea");

    EXPECT_FALSE(ui.shows("remove-member-1"));
    EXPECT_TRUE(ui.shows("remove-member-11"));
    EXPECT_TRUE(ui.shows("remove-member-12"));
}

TEST_F(ListShareDialogTest, NonOwnerSeesOnlyTheMembers)
{
    service->members = {owner(), member(1)};
    open(false);

    EXPECT_EQ(ui.text("share-explanation"),
              "People on this list can view and edit it. Only the owner can change who has access.");
    EXPECT_FALSE(ui.shows("share-email"));
    EXPECT_FALSE(ui.shows("share-submit"));
    EXPECT_TRUE(ui.shows("member-11"));
    EXPECT_FALSE(ui.shows("remove-member-11"));
}

TEST_F(ListShareDialogTest, SharingUpToTheLimitDisablesTheFieldAndRemovingReenablesIt)
{
    service->members = {owner()};
    // The owner plus nine others makes ten records, yet the field stays enabled: the limit of 10
    // counts the others, not the owner.
    for (int n = 1; n <= 9; ++n)
        service->members.push_back(member(n));
    open(true);
    EXPECT_TRUE(ui.enabled("share-email"));

    ui.type("share-email", "  tenth@example.com ");
    ui.click("share-submit");
    ui.settle();

    // The spaces around the typed address are gone in the logged call. mid(1, 2) skips the load
    // made on opening.
    EXPECT_EQ(service->calls.mid(1, 2), (QStringList{"share tenth@example.com", "load"}));
    // Ten records were present before the insertion, so the id is 100 + 10.
    EXPECT_TRUE(ui.shows("member-110"));
    EXPECT_TRUE(ui.shows("share-limit-notice"));
    EXPECT_EQ(ui.text("share-limit-notice"),
              "This list is shared with the most people it can be (10). Remove someone to add more.");
    EXPECT_FALSE(ui.enabled("share-email"));
    EXPECT_FALSE(ui.enabled("share-submit"));
    EXPECT_EQ(dialog->email(), QString());

    // Id 13 is member(3). Removing it brings the others from ten back to nine, below the limit.
    ui.click("remove-member-13");
    EXPECT_EQ(service->calls.mid(3), (QStringList{"revoke 13", "load"}));
    EXPECT_FALSE(ui.shows("member-13"));
    EXPECT_FALSE(ui.shows("share-limit-notice"));
    EXPECT_TRUE(ui.enabled("share-email"));
    EXPECT_TRUE(ui.enabled("share-submit"));
}

TEST_F(ListShareDialogTest, EveryControlIsDisabledWhileAChangeRuns)
{
    service->members = {owner(), member(1), member(2)};
    open(true);
    // Set after opening, so the first load has already passed and only the change waits.
    service->hold = true;

    ui.type("share-email", "new@example.com", true);
    EXPECT_TRUE(dialog->busy());
    EXPECT_FALSE(ui.enabled("share-email"));
    EXPECT_FALSE(ui.enabled("share-submit"));
    EXPECT_FALSE(ui.enabled("remove-member-11"));
    EXPECT_FALSE(ui.enabled("remove-member-12"));
    EXPECT_TRUE(ui.enabled("share-done"));
    // The address stays until the service accepted it.
    EXPECT_EQ(ui.text("share-email"), "new@example.com");

    // A click on a disabled remove button starts nothing.
    ui.click("remove-member-11");
    // The two calls are the first load and the share that is still held.
    EXPECT_EQ(service->calls.size(), 2);

    // Cleared before the release so that the reload following the share does not wait at the gate
    // as well.
    service->hold = false;
    service->release();
    ui.settle();
    service->release();
    ui.settle();
    EXPECT_FALSE(dialog->busy());
    EXPECT_EQ(ui.text("share-email"), "");
    EXPECT_TRUE(ui.enabled("remove-member-11"));
    // Three records were present when the share went through, giving 100 + 3.
    EXPECT_TRUE(ui.shows("member-103"));
}

TEST_F(ListShareDialogTest, ARefusedAddressStaysInTheFieldNextToTheError)
{
    service->members = {owner()};
    open(true);
    // Prepared after opening; set earlier, it would have failed the first load instead of the
    // share.
    service->failNext = ApiException(400, "invalid_email", "Enter a valid email address.");

    ui.type("share-email", "not-an-address", true);

    EXPECT_TRUE(ui.shows("share-error"));
    EXPECT_EQ(ui.text("share-error"), "Enter a valid email address.");
    EXPECT_EQ(ui.text("share-email"), "not-an-address");
    EXPECT_TRUE(ui.enabled("share-submit"));
    // No reload after a failed change.
    EXPECT_EQ(service->calls, (QStringList{"load", "share not-an-address"}));

    // The next change clears the error.
    ui.click("share-submit");
    // The prepared failure was used up by the first attempt, and Membership does not check
    // addresses, so this attempt succeeds.
    EXPECT_FALSE(ui.shows("share-error"));
}

TEST_F(ListShareDialogTest, AnAddressOfOnlySpacesDoesNothing)
{
    service->members = {owner()};
    open(true);
    // Trimmed, the address is empty, so neither submitting from the field nor the button reaches
    // the service.
    ui.type("share-email", "   ", true);
    ui.click("share-submit");
    EXPECT_EQ(service->calls, QStringList{"load"});
    EXPECT_FALSE(dialog->busy());
}

TEST_F(ListShareDialogTest, AFailedFirstLoadLeavesTheSpinnerUnderTheError)
{
    service->failNext = ApiException(0, "network", "Could not reach the server. Check your connection.");
    open(true);
    EXPECT_TRUE(ui.shows("share-error"));
    EXPECT_EQ(ui.text("share-error"), "Could not reach the server. Check your connection.");
    EXPECT_TRUE(ui.shows("share-members-loading"));
    // Without a loaded member list there is nothing to count, so the limit is not reported as
    // reached.
    EXPECT_FALSE(dialog->atListShareLimit());
}

TEST_F(ListShareDialogTest, ALateResultAfterClosingIsDropped)
{
    service->members = {owner()};
    // Holds the first load, so the dialog is closed while its result is still outstanding.
    service->hold = true;
    open(true);
    ui.click("share-done");
    EXPECT_FALSE(dialog->shown());
    service->release();
    ui.settle();
    // The load has completed by now, but the closed dialog must not have taken over its members.
    EXPECT_FALSE(dialog->members().has_value());
}

} // namespace
