/*
 * Drives the login form from typed text to the request sent, and from the service's answer to the
 * screen that follows. Input errors stop at the form, service errors appear in its error line, and
 * success or the guest choice leads to the lists at "/". Tests queue the answer before they
 * submit, then wait on what the window shows, since the call finishes only while events are
 * processed.
 */
#include "auth_screens_fixture.h"
#include "vantrel_auth/login_screen.h"
#include "vantrel_pantrix/app.h"

#include <algorithm>

TEST(LoginValidation, ChecksTheTrimmedEmailAndTheRawPassword)
{
    // Three spaces trim to an empty email, while a single space is enough for a password because
    // passwords are not trimmed.
    EXPECT_EQ(validateLogin("   ", "").email, "Enter your email");
    EXPECT_EQ(validateLogin("   ", "").password, "Enter your password");
    EXPECT_TRUE(validateLogin(" a ", " ").valid());
}

TEST_F(AuthScreens, LoginShowsFieldErrorsAndSendsNothing)
{
    EXPECT_EQ(ui.text("app-title-subtitle"), " · Sign in");
    ui.type("login-email", "   ");
    ui.click("login-submit");
    EXPECT_EQ(ui.text("login-email-error"), "Enter your email");
    EXPECT_EQ(ui.text("login-password-error"), "Enter your password");
    EXPECT_FALSE(ui.shows("login-error"));
    // Gives a request sent by mistake time to reach the server before the list is checked.
    ui.settle();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(location(), "/login");
}

TEST_F(AuthScreens, EnterInThePasswordFieldSignsInAndGoesToTheLists)
{
    server.enqueue(signedIn());
    // Spaces around both values show the difference: the email arrives trimmed, the password with
    // its leading space.
    ui.type("login-email", "  ann@example.com ");
    ui.type("login-password", " secret pw");
    QTest::keyClick(ui.window.get(), Qt::Key_Return);
    // Busy while the call runs: the button is disabled and spins.
    EXPECT_FALSE(ui.item("login-submit")->isEnabled());
    EXPECT_TRUE(ui.shows("login-submit-progress"));
    ui.click("login-submit"); // cannot be pressed again
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/"; }));
    // One sign-in; the lists' first sync may follow it.
    const auto requests = server.requests();
    // Counts only login calls, as the total depends on whether the sync has begun; it also proves
    // that the second click sent nothing.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const RecordedRequest& r) { return r.target == "/api/v1/auth/login"; }),
              1);
    EXPECT_EQ(requests[0].target, "/api/v1/auth/login");
    EXPECT_EQ(body(0).value("email").toString(), "ann@example.com");
    EXPECT_EQ(body(0).value("password").toString(), " secret pw");
    EXPECT_EQ(auth()->state().status(), AuthStatus::signedIn);
}

TEST_F(AuthScreens, ServiceErrorsShowTheirMessageInTheErrorLine)
{
    server.enqueue(refused(401, "invalid_credentials", "Wrong email or password."));
    ui.type("login-email", "ann@example.com");
    ui.type("login-password", "nope");
    ui.click("login-submit");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("login-error"); }));
    EXPECT_EQ(ui.text("login-error"), "Wrong email or password.");
    // After a refusal the form must be usable again, or the user could not correct the password.
    EXPECT_TRUE(ui.item("login-submit")->isEnabled());
    EXPECT_EQ(location(), "/login");

    // A call in flight clears the old message; with no service at all the
    // client's own sentence shows.
    server.enqueue(ScriptedResponse::hang());
    ui.click("login-submit");
    // Once the second request has reached the server the call is surely running, so a missing
    // error line means it was cleared and not merely that the click had no effect yet.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_FALSE(ui.shows("login-error"));
    // Closing the server breaks the open call, which turns it into a connection failure with no
    // service message to show.
    server.close();
    ASSERT_TRUE(ui.waitFor(
        [&] { return ui.text("login-error") == "Could not reach the server. Check your connection."; }));
    EXPECT_FALSE(ui.item("login-submit")->property("busy").toBool());
}

TEST_F(AuthScreens, TooManyAttemptsSayHowLongToWait)
{
    struct Case {
        QByteArray retryAfter; ///< none when empty
        QString shown;
    };
    // The wait is worded by size: 30 stays in seconds, 1 takes the singular, 300 becomes 300 / 60
    // = 5 minutes, and without the header no time is named. The service's own message is not shown
    // in any of these.
    const Case cases[] = {
        {"30", "Too many attempts. Try again in 30 seconds."},
        {"1", "Too many attempts. Try again in 1 second."},
        {"300", "Too many attempts. Try again in 5 minutes."},
        {"", "Too many attempts. Try again later."},
    };
    ui.type("login-email", "ann@example.com");
    ui.type("login-password", "nope");
    for (const Case& c : cases) {
        auto answer = refused(429, "too_many_attempts", "Too many sign-in attempts.");
        if (!c.retryAfter.isEmpty())
            answer.headers.append(qMakePair(QByteArray("Retry-After"), c.retryAfter));
        server.enqueue(answer);
        ui.click("login-submit");
        // Each case expects a different sentence, so the message left by the case before cannot
        // satisfy this wait.
        ASSERT_TRUE(ui.waitFor([&] { return ui.text("login-error") == c.shown; })) << c.shown.toStdString();
        // The button is disabled during a call; without this wait the next click could be lost and
        // its queued answer never used.
        ASSERT_TRUE(ui.waitFor([&] { return ui.item("login-submit")->isEnabled(); }));
    }
    EXPECT_EQ(location(), "/login");
}

TEST_F(AuthScreens, GuestWarningFromTheLoginScreen)
{
    ui.type("login-email", "kept@example.com");
    ui.click("login-skip");
    EXPECT_FALSE(ui.shows("login-email"));
    EXPECT_TRUE(ui.shows("guest-warning"));
    EXPECT_NE(ui.buttonWithText("Continue"), nullptr);

    // On the warning opened from login, this button closes the warning, and the typed email is
    // still in the form.
    ui.click("guest-login"); // back to the filled-in form
    EXPECT_TRUE(ui.shows("login-email"));
    EXPECT_EQ(ui.text("login-email"), "kept@example.com");

    ui.click("login-skip");
    ui.click("guest-create-account");
    EXPECT_EQ(location(), "/register");

    // The step before ended on the register screen, so the login screen has to be opened again to
    // reach its skip button.
    app->go("/login");
    ui.click("login-skip");
    ui.click("guest-continue");
    // Continuing as a guest changes the auth state as well as the location; no answer was queued
    // for it.
    EXPECT_EQ(auth()->state().status(), AuthStatus::guest);
    EXPECT_EQ(location(), "/");
}

TEST_F(AuthScreens, CreateAnAccountGoesToRegister)
{
    ui.click(ui.buttonWithText("Create an account"));
    EXPECT_EQ(location(), "/register");
    EXPECT_EQ(ui.text("app-title-subtitle"), " · Create account");
}

TEST_F(AuthScreens, SessionEndedNoticeFollowsTheState)
{
    EXPECT_FALSE(ui.shows("session-ended-notice"));
    // Ends the session directly on the controller, so no 401 has to be staged. The user was
    // already signed out, so only the sessionEnded flag brings up the notice.
    auth()->sessionExpired();
    ui.settle();
    ASSERT_TRUE(ui.shows("session-ended-notice"));
    EXPECT_EQ(ui.text("session-ended-notice"), "You were signed out. Sign in again to keep your lists in sync.");

    server.enqueue(signedIn());
    ui.type("login-email", "ann@example.com");
    ui.type("login-password", "password1");
    ui.click("login-submit");
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/"; }));
    // A new sign-in must reset the flag, or the notice would outlive the session it speaks of.
    EXPECT_FALSE(auth()->state().sessionEnded());
}
