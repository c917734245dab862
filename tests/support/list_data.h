#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

class ListRepository;
class OfflineSync;

/// Everything one person sees of their lists: the lists with their items,
/// stores and sections (keyed by list id).
struct ListData {
    std::vector<ShoppingList> lists;
    std::map<QString, std::vector<ListItem>> items;
    std::map<QString, std::vector<Store>> stores;
    std::map<QString, std::vector<Section>> sections;
};

/// The service's data for the repository's account, fetched list by list over
/// the list endpoints (not through the sync endpoint the engine uses). Waits
/// by running a local event loop; throws what the requests throw.
ListData fetchServiceData(ListRepository& repository);

/// What the engine's projections show.
ListData projectedData(const OfflineSync& engine);

/// The data as text, one record per line in id order (stores and sections
/// without their list id, which only the sync answers carry), so that two
/// copies compare with a readable difference.
std::string describe(const ListData& data);
