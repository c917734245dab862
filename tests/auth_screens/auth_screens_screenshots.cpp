// Screenshots of the login and register screens and the guest warning, for
// looking at by eye: run with PANTRIX_SCREENSHOT_DIR set (the tests do nothing
// without it). Each picture is taken once the change of theme has ended.
#include "auth_screens_fixture.h"

#include "vantrel_core/theme_mode_store.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/app_providers.h"

#include <QDir>

namespace {

class AuthScreenShots : public AuthScreens {
protected:
    QString dir;

    void SetUp() override
    {
        dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
        QDir().mkpath(dir);
        AuthScreens::SetUp();
    }

    /// Writes <name>-<light|dark>.png.
    void shoot(const QString& name)
    {
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            container().notifier(themeModeProvider)->choose(mode);
            const qreal target = mode == ThemeMode::Dark ? 1 : 0;
            ASSERT_TRUE(ui.waitFor([&] { return app->theme()->blend() == target; }, 3000));
            const QString file =
                QStringLiteral("%1/%2-%3.png").arg(dir, name, mode == ThemeMode::Dark ? "dark" : "light");
            EXPECT_TRUE(ui.saveImage(file)) << file.toStdString();
        }
        container().notifier(themeModeProvider)->choose(ThemeMode::Light);
        ASSERT_TRUE(ui.waitFor([&] { return app->theme()->blend() == 0; }, 3000));
    }
};

TEST_F(AuthScreenShots, LoginRegisterAndTheGuestWarning)
{
    shoot("login-empty");
    ui.type("login-email", "ann@example.com");
    ui.type("login-password", "secret-pw");
    shoot("login-filled");
    ui.click("login-skip");
    shoot("guest-warning");
    ui.click("guest-create-account");
    ASSERT_EQ(location(), "/register");
    ui.type("register-email", "ann@example.com");
    ui.type("register-password", "longenough");
    ui.type("register-confirm", "longenough");
    shoot("register-filled");
}

} // namespace
