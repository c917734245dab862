/*
 * Derives a whole colour scheme from one seed: the seed's hue feeds tonal palettes, and a role is
 * one palette read at a fixed tone that depends on the brightness.
 */
#include "app_theme.h"

#include "app_theme_palette.h"

#include <algorithm>

ColorScheme colorSchemeFromSeed(QRgb seed, Brightness brightness)
{
    const Hct hct = Hct::fromRgb(seed);
    // A dull seed of chroma 10 is raised to 48, while a stronger one keeps its own chroma.
    const TonalPalette a1(hct.hue, std::max(48.0, hct.chroma));
    const TonalPalette a2(hct.hue, 16.0);
    // The sum may pass 360: a hue of 330 gives 390, which Hct::toRgb wraps to 30.
    const TonalPalette a3(hct.hue + 60.0, 24.0);
    const TonalPalette n1(hct.hue, 4.0);
    const TonalPalette n2(hct.hue, 8.0);
    const TonalPalette err(25.0, 84.0);
    const auto c = [](const TonalPalette& p, int tone) { return QColor::fromRgb(p.tone(tone)); };

    ColorScheme s;
    if (brightness == Brightness::Light) {
        // Values are matched to the ColorScheme fields by position, so both lists must follow its
        // declaration order.
        s = {c(a1, 40), c(a1, 100), c(a1, 90), c(a1, 10), c(a2, 40), c(a2, 100), c(a2, 90), c(a2, 10),
             c(a3, 40), c(a3, 100), c(a3, 90), c(a3, 10), c(err, 40), c(err, 100), c(err, 90), c(err, 10),
             c(n1, 99), c(n1, 10), c(n1, 99), c(n1, 10), c(n2, 90), c(n2, 30), c(n2, 50), c(n2, 80),
             c(n1, 0), c(n1, 0), c(n1, 20), c(n1, 95), c(a1, 80)};
    } else {
        s = {c(a1, 80), c(a1, 20), c(a1, 30), c(a1, 90), c(a2, 80), c(a2, 20), c(a2, 30), c(a2, 90),
             c(a3, 80), c(a3, 20), c(a3, 30), c(a3, 90), c(err, 80), c(err, 20), c(err, 30), c(err, 90),
             c(n1, 10), c(n1, 90), c(n1, 10), c(n1, 90), c(n2, 30), c(n2, 80), c(n2, 60), c(n2, 30),
             c(n1, 0), c(n1, 0), c(n1, 90), c(n1, 20), c(a1, 40)};
    }
    return s;
}

AppTheme buildAppTheme(Brightness brightness) { return {brightness, colorSchemeFromSeed(appSeedColor, brightness)}; }
