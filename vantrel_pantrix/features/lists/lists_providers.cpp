/*
 * Builds the snack bar host on the clock of the platform that offlinePlatformProvider gives,
 * watching that provider.
 */
#include "vantrel_pantrix/features/lists/lists_providers.h"

#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"

const Provider<std::shared_ptr<SnackBarHost>> snackBarHostProvider{"snackBarHostProvider", [](Ref& ref) {
    return std::make_shared<SnackBarHost>(ref.watch(offlinePlatformProvider).clock);
}};
