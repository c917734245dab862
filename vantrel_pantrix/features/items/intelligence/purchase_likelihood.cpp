/*
 * Scores how due an item is from its past check-off times, and ranks a history by that score. The
 * times are sorted, the latest intervals give a mean and a sample deviation, and these are placed
 * on a normal curve together with the time since the last check-off. Ranking repeats this for the
 * keys that are not excluded, then sorts and cuts the list. The functions share no state beyond
 * constants.
 */
#include "vantrel_pantrix/features/items/intelligence/purchase_likelihood.h"

#include <algorithm>
#include <cmath>

using std::chrono::microseconds;

namespace {

constexpr microseconds defaultInterval = std::chrono::days(30);
constexpr microseconds smallestSpread = std::chrono::days(2);
constexpr qsizetype maxIntervals = 10;
constexpr double spreadFactor = 0.25;
constexpr double confidenceFloor = 0.1;
constexpr double overdueDecay = 8.0;

std::optional<microseconds> meanOf(const QList<microseconds>& intervals)
{
    if (intervals.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (microseconds d : intervals)
        sum += d.count();
    return microseconds(sum / intervals.size());
}

std::optional<microseconds> sampleStdDevOf(const QList<microseconds>& intervals, microseconds mean)
{
    // The sum of squares is divided by n - 1, which would be zero for a single interval.
    if (intervals.size() < 2)
        return std::nullopt;
    double squares = 0.0;
    for (microseconds d : intervals) {
        const double diff = double(d.count() - mean.count());
        squares += diff * diff;
    }
    return microseconds(std::llround(std::sqrt(squares / double(intervals.size() - 1))));
}

} // namespace

QList<UtcTime> sortChecks(QList<UtcTime> times)
{
    std::sort(times.begin(), times.end());
    return times;
}

std::optional<PurchaseStats> computePurchaseStats(const QList<UtcTime>& times, UtcTime now)
{
    const QList<UtcTime> sorted = sortChecks(times);
    if (sorted.isEmpty())
        return std::nullopt;

    QList<microseconds> intervals;
    // With 15 times, first is 5, which leaves the ten latest intervals. The count below still
    // covers all 15.
    const qsizetype first = std::max<qsizetype>(1, sorted.size() - maxIntervals);
    for (qsizetype i = first; i < sorted.size(); ++i)
        intervals.append(sorted[i] - sorted[i - 1]);

    const std::optional<microseconds> mean = meanOf(intervals);
    const std::optional<microseconds> stdDev =
        mean ? sampleStdDevOf(intervals, *mean) : std::nullopt;
    // A last check-off later than `now` counts as zero time ago.
    const microseconds since = std::max(microseconds(0), now - sorted.last());

    const int count = int(sorted.size());
    return PurchaseStats{count, likelihoodOf(count, mean, since, stdDev)};
}

double likelihoodOf(int count, std::optional<microseconds> mean, microseconds since,
                    std::optional<microseconds> stdDev)
{
    if (count < 1)
        return 0.0;
    // Two check-offs give 0.5 and ten give 0.9. One would give 0 and is lifted to 0.1, so that the
    // item can still be ranked.
    const double confidence = std::max(1.0 - 1.0 / count, confidenceFloor);
    const double m = double(mean.value_or(defaultInterval).count());
    // A mean of 30 days gives a spread of at least 7.5 days. A mean of 4 days gives only 1, so the
    // 2-day minimum applies; that minimum also keeps the divisor below above zero.
    const double spread = std::max({stdDev ? double(stdDev->count()) : 0.0, spreadFactor * m,
                                    double(smallestSpread.count())});
    const double s = double(since.count());
    // z is at most 0 and peaks when s equals m, where the doubled curve reaches 1 and the score
    // equals the confidence. Lateness counts an eighth as much: with a spread of 7.5 days, being
    // 7.5 days early or 60 days late both give z = -1, a factor of about 0.32.
    const double z = s <= m ? (s - m) / spread : (m - s) / (overdueDecay * spread);
    return std::clamp(confidence * 2.0 * normalCumulativeDistribution(z), 0.0, 1.0);
}

double normalCumulativeDistribution(double x)
{
    const double y = x / 1.4142135623730951;
    const double sign = y >= 0 ? 1.0 : -1.0;
    // The polynomial holds for non-negative arguments; erf is odd, so the sign is put back at the
    // end.
    const double a = std::abs(y);
    const double t = 1.0 / (1.0 + 0.3275911 * a);
    const double erf =
        1.0
        - (((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t
            + 0.254829592)
           * t)
              * std::exp(-a * a);
    return 0.5 * (1.0 + sign * erf);
}

QList<LikelyItem> rankLikelyItems(const CheckHistory& history, UtcTime now,
                                  const QSet<QString>& excluded, qsizetype limit)
{
    QList<LikelyItem> items;
    if (limit <= 0)
        return items;
    for (auto it = history.cbegin(); it != history.cend(); ++it) {
        if (excluded.contains(it.key().toLower()))
            continue;
        // A key with an empty list of times has no stats and is left out.
        if (const auto stats = computePurchaseStats(it.value(), now))
            items.append(LikelyItem{it.key(), *stats});
    }
    std::stable_sort(items.begin(), items.end(), [](const LikelyItem& a, const LikelyItem& b) {
        if (a.stats.likelihood != b.stats.likelihood)
            return a.stats.likelihood > b.stats.likelihood;
        if (a.stats.count != b.stats.count)
            return a.stats.count > b.stats.count;
        // The last tie-break is by name, so equal scores do not depend on the order of insertion.
        return a.key.toLower() < b.key.toLower();
    });
    if (items.size() > limit)
        items.resize(limit);
    return items;
}
