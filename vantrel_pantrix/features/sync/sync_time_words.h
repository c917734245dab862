#pragma once

#include "vantrel_core/platform/utc_time.h"

#include <QString>

/// When something happened, in local time as a person says it: "today at 14:05",
/// "yesterday at 09:12", "on 12 Dec at 14:05", "on 30 Dec 2025 at 08:00" (another
/// year). `offsetAt` and `offsetNow` are the local offsets from UTC in seconds at
/// the two instants.
QString whenText(UtcTime at, int offsetAt, UtcTime now, int offsetNow);
