/*
 * Checks the theme from the bottom up: colour model, tonal palette, light and dark schemes, the
 * blend between them, and the storing of the chosen mode. Most colours are judged by their
 * lightness within a tolerance, since rounding to 8-bit channels shifts them a little. The
 * controller reads its first mode from the store and writes choices back through it to the
 * preferences, whose strings the tests fill and inspect directly.
 */
#include "memory_prefs.h"
#include "vantrel_core/app_theme.h"
#include "vantrel_core/app_theme_colors.h"
#include "vantrel_core/app_theme_palette.h"
#include "vantrel_core/theme_mode_store.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(ThemePalette, Cam16MatchesKnownValues)
{
    // Reference values of the CAM16 model under the default viewing conditions.
    struct Case {
        QRgb rgb;
        double hue, chroma, j;
    };
    const Case cases[] = {
        {0xFFFF0000, 27.408, 113.357, 46.445},
        {0xFF00FF00, 142.139, 108.410, 79.332},
        {0xFF0000FF, 282.788, 87.230, 25.466},
        {0xFFFFFFFF, 209.492, 2.869, 100.0},
    };
    for (const auto& c : cases) {
        const Cam16 cam = Cam16::fromRgb(c.rgb);
        EXPECT_NEAR(cam.hue, c.hue, 0.01) << std::hex << c.rgb;
        EXPECT_NEAR(cam.chroma, c.chroma, 0.01) << std::hex << c.rgb;
        EXPECT_NEAR(cam.j, c.j, 0.01) << std::hex << c.rgb;
        // The way back must give the very same pixel, alpha included, although the values in
        // between have a tolerance of 0.01.
        EXPECT_EQ(Cam16::rgbFromJch(cam.j, cam.chroma, cam.hue), c.rgb);
    }
}

TEST(ThemePalette, TonesKeepHueAndHitTheirLightness)
{
    const Hct seed = Hct::fromRgb(appSeedColor);
    // Raises a chroma below 48 to 48 and leaves a stronger one as it is.
    const TonalPalette primary(seed.hue, std::max(48.0, seed.chroma));
    // At the two ends of the scale no colour is left, whatever hue and chroma the palette has.
    EXPECT_EQ(primary.tone(0), 0xFF000000u);
    EXPECT_EQ(primary.tone(100), 0xFFFFFFFFu);
    for (int tone : {10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99}) { // hue checked where chroma is high
        const QRgb c = primary.tone(tone);
        EXPECT_NEAR(lstarFromRgb(c), tone, 0.5) << tone;
        const Hct h = Hct::fromRgb(c);
        // Near grey a small rounding step can swing the hue widely, so it is compared only where
        // the chroma is above 10.
        if (h.chroma > 10) {
            EXPECT_NEAR(h.hue, seed.hue, 3.0) << tone;
        }
    }
    // Round trip of a colour inside the gamut.
    const Hct back = Hct::fromRgb(Hct::toRgb(seed.hue, seed.chroma, seed.tone));
    // The seed came from an RGB colour, so no chroma has to be cut to fit the gamut; the tolerance
    // covers rounding.
    EXPECT_NEAR(back.chroma, seed.chroma, 1.0);
}

TEST(AppTheme, LightAndDarkSchemesFromTheGreenSeed)
{
    const AppTheme light = buildAppTheme();
    const AppTheme dark = buildAppTheme(Brightness::Dark);
    EXPECT_EQ(light.brightness, Brightness::Light);
    const auto tone = [](const QColor& c) { return lstarFromRgb(c.rgb()); };
    // The dark scheme turns the contrast round: primary 80 on surface 10, against primary 40 on
    // surface 99.
    EXPECT_NEAR(tone(light.colors.primary), 40, 0.5);
    EXPECT_NEAR(tone(dark.colors.primary), 80, 0.5);
    EXPECT_NEAR(tone(light.colors.surface), 99, 0.5);
    EXPECT_NEAR(tone(dark.colors.surface), 10, 0.5);
    EXPECT_EQ(light.colors.onPrimary, QColor(Qt::white));
    EXPECT_GT(light.colors.primary.green(), light.colors.primary.red()); // still green
    EXPECT_EQ(light.colors.primary, dark.colors.inversePrimary);

    AppThemeColors colors;
    QSignalSpy changed(&colors, &AppThemeColors::colorsChanged);
    EXPECT_EQ(colors.primary(), light.colors.primary);
    colors.setBlend(1);
    // Compared as 8-bit values, since == on QColor also sees differences in its finer 16-bit
    // channels.
    EXPECT_EQ(colors.primary().rgb(), dark.colors.primary.rgb());
    colors.setBlend(0.5);
    // One signal for each of the two setBlend() calls.
    EXPECT_EQ(changed.size(), 2);
    // Half a blend puts the background midway between the light and the dark one.
    EXPECT_NEAR(colors.background().lightnessF(), 0.5, 0.1);
}

TEST(ThemeModeStore, ReadsWritesAndFallsBack)
{
    struct Case {
        // Without a value the key is missing from the preferences, which is a different case from
        // an unknown text such as "sepia".
        std::optional<QString> stored;
        ThemeMode expected;
    };
    const Case cases[] = {
        {std::nullopt, ThemeMode::System},
        {QStringLiteral("dark"), ThemeMode::Dark},
        {QStringLiteral("light"), ThemeMode::Light},
        {QStringLiteral("system"), ThemeMode::System},
        {QStringLiteral("sepia"), ThemeMode::System},
    };
    for (const auto& c : cases) {
        auto prefs = std::make_shared<TestPreferences>();
        if (c.stored)
            prefs->strings.insert("theme_mode", *c.stored);
        EXPECT_EQ(ThemeModeStore(prefs).read(), c.expected) << c.stored.value_or("(none)").toStdString();
    }

    auto prefs = std::make_shared<TestPreferences>();
    ThemeModeStore store(prefs);
    store.write(ThemeMode::System);
    EXPECT_EQ(prefs->strings.value("theme_mode"), "system");
    prefs->failing = true;
    store.write(ThemeMode::Dark); // the failure is ignored; memory serves
    EXPECT_EQ(store.read(), ThemeMode::Dark);

    // Built without preferences, the store has just its own memory and starts with System.
    ThemeModeStore memoryOnly;
    EXPECT_EQ(memoryOnly.read(), ThemeMode::System);
}

TEST(ThemeModeController, StartsWithTheStoredModeAndPersistsChoices)
{
    auto prefs = std::make_shared<TestPreferences>();
    // Filled in before the controller exists, because it takes over the stored mode when it is
    // built.
    prefs->strings.insert("theme_mode", "dark");
    auto store = std::make_shared<ThemeModeStore>(prefs);
    ThemeModeController controller(store);
    EXPECT_EQ(controller.themeMode(), ThemeMode::Dark);
    QSignalSpy changed(&controller, &ThemeModeController::themeModeChanged);
    controller.choose(ThemeMode::Light);
    // One choose() must signal once, switch the mode and write the text to the preferences.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(controller.themeMode(), ThemeMode::Light);
    EXPECT_EQ(prefs->strings.value("theme_mode"), "light");
}
