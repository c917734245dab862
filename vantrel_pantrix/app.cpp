/*
 * Joins the router, its pages, the notices and the theme into one object for the root view. The
 * effective darkness comes from two inputs, the chosen mode and the system palette, and both paths
 * compare dark() before and after a change so that darkChanged() is emitted only for a real
 * difference. An application-wide event filter supplies palette changes and the mouse's back
 * button; navigation calls go straight to the router.
 */
#include "app.h"

#include "vantrel_core/app_theme_colors.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_pantrix/app_pages.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/lists/lists_providers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool paletteIsDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

} // namespace

VantrelPantrixApp::VantrelPantrixApp(std::shared_ptr<ProviderContainer> container, QObject* parent)
    : QObject(parent), m_container(std::move(container)), m_systemDark(paletteIsDark()),
      m_theme(new AppThemeColors(this))
{
    m_router = m_container->read(routerProvider);
    m_pages = new AppPages(m_router.get(), this);
    m_snackBars = m_container->read(snackBarHostProvider);
    m_themeMode = m_container->read(themeModeProvider);
    m_themeSubscription = m_container->listen(themeModeProvider, [this](ThemeMode, ThemeMode next) {
        // Must be taken before m_themeMode changes. Going from System to Dark on a dark system
        // changes the mode but not dark(), so only themeModeChanged() is emitted.
        const bool wasDark = dark();
        m_themeMode = next;
        emit themeModeChanged();
        if (dark() != wasDark)
            emit darkChanged();
    });
    // Sets the starting colours directly: 1 is fully dark, 0 fully light.
    m_theme->setBlend(dark() ? 1 : 0);
    if (qApp)
        qApp->installEventFilter(this);
}

// The callback captures this, so the subscription is closed before the members go.
VantrelPantrixApp::~VantrelPantrixApp() { m_themeSubscription.close(); }

bool VantrelPantrixApp::dark() const
{
    switch (m_themeMode) {
    case ThemeMode::Dark:
        return true;
    case ThemeMode::Light:
        return false;
    case ThemeMode::System:
        break;
    }
    return m_systemDark;
}

void VantrelPantrixApp::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    const bool wasDark = this->dark();
    // Remembered even while Light or Dark is chosen, so a later switch to System starts from the
    // current appearance.
    m_systemDark = dark;
    if (this->dark() != wasDark)
        emit darkChanged();
}

bool VantrelPantrixApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setSystemDark(paletteIsDark());
    // The mouse's back button is a back request wherever it is pressed (pages
    // take every button, so no view below the window would see it).
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()
        && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
        // The filter sees events for every object in the application; acting only on the window
        // handles a press once, and returning true keeps it from the views.
        back();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void VantrelPantrixApp::go(const QString& location) { m_router->go(location); }
void VantrelPantrixApp::push(const QString& location) { m_router->push(location); }
void VantrelPantrixApp::pop() { m_router->pop(); }
bool VantrelPantrixApp::canPop() const { return m_router->canPop(); }
void VantrelPantrixApp::back() { m_router->back(); }
