/*
 * Prints the reason on stderr and returns false, which registerPlugin() passes on.
 */
#include "app_plugin_registry.h"

#include <cstdio>

bool PluginRegistry::reportFailure(const QString& name, const QString& why)
{
    std::fprintf(stderr, "Could not register the plug-in %s: %s\n", qPrintable(name), qPrintable(why));
    return false;
}
