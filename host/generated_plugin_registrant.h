#pragma once

class PluginRegistry;

/// Registers the native plug-ins, in order: the secure credential store over
/// the keychain, package information, the preferences store. A plug-in that
/// fails is reported on the console and the others still register.
void registerGeneratedPlugins(PluginRegistry& registry);
