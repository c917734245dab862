/*
 * Gives the registry three factories, each a lambda that builds one plug-in as a shared object.
 * The package information is read from the application object, so its name and version must be set
 * before that factory runs.
 */
#include "generated_plugin_registrant.h"

#include "keychain_credential_store.h"
#include "vantrel_core/platform/file_preferences_store.h"
#include "vantrel_pantrix/app_plugins.h"

#include <QCoreApplication>
#include <QFileInfo>

void registerGeneratedPlugins(PluginRegistry& registry, std::function<void()> keptForThisRun)
{
    registry.registerPlugin<CredentialStore>(PluginRegistry::secureStorage, [keptForThisRun] {
        auto store = std::make_shared<KeychainCredentialStore>(QStringLiteral("com.vantrel.pantrix"));
        store->setMemoryNotice(keptForThisRun);
        return store;
    });
    registry.registerPlugin<PackageInfo>(PluginRegistry::packageInfo, [] {
        auto info = std::make_shared<PackageInfo>();
        info->appName = QCoreApplication::applicationName();
        info->packageName = QStringLiteral("com.vantrel.pantrix");
        info->version = QCoreApplication::applicationVersion();
        info->buildNumber = QStringLiteral("1");
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        // Not every file system records a birth time; without one, install and update time are
        // both the last modification.
        info->installTime = exe.birthTime().isValid() ? exe.birthTime() : exe.lastModified();
        info->updateTime = exe.lastModified();
        return info;
    });
    registry.registerPlugin<PreferencesStore>(PluginRegistry::preferences, [] {
        // The default path applies only when the variable is not set at all.
        const QString path = qEnvironmentVariable("PANTRIX_PREFERENCES_FILE", FilePreferencesStore::defaultFilePath());
        return std::make_shared<FilePreferencesStore>(path);
    });
}
