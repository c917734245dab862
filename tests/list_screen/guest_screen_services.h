#pragma once

#include "vantrel_core/collapsed_groups.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/fake_clock.h"

#include <memory>

/// What a guest's list screen works with: the engine, fresh collapsed groups
/// and section order, and the catalog for suggestions and guesses.
inline ListScreenState::Services guestScreenServices(std::shared_ptr<OfflineSync> sync,
                                                     std::shared_ptr<FakeClock> clock,
                                                     const QList<Suggestion>& catalog)
{
    ListScreenState::Services services;
    services.sync = std::move(sync);
    services.collapsed = std::make_shared<CollapsedGroups>(std::make_shared<CollapsedGroupsStore>());
    services.order = std::make_shared<SectionOrder>(std::make_shared<SectionOrderStore>());
    services.catalog = catalog;
    services.guesser = std::make_shared<CategoryGuesser>(catalog);
    services.clock = std::move(clock);
    return services;
}
