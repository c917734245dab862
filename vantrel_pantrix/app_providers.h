#pragma once

#include "vantrel_core/collapsed_groups.h"
#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_core/theme_mode_store.h"
#include "vantrel_pantrix/app_router.h"

#include <QString>

#include <memory>
#include <optional>

class LastLocation;
class Router;

// The app's shared objects, by name. The entry point overrides the stores that
// persist to the preferences store; everything else is built on first use.

/// The last location per user; memory only unless overridden.
extern const Provider<std::shared_ptr<LastLocation>> lastLocationProvider;
/// The theme mode store; memory only (system mode) unless overridden.
extern const Provider<std::shared_ptr<ThemeModeStore>> themeModeStoreProvider;
/// The current theme mode; reads the store once.
extern const NotifierProvider<ThemeModeController, ThemeMode> themeModeProvider;
/// The version text, "1.0.0 (1)".
extern const FutureProvider<QString> appVersionProvider;
/// The collapsed groups store; memory only unless overridden.
extern const Provider<std::shared_ptr<CollapsedGroupsStore>> collapsedGroupsStoreProvider;
/// The set of collapsed group keys; reads the store once.
extern const NotifierProvider<CollapsedGroups, CollapsedSet> collapsedGroupsProvider;
/// The saved order of stores, sections and items; memory only unless overridden.
extern const Provider<std::shared_ptr<SectionOrderStore>> sectionOrderStoreProvider;
/// The saved order; reads the store once.
extern const NotifierProvider<SectionOrder, SavedOrder> sectionOrderProvider;
/// The router, built once: follows the sign-in state through a refresh counter
/// and writes restorable locations to `LastLocation`.
extern const Provider<std::shared_ptr<Router>> routerProvider;

/// The user id of the current sign-in state: "guest", the user's id, or nothing.
std::optional<QString> userIdOf(ProviderContainer& container);
/// The stored location of the current user when there is one and it is restorable.
std::optional<QString> restorePage(ProviderContainer& container);
