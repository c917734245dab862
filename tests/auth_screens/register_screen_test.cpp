/*
 * Covers the register form: its validation, the request it sends, the answers it shows and the
 * ways out of it. Its fixture builds on the started app and moves on to the register screen before
 * each test. As with login, answers are queued before submitting, and success is seen as a move to
 * "/".
 */
#include "auth_screens_fixture.h"
#include "vantrel_auth/register_screen.h"
#include "vantrel_pantrix/app.h"

#include <algorithm>

TEST(RegisterValidation, ChecksEachFieldAsTyped)
{
    // Each value just fails its rule: "ab" has no @, the password has 7 of the 8 characters
    // needed, and the confirmation differs in its last digit.
    const auto all = validateRegister("ab", "1234567", "1234568");
    EXPECT_EQ(all.email, "Enter a valid email");
    EXPECT_EQ(all.password, "Use at least 8 characters");
    EXPECT_EQ(all.confirm, "Passwords do not match");
    // Exactly 8 characters pass, and the spaces around the email do not count against it.
    EXPECT_TRUE(validateRegister(" a@b ", "12345678", "12345678").valid());
}

class RegisterScreen : public AuthScreens {
protected:
    void SetUp() override
    {
        // The base has to run first: it starts the window and waits for the login screen, and only
        // then is there an app to navigate.
        AuthScreens::SetUp();
        app->go("/register");
        ASSERT_EQ(location(), "/register");
    }
};

TEST_F(RegisterScreen, ShowsEveryFieldErrorAtOnce)
{
    // All three fields are wrong together, so a check that stopped at the first error would leave
    // the later messages missing.
    ui.type("register-email", "ab");
    ui.type("register-password", "1234567");
    ui.type("register-confirm", "7654321");
    ui.click("register-submit");
    EXPECT_EQ(ui.text("register-email-error"), "Enter a valid email");
    EXPECT_EQ(ui.text("register-password-error"), "Use at least 8 characters");
    EXPECT_EQ(ui.text("register-confirm-error"), "Passwords do not match");
    // Lets pending events run, so that a request sent in spite of the errors would be recorded.
    ui.settle();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RegisterScreen, EnterInTheConfirmationRegistersWithTheTrimmedEmail)
{
    // An id other than the default "u1", so that the last check proves the signed-in user came
    // from this answer.
    server.enqueue(signedIn("u7"));
    ui.type("register-email", " new@example.com ");
    ui.type("register-password", "longenough");
    ui.type("register-confirm", "longenough");
    QTest::keyClick(ui.window.get(), Qt::Key_Return);
    // Looked at straight after the key press, before the wait below lets the answer in and the
    // screen change.
    EXPECT_FALSE(ui.item("register-submit")->isEnabled());
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/"; }));
    // One registration; the lists' first sync may follow it.
    const auto requests = server.requests();
    // Sync requests may be in the list too, so only calls to the register address are counted.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const RecordedRequest& r) { return r.target == "/api/v1/auth/register"; }),
              1);
    EXPECT_EQ(requests[0].target, "/api/v1/auth/register");
    EXPECT_EQ(body(0).value("email").toString(), "new@example.com");
    EXPECT_EQ(auth()->state().user()->id, "u7");
}

TEST_F(RegisterScreen, TakenEmailShowsTheServiceMessage)
{
    server.enqueue(refused(409, "email_taken", "An account with this email already exists."));
    ui.type("register-email", "ann@example.com");
    ui.type("register-password", "longenough");
    ui.type("register-confirm", "longenough");
    ui.click("register-submit");
    // The error line appears only when the answer has been handled, so its text can be read right
    // after.
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("register-error"); }));
    EXPECT_EQ(ui.text("register-error"), "An account with this email already exists.");
    EXPECT_EQ(location(), "/register");
}

TEST_F(RegisterScreen, TooManyAttemptsSayHowLongToWait)
{
    auto answer = refused(429, "too_many_attempts", "Too many attempts.");
    // 45 is under a minute and is shown in seconds; the sentence built from it replaces the
    // message in the answer.
    answer.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("45")));
    server.enqueue(answer);
    ui.type("register-email", "ann@example.com");
    ui.type("register-password", "longenough");
    ui.type("register-confirm", "longenough");
    ui.click("register-submit");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("register-error"); }));
    EXPECT_EQ(ui.text("register-error"), "Too many attempts. Try again in 45 seconds.");
    EXPECT_EQ(location(), "/register");
}

TEST_F(RegisterScreen, GuestWarningButtonsLeadBackOrToLogin)
{
    ui.type("register-email", "kept@example.com");
    ui.click("register-skip");
    EXPECT_TRUE(ui.shows("guest-warning"));
    // The two buttons swap roles compared with the warning opened from login: here this one
    // returns to the form, with the email kept, and guest-login changes the screen.
    ui.click("guest-create-account"); // back to the register form
    EXPECT_TRUE(ui.shows("register-email"));
    EXPECT_EQ(ui.text("register-email"), "kept@example.com");

    ui.click("register-skip");
    ui.click("guest-login");
    EXPECT_EQ(location(), "/login");

    // The step before ended on the login screen, and register-skip exists on the register form.
    app->go("/register");
    ui.click("register-skip");
    ui.click("guest-continue");
    EXPECT_EQ(auth()->state().status(), AuthStatus::guest);
    EXPECT_EQ(location(), "/");
}

TEST_F(RegisterScreen, AlreadyHaveAnAccountGoesToLogin)
{
    ui.click(ui.buttonWithText("I already have an account"));
    EXPECT_EQ(location(), "/login");
}
