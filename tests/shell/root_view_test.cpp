/*
 * Starts the app's root view through AppHarness and checks its first page, the stored theme mode
 * and the blend between themes. Preferences are filled in the harness callback, so that the app
 * finds them as it starts. The blend test puts its own animation driver in place of Qt's and moves
 * time by hand.
 */
#include "app_harness.h"
#include "vantrel_core/theme_mode_store.h"
#include "vantrel_pantrix/app_providers.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <gtest/gtest.h>

namespace {

// Moves animations only when the test says so.
class StepAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return now; }
    // The time moves first, because advance() makes Qt ask elapsed() for the current time.
    void step(int ms)
    {
        now += ms;
        advance();
    }
    qint64 now = 0;
};

} // namespace

TEST(RootView, OpensWithTheTitleAndTheRoutersPage)
{
    AppHarness h;
    EXPECT_EQ(h.view->title(), "Vantrel Pantrix");
    ASSERT_EQ(h.view->status(), QQuickView::Ready);
    EXPECT_FALSE(h.app->pages()->location().isEmpty());
    EXPECT_EQ(h.app->pages()->rowCount(), 1);
}

TEST(RootView, StartsInTheStoredThemeMode)
{
    AppHarness dark({}, [](AppHarness& h) { h.preferences->setString("theme_mode", "dark"); });
    EXPECT_TRUE(dark.app->dark());
    EXPECT_EQ(dark.app->theme()->blend(), 1.0);
    EXPECT_EQ(dark.app->themeMode(), "dark");

    AppHarness unknown({}, [](AppHarness& h) { h.preferences->setString("theme_mode", "sepia"); });
    EXPECT_EQ(unknown.app->themeMode(), "system");
    // An unknown stored mode counts as "system", so the app must follow the system's switch to
    // dark.
    unknown.app->setSystemDark(true);
    EXPECT_TRUE(unknown.app->dark());
}

TEST(RootView, AThemeChangeBlendsOver200Milliseconds)
{
    StepAnimationDriver driver;
    // Installed before the harness and removed after it is gone, so the app never changes drivers
    // while it runs.
    driver.install();
    {
        AppHarness h;
        ASSERT_FALSE(h.app->dark());
        h.container().notifier(themeModeProvider)->choose(ThemeMode::Dark);
        EXPECT_TRUE(h.app->dark());
        EXPECT_EQ(h.preferences->getString("theme_mode"), "dark");
        AppHarness::settle(); // the animation timer starts on the next turn of the loop
        driver.step(16);
        driver.step(84);
        // 16 + 84 = 100 ms is half of the 200, so the blend must lie around 0.5.
        const qreal half = h.app->theme()->blend();
        EXPECT_GT(half, 0.3);
        EXPECT_LT(half, 0.7);
        // 220 ms in all is past the end; the blend must stop at exactly 1.
        driver.step(120);
        EXPECT_EQ(h.app->theme()->blend(), 1.0);
    }
    driver.uninstall();
}
