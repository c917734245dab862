#pragma once

#include <functional>

class PluginRegistry;

/// Registers the native plug-ins, in order: the secure credential store over
/// the keychain, package information, the preferences store. A plug-in that
/// fails is reported on the console and the others still register.
/// `keptForThisRun` is called once when, without a keychain, the sign-in is
/// kept in memory for this run only.
void registerGeneratedPlugins(PluginRegistry& registry, std::function<void()> keptForThisRun = {});
