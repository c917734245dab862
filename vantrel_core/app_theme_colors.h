/*
 * Offers the theme's colours to QML as read-only properties over two fixed schemes and one shared
 * blend. The macro generates a property and its getter, which calls mix() on the matching scheme
 * field. Writing blend emits the one signal that the properties share, so bindings read their
 * colours again.
 */
#pragma once

#include "app_theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The argument names the property, the getter and the ColorScheme field at once, so it must match
// a field exactly. The expansion ends in private access, so public declarations after the list
// need their own label.
#define PANTRIX_THEME_COLOR(role) \
    Q_PROPERTY(QColor role READ role NOTIFY colorsChanged) \
public: \
    QColor role() const { return mix(&ColorScheme::role); } \
private:

/// The colours the views use: the light and the dark scheme blended by
/// `blend` (0 light, 1 dark), so that a change of theme can animate.
class AppThemeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app's theme is made at start-up")
    Q_PROPERTY(qreal blend READ blend WRITE setBlend NOTIFY colorsChanged)
    PANTRIX_THEME_COLOR(primary)
    PANTRIX_THEME_COLOR(onPrimary)
    PANTRIX_THEME_COLOR(primaryContainer)
    PANTRIX_THEME_COLOR(onPrimaryContainer)
    PANTRIX_THEME_COLOR(secondary)
    PANTRIX_THEME_COLOR(onSecondary)
    PANTRIX_THEME_COLOR(secondaryContainer)
    PANTRIX_THEME_COLOR(onSecondaryContainer)
    PANTRIX_THEME_COLOR(tertiary)
    PANTRIX_THEME_COLOR(tertiaryContainer)
    PANTRIX_THEME_COLOR(onTertiaryContainer)
    PANTRIX_THEME_COLOR(error)
    PANTRIX_THEME_COLOR(onError)
    PANTRIX_THEME_COLOR(errorContainer)
    PANTRIX_THEME_COLOR(onErrorContainer)
    PANTRIX_THEME_COLOR(background)
    PANTRIX_THEME_COLOR(onBackground)
    PANTRIX_THEME_COLOR(surface)
    PANTRIX_THEME_COLOR(onSurface)
    PANTRIX_THEME_COLOR(surfaceVariant)
    PANTRIX_THEME_COLOR(onSurfaceVariant)
    PANTRIX_THEME_COLOR(outline)
    PANTRIX_THEME_COLOR(outlineVariant)
    PANTRIX_THEME_COLOR(inverseSurface)
    PANTRIX_THEME_COLOR(onInverseSurface)
    PANTRIX_THEME_COLOR(inversePrimary)

public:
    explicit AppThemeColors(QObject* parent = nullptr);

    qreal blend() const { return m_blend; }
    void setBlend(qreal blend);

signals:
    void colorsChanged();

private:
    QColor mix(QColor ColorScheme::*role) const;

    // Both schemes are set in the constructor and stay unchanged; only m_blend moves.
    ColorScheme m_light;
    ColorScheme m_dark;
    qreal m_blend = 0;
};

#undef PANTRIX_THEME_COLOR
