#pragma once

#include "vantrel_core/platform/provider_container.h"

#include <memory>

class SnackBarHost;

/// The notices at the bottom of the screens, timed by the platform clock.
extern const Provider<std::shared_ptr<SnackBarHost>> snackBarHostProvider;
