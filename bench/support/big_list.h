// The big list the list-screen and start-up benchmarks run over: 20 stores with
// 10 sections each and `total` items spread over the sections, the first half
// unchecked (at most the list's limit), the rest checked off within the last
// ten hours before `at`.
#pragma once

#include "vantrel_core/platform/utc_time.h"
#include "vantrel_pantrix/features/offline/cache_snapshot.h"

#include <QString>

CacheSnapshot bigListSnapshot(const QString& listId, const QString& owner, int total, UtcTime at);
