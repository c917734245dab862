/*
 * Registers the app's own plug-ins. The preferences entry is the host's native store under a
 * second name, so the host must register that store first.
 */
#include "app_plugins.h"

#include "vantrel_core/platform/preferences_store.h"

#include <QStandardPaths>
#include <stdexcept>

QString PathPlugin::applicationSupportDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void registerAppPlugins(PluginRegistry& registry)
{
    registry.registerPlugin<PathPlugin>(PluginRegistry::path, [] { return std::make_shared<PathPlugin>(); });
    registry.registerPlugin<PreferencesStore>(PluginRegistry::appPreferences, [&registry] {
        auto native = registry.get<PreferencesStore>(PluginRegistry::preferences);
        // Throwing gives registerPlugin() this specific reason to print; a null result would only
        // be reported as "nothing was made".
        if (!native)
            throw std::runtime_error("the native preferences store is not registered");
        return native;
    });
}
