#include "main.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_config.h"
#include "vantrel_core/last_location.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_core/platform/credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/preferences_store.h"
#include "vantrel_core/theme_mode_store.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/app_pages.h"
#include "vantrel_pantrix/app_plugins.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"

#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QThreadPool>
#include <cstdio>

namespace {

QUrl rootViewUrl() { return QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/Pantrix/vantrel_pantrix/Main.qml")); }

/// The pages a start restores (the lists, or the list last shown).
QList<QUrl> startPageUrls()
{
    QList<QUrl> urls;
    for (const QString& pattern : {QStringLiteral("/lists/:listId"), QStringLiteral("/")}) {
        RouteMatch page;
        page.pattern = pattern;
        urls << AppPages::pageUrl(page);
    }
    return urls;
}

} // namespace

void initialiseToolkit()
{
    // Once: the style can only be chosen before the first view is loaded, and
    // a second choice, even of the same style, is refused with a warning.
    static bool done = false;
    if (done)
        return;
    done = true;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

std::vector<Override> startupOverrides(std::shared_ptr<PreferencesStore> preferences,
                                       std::shared_ptr<CredentialStore> credentials)
{
    if (!credentials) {
        // No credential store plug-in: the token lives in memory for this run only.
        credentials = std::make_shared<MemoryCredentialStore>();
    }
    return {
        tokenStoreProvider.overrideWithValue(std::make_shared<SecureTokenStore>(credentials)),
        apiBaseUrlProvider.overrideWithValue(resolveApiBaseUrl()),
        lastLocationProvider.overrideWithValue(std::make_shared<LastLocation>(preferences)),
        collapsedGroupsStoreProvider.overrideWithValue(
            std::make_shared<CollapsedGroupsStore>(CollapsedGroupsStore::preferences(preferences))),
        userCacheProvider.overrideWithValue(std::make_shared<UserCache>(preferences)),
        themeModeStoreProvider.overrideWithValue(std::make_shared<ThemeModeStore>(preferences)),
        sectionOrderStoreProvider.overrideWithValue(
            std::make_shared<SectionOrderStore>(SectionOrderStore::preferences(preferences))),
        // The per-user caches live in the same store, so edits survive a restart.
        preferencesStoreProvider.overrideWithValue(preferences),
    };
}

VantrelPantrixApp* showRootView(QQuickView* window, std::shared_ptr<ProviderContainer> container)
{
    auto* app = new VantrelPantrixApp(std::move(container), window);
    showRootView(window, app);
    return app;
}

void showRootView(QQuickView* window, VantrelPantrixApp* app)
{
    window->setTitle(app->title());
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(app)}});
    window->setSource(rootViewUrl());
}

void runVantrelPantrix(QQuickView* window, PluginRegistry& registry)
{
    registerAppPlugins(registry);
    initialiseToolkit();
    auto preferences = registry.get<PreferencesStore>(PluginRegistry::appPreferences);
    if (!preferences) {
        std::fprintf(stderr, "No preferences store: settings are kept in memory for this run.\n");
        preferences = std::make_shared<MemoryPreferencesStore>();
    }
    auto credentials = registry.get<CredentialStore>(PluginRegistry::secureStorage);
    // The root view's types (and the modules they import) load on the
    // engine's loader thread while the preferences are read: the view then
    // finds them loaded, or waits only for the rest. The pages a start
    // restores load there next, in turn, while the root view is made (they
    // stay loaded).
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QPointer<QQmlComponent> preloaded =
        new QQmlComponent(window->engine(), rootViewUrl(), QQmlComponent::Asynchronous, window);
    for (const QUrl& page : startPageUrls())
        new QQmlComponent(window->engine(), page, QQmlComponent::Asynchronous, window);
    // The image format plug-ins are looked up on a pool thread meanwhile: the
    // first icon would otherwise load them all on the window's thread.
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
    const auto start = [window, credentials, preloaded](std::shared_ptr<PreferencesStore> store) {
        auto container = std::make_shared<ProviderContainer>(startupOverrides(store, credentials));
        // The app begins at once: the session is restored, and the offline
        // engine (made with the session) reads the cached lists, while the
        // root view's types may still be loading. The view is made when they
        // are in.
        container->read(offlineSyncProvider);
        auto* app = new VantrelPantrixApp(std::move(container), window);
        const auto show = [window, app, preloaded] {
            showRootView(window, app);
            if (preloaded)
                preloaded->deleteLater();
        };
        if (preloaded && preloaded->isLoading())
            QObject::connect(preloaded, &QQmlComponent::statusChanged, window, show, Qt::SingleShotConnection);
        else
            show();
    };
    preferences->open()
        .then(window, [start, preferences] { start(preferences); })
        .onFailed(window, [start] {
            std::fprintf(stderr, "The preferences store could not be opened: settings are kept in memory for this run.\n");
            start(std::make_shared<MemoryPreferencesStore>());
        });
}
