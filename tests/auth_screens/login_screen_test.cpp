#include "auth_screens_fixture.h"
#include "vantrel_auth/login_screen.h"

TEST(LoginValidation, ChecksTheTrimmedEmailAndTheRawPassword)
{
    EXPECT_EQ(validateLogin("   ", "").email, "Enter your email");
    EXPECT_EQ(validateLogin("   ", "").password, "Enter your password");
    EXPECT_TRUE(validateLogin(" a ", " ").valid());
}

TEST_F(AuthScreens, LoginShowsFieldErrorsAndSendsNothing)
{
    EXPECT_EQ(text("app-title-subtitle"), " · Sign in");
    h->typeInto(find("login-email"), "   ");
    h->click(find("login-submit"));
    EXPECT_EQ(text("login-email-error"), "Enter your email");
    EXPECT_EQ(text("login-password-error"), "Enter your password");
    EXPECT_FALSE(shown("login-error"));
    AppHarness::settle();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(h->location(), "/login");
}

TEST_F(AuthScreens, EnterInThePasswordFieldSignsInAndGoesToTheLists)
{
    server.enqueue(signedIn());
    h->typeInto(find("login-email"), "  ann@example.com ");
    h->typeInto(find("login-password"), " secret pw");
    QTest::keyClick(h->view.get(), Qt::Key_Return);
    // Busy while the call runs: the button is disabled and spins.
    EXPECT_FALSE(find("login-submit")->isEnabled());
    EXPECT_TRUE(shown("login-submit-progress"));
    h->click(find("login-submit")); // cannot be pressed again
    ASSERT_TRUE(AppHarness::waitFor([&] { return h->location() == "/"; }));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/api/v1/auth/login");
    EXPECT_EQ(body(0).value("email").toString(), "ann@example.com");
    EXPECT_EQ(body(0).value("password").toString(), " secret pw");
    EXPECT_EQ(auth()->state().status(), AuthStatus::signedIn);
}

TEST_F(AuthScreens, ServiceErrorsShowTheirMessageInTheErrorLine)
{
    server.enqueue(refused(401, "invalid_credentials", "Wrong email or password."));
    h->typeInto(find("login-email"), "ann@example.com");
    h->typeInto(find("login-password"), "nope");
    h->click(find("login-submit"));
    ASSERT_TRUE(AppHarness::waitFor([&] { return shown("login-error"); }));
    EXPECT_EQ(text("login-error"), "Wrong email or password.");
    EXPECT_TRUE(find("login-submit")->isEnabled());
    EXPECT_EQ(h->location(), "/login");

    // A call in flight clears the old message; with no service at all the
    // client's own sentence shows.
    server.enqueue(ScriptedResponse::hang());
    h->click(find("login-submit"));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_FALSE(shown("login-error"));
    server.close();
    ASSERT_TRUE(AppHarness::waitFor(
        [&] { return text("login-error") == "Could not reach the server. Check your connection."; }));
    EXPECT_FALSE(find("login-submit")->property("busy").toBool());
}

TEST_F(AuthScreens, GuestWarningFromTheLoginScreen)
{
    h->typeInto(find("login-email"), "kept@example.com");
    h->click(find("login-skip"));
    EXPECT_FALSE(shown("login-email"));
    EXPECT_TRUE(shown("guest-warning"));
    EXPECT_NE(h->findByText("Continue"), nullptr);

    h->click(find("guest-login")); // back to the filled-in form
    EXPECT_TRUE(shown("login-email"));
    EXPECT_EQ(text("login-email"), "kept@example.com");

    h->click(find("login-skip"));
    h->click(find("guest-create-account"));
    EXPECT_EQ(h->location(), "/register");

    h->app->go("/login");
    h->click(find("login-skip"));
    h->click(find("guest-continue"));
    EXPECT_EQ(auth()->state().status(), AuthStatus::guest);
    EXPECT_EQ(h->location(), "/");
}

TEST_F(AuthScreens, CreateAnAccountGoesToRegister)
{
    h->click(h->findByText("Create an account"));
    EXPECT_EQ(h->location(), "/register");
    EXPECT_EQ(text("app-title-subtitle"), " · Create account");
}

TEST_F(AuthScreens, SessionEndedNoticeFollowsTheState)
{
    EXPECT_FALSE(shown("session-ended-notice"));
    auth()->sessionExpired();
    AppHarness::settle();
    ASSERT_TRUE(shown("session-ended-notice"));
    EXPECT_EQ(text("session-ended-notice"), "You were signed out. Sign in again to keep your lists in sync.");

    server.enqueue(signedIn());
    h->typeInto(find("login-email"), "ann@example.com");
    h->typeInto(find("login-password"), "password1");
    h->click(find("login-submit"));
    ASSERT_TRUE(AppHarness::waitFor([&] { return h->location() == "/"; }));
    EXPECT_FALSE(auth()->state().sessionEnded());
}
