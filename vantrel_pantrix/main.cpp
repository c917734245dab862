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
#include "vantrel_pantrix/app_plugins.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <cstdio>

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
    window->setTitle(app->title());
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(app)}});
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/Pantrix/vantrel_pantrix/Main.qml")));
    return app;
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
    const auto start = [window, credentials](std::shared_ptr<PreferencesStore> store) {
        auto container = std::make_shared<ProviderContainer>(startupOverrides(store, credentials));
        showRootView(window, std::move(container));
    };
    preferences->open()
        .then(window, [start, preferences] { start(preferences); })
        .onFailed(window, [start] {
            std::fprintf(stderr, "The preferences store could not be opened: settings are kept in memory for this run.\n");
            start(std::make_shared<MemoryPreferencesStore>());
        });
}
