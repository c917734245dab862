#include "auth_screens_fixture.h"
#include "vantrel_auth/register_screen.h"

TEST(RegisterValidation, ChecksEachFieldAsTyped)
{
    const auto all = validateRegister("ab", "1234567", "1234568");
    EXPECT_EQ(all.email, "Enter a valid email");
    EXPECT_EQ(all.password, "Use at least 8 characters");
    EXPECT_EQ(all.confirm, "Passwords do not match");
    EXPECT_TRUE(validateRegister(" a@b ", "12345678", "12345678").valid());
}

class RegisterScreen : public AuthScreens {
protected:
    void SetUp() override
    {
        AuthScreens::SetUp();
        h->app->go("/register");
        ASSERT_EQ(h->location(), "/register");
    }
};

TEST_F(RegisterScreen, ShowsEveryFieldErrorAtOnce)
{
    h->typeInto(find("register-email"), "ab");
    h->typeInto(find("register-password"), "1234567");
    h->typeInto(find("register-confirm"), "7654321");
    h->click(find("register-submit"));
    EXPECT_EQ(text("register-email-error"), "Enter a valid email");
    EXPECT_EQ(text("register-password-error"), "Use at least 8 characters");
    EXPECT_EQ(text("register-confirm-error"), "Passwords do not match");
    AppHarness::settle();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RegisterScreen, EnterInTheConfirmationRegistersWithTheTrimmedEmail)
{
    server.enqueue(signedIn("u7"));
    h->typeInto(find("register-email"), " new@example.com ");
    h->typeInto(find("register-password"), "longenough");
    h->typeInto(find("register-confirm"), "longenough");
    QTest::keyClick(h->view.get(), Qt::Key_Return);
    EXPECT_FALSE(find("register-submit")->isEnabled());
    ASSERT_TRUE(AppHarness::waitFor([&] { return h->location() == "/"; }));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/api/v1/auth/register");
    EXPECT_EQ(body(0).value("email").toString(), "new@example.com");
    EXPECT_EQ(auth()->state().user()->id, "u7");
}

TEST_F(RegisterScreen, TakenEmailShowsTheServiceMessage)
{
    server.enqueue(refused(409, "email_taken", "An account with this email already exists."));
    h->typeInto(find("register-email"), "ann@example.com");
    h->typeInto(find("register-password"), "longenough");
    h->typeInto(find("register-confirm"), "longenough");
    h->click(find("register-submit"));
    ASSERT_TRUE(AppHarness::waitFor([&] { return shown("register-error"); }));
    EXPECT_EQ(text("register-error"), "An account with this email already exists.");
    EXPECT_EQ(h->location(), "/register");
}

TEST_F(RegisterScreen, GuestWarningButtonsLeadBackOrToLogin)
{
    h->typeInto(find("register-email"), "kept@example.com");
    h->click(find("register-skip"));
    EXPECT_TRUE(shown("guest-warning"));
    h->click(find("guest-create-account")); // back to the register form
    EXPECT_TRUE(shown("register-email"));
    EXPECT_EQ(text("register-email"), "kept@example.com");

    h->click(find("register-skip"));
    h->click(find("guest-login"));
    EXPECT_EQ(h->location(), "/login");

    h->app->go("/register");
    h->click(find("register-skip"));
    h->click(find("guest-continue"));
    EXPECT_EQ(auth()->state().status(), AuthStatus::guest);
    EXPECT_EQ(h->location(), "/");
}

TEST_F(RegisterScreen, AlreadyHaveAnAccountGoesToLogin)
{
    h->click(h->findByText("I already have an account"));
    EXPECT_EQ(h->location(), "/login");
}
