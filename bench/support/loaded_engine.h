// The engine the benchmarks run over: the system's clock and randomness,
// preferences in memory, and a list loaded as the service sent it.
#pragma once

#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <chrono>
#include <memory>

class LoadedSync final : public OfflineSync {
public:
    using OfflineSync::OfflineSync;
    void load(const CacheSnapshot& snapshot) { applyState(snapshot); }
};

struct LoadedEngine {
    explicit LoadedEngine(const QString& userId = QStringLiteral("user"))
        : engine(std::make_shared<LoadedSync>(userId, nullptr, cache, std::chrono::milliseconds(0), clock, random))
    {
    }

    SystemClock clock;
    SystemRandomSource random;
    MemoryPreferencesStore prefs;
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(prefs, clock);
    std::shared_ptr<LoadedSync> engine;
};
