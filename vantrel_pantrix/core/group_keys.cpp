/*
 * Builds placeholder groups whose ids derive from the list or store id, so repeated calls give
 * equal ids.
 */
#include "vantrel_pantrix/core/group_keys.h"

Store unknownStoreFor(const QString& listId)
{
    return Store{QStringLiteral("unknown-store-group:") + listId, QStringLiteral("Unknown Store"), 0, std::nullopt};
}

Section unknownSectionFor(const QString& storeId)
{
    return Section{QStringLiteral("unknown-group:") + storeId, storeId, QStringLiteral("Unknown"), 0, std::nullopt};
}
