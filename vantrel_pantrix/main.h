#pragma once

#include "vantrel_core/platform/provider_container.h"

#include <memory>
#include <vector>

class CredentialStore;
class PluginRegistry;
class PreferencesStore;
class QQuickView;
class VantrelPantrixApp;

/// The app's entry point, run by the host in its window: prepares the toolkit,
/// opens the preferences store and, once it is open, shows the root view with
/// the container's overrides. The app-side plug-ins are registered first.
void runVantrelPantrix(QQuickView* window, PluginRegistry& registry);

/// The container's overrides at start-up, in their fixed order.
std::vector<Override> startupOverrides(std::shared_ptr<PreferencesStore> preferences,
                                       std::shared_ptr<CredentialStore> credentials);

/// Makes the root view over the container in the window; the app object lives as long as the window.
VantrelPantrixApp* showRootView(QQuickView* window, std::shared_ptr<ProviderContainer> container);
/// Makes the root view over an app made before.
void showRootView(QQuickView* window, VantrelPantrixApp* app);

/// Applies the app's style and locale to the toolkit, once; before any view is loaded.
void initialiseToolkit();
