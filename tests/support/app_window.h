#pragma once

#include "support/quick_window.h"

#include "vantrel_core/platform/provider_container.h"

#include <QSize>

#include <memory>
#include <vector>

class AuthController;
class MemoryCredentialStore;
class MemoryPreferencesStore;
class VantrelPantrixApp;

/// The app's real root view in an offscreen window, over a container with the
/// start-up overrides (memory stores) and the test's own overrides after them.
/// `ui` finds and drives its items.
class AppWindow {
public:
    std::shared_ptr<MemoryPreferencesStore> preferences;
    std::shared_ptr<MemoryCredentialStore> credentials;
    QuickWindow ui;
    VantrelPantrixApp* app = nullptr;

    AppWindow();
    ~AppWindow();

    /// Shows the root view at the size; false when the window could not be shown.
    bool start(std::vector<Override> extra = {}, QSize size = {480, 720});
    /// Lets started work finish and closes the window (the destructor does it
    /// too): call it first where the test's own clock or server die earlier.
    void stop();

    ProviderContainer& container();
    std::shared_ptr<AuthController> auth();
    /// The router's current location.
    QString location() const;
};
