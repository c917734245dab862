#pragma once

#include "vantrel_core/platform/utc_time.h"

#include <QList>
#include <QString>

#include <functional>

/// The offset of local time from UTC at an instant, in seconds.
using LocalOffsetAt = std::function<int(UtcTime)>;

/// Why an item is offered for an empty add field, in plain words from its
/// check-off times: "usually every 9 days · last bought 11 days ago". The usual
/// interval is the mean of the latest intervals the likelihood uses; days are
/// counted in local calendar days. Empty for no times.
QString dueReason(const QList<UtcTime>& times, UtcTime now, const LocalOffsetAt& localOffset);
