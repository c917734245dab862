#pragma once

#include "vantrel_core/platform/utc_time.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// How likely an item is due to be bought again, from the times it was checked off.

/// Check-off times per item key (the trimmed, lower-cased item name).
using CheckHistory = QMap<QString, QList<UtcTime>>;

struct PurchaseStats {
    int count = 0;            ///< the number of check-off times given
    double likelihood = 0.0;  ///< from 0 to 1

    friend bool operator==(const PurchaseStats&, const PurchaseStats&) = default;
};

struct LikelyItem {
    QString key;
    PurchaseStats stats;

    friend bool operator==(const LikelyItem&, const LikelyItem&) = default;
};

/// A new list with the same times in ascending order.
QList<UtcTime> sortChecks(QList<UtcTime> times);

/// The stats of one item's check-off times at `now`; none for no times.
std::optional<PurchaseStats> computePurchaseStats(const QList<UtcTime>& times, UtcTime now);

/// The likelihood (0 to 1) that an item checked off `count` times, with the given mean
/// interval and spread, is due `since` after its latest check-off.
double likelihoodOf(int count, std::optional<std::chrono::microseconds> mean,
                    std::chrono::microseconds since,
                    std::optional<std::chrono::microseconds> stdDev);

/// The standard normal distribution function (Abramowitz and Stegun 7.1.26).
double normalCumulativeDistribution(double x);

/// The history's items by likelihood, highest first, without the excluded
/// (lower-cased) names; at most `limit` items.
QList<LikelyItem> rankLikelyItems(const CheckHistory& history, UtcTime now,
                                  const QSet<QString>& excluded, qsizetype limit);
