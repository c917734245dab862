/*
 * Builds both schemes once, then computes a requested colour from them at the current blend.
 */
#include "app_theme_colors.h"

#include <algorithm>

AppThemeColors::AppThemeColors(QObject* parent)
    : QObject(parent), m_light(buildAppTheme(Brightness::Light).colors), m_dark(buildAppTheme(Brightness::Dark).colors)
{
}

void AppThemeColors::setBlend(qreal blend)
{
    blend = std::clamp<qreal>(blend, 0, 1);
    // qFuzzyCompare works relative to its operands and fails around zero, so both are shifted by
    // 1. An unchanged blend emits nothing.
    if (qFuzzyCompare(blend + 1, m_blend + 1))
        return;
    m_blend = blend;
    emit colorsChanged();
}

QColor AppThemeColors::mix(QColor ColorScheme::*role) const
{
    const QColor& a = m_light.*role;
    const QColor& b = m_dark.*role;
    const auto lerp = [t = m_blend](float x, float y) { return x + (y - x) * t; };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}
