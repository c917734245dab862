#pragma once

#include "app_plugin_registry.h"

#include <QDateTime>
#include <QString>

/// What the package-information plug-in tells about the installed app.
struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString installerStore;
    QDateTime installTime;
    QDateTime updateTime;
};

/// The path plug-in: where the app may keep its files. It has no native half.
class PathPlugin {
public:
    virtual ~PathPlugin() = default;
    virtual QString applicationSupportDirectory() const;
};

/// Registers the app-side halves of the path and preferences plug-ins. The
/// preferences half stands on the native store registered by the host; a
/// failure is printed on the console and start-up goes on.
void registerAppPlugins(PluginRegistry& registry);
