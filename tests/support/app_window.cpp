/*
 * Puts the app's root view on screen over a provider container and takes it down again. start()
 * joins the start-up overrides with the caller's, builds the container from them and hands the
 * view to `ui` to own and show. container(), auth() and location() go through `app`, so they need
 * a started window.
 */
#include "support/app_window.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/main.h"

#include <QQuickView>

AppWindow::AppWindow()
    : preferences(std::make_shared<MemoryPreferencesStore>()),
      credentials(std::make_shared<MemoryCredentialStore>())
{
}

AppWindow::~AppWindow() { stop(); }

void AppWindow::stop()
{
    // Closing empties `ui.window`, so a second call returns here; the destructor can therefore
    // follow a stop() made by the test.
    if (!ui.window)
        return;
    // Let started work (store writes and their completions) finish while the
    // view still stands, then take the pages down before the window.
    QuickWindow::flushEvents(20);
    if (auto* view = qobject_cast<QQuickView*>(ui.window.get()))
        view->setSource({});
    ui.close();
}

bool AppWindow::start(std::vector<Override> extra, QSize size)
{
    initialiseToolkit();
    auto overrides = startupOverrides(preferences, credentials);
    for (auto& o : extra)
        overrides.push_back(std::move(o));
    auto view = std::make_unique<QQuickView>();
    app = showRootView(view.get(), std::make_shared<ProviderContainer>(std::move(overrides)));
    return app && ui.adopt(std::move(view), size);
}

ProviderContainer& AppWindow::container() { return app->container(); }

std::shared_ptr<AuthController> AppWindow::auth() { return container().notifier(authProvider); }

QString AppWindow::location() const { return app->router().location(); }
