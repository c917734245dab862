#pragma once

#include <QColor>

/// The app's seed colour: Green 500 of the Material palette.
inline constexpr QRgb appSeedColor = 0xFF4CAF50;

enum class Brightness { Light, Dark };

/// The colour roles of a scheme in the third generation of Material Design.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface;
    QColor surfaceVariant, onSurfaceVariant, outline, outlineVariant;
    QColor shadow, scrim, inverseSurface, onInverseSurface, inversePrimary;
};

/// The app's theme in one brightness.
struct AppTheme {
    Brightness brightness = Brightness::Light;
    ColorScheme colors;
};

/// A tonal colour scheme generated from the seed colour.
ColorScheme colorSchemeFromSeed(QRgb seed, Brightness brightness);

/// The app's theme: the scheme of the seed colour #4CAF50 in the brightness.
AppTheme buildAppTheme(Brightness brightness = Brightness::Light);
