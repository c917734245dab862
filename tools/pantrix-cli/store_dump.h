#pragma once

#include "vantrel_core/platform/json_read.h"

#include <QString>

struct CacheSnapshot;
class OfflineSync;

// The data of one user as JSON: {"user", "lists": [{"id", "name", "items": [...]}],
// "ops": [...], "highestEdit"}. Items are what the screens would show (the
// service's copy with the queued operations replayed); "ops" is the outbox.

/// What a stored snapshot holds.
Json dumpSnapshot(const QString& user, const CacheSnapshot& snapshot);
/// What a running engine holds.
Json dumpEngine(const OfflineSync& engine);
