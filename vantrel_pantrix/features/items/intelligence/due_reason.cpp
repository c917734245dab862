/*
 * Builds a short English phrase from an item's check-off times. The times are sorted first; the
 * newest gives the "last bought" part and the mean of the latest gaps gives the "usually" part. A
 * single time has no gap, so "bought once" stands in for the interval.
 */
#include "due_reason.h"

#include "vantrel_pantrix/features/items/intelligence/purchase_likelihood.h"

#include <cmath>

namespace {

constexpr qint64 dayMicros = 86'400'000'000LL;
// As many intervals as the likelihood takes into account.
constexpr qsizetype usedIntervals = 10;

QString count(qint64 n, const char* one, const char* many)
{
    return n == 1 ? QString::fromLatin1(one) : QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(many));
}

QString usually(qint64 meanMicros)
{
    // Rounded to the nearest day, so a mean of 9.6 days reads as 10 and anything below 1.5 days as
    // "every day".
    const qint64 days = std::llround(double(meanMicros) / double(dayMicros));
    if (days <= 1)
        return QStringLiteral("usually every day");
    if (days % 7 == 0)
        return QStringLiteral("usually every ") + count(days / 7, "week", "weeks");
    return QStringLiteral("usually every ") + count(days, "day", "days");
}

qint64 localDay(UtcTime at, const LocalOffsetAt& localOffset)
{
    // The offset is asked for at the instant itself, so two times on either side of a clock change
    // each get their own.
    const qint64 micros = at.micros() + qint64(localOffset(at)) * 1'000'000;
    // Whole days, rounded down also before 1970.
    return micros >= 0 ? micros / dayMicros : -((-micros + dayMicros - 1) / dayMicros);
}

QString lastBought(UtcTime last, UtcTime now, const LocalOffsetAt& localOffset)
{
    // Calendar days count, not spans of 24 hours: 23:00 to 01:00 is "yesterday". A time after
    // `now` gives zero or less and reads as "today".
    const qint64 days = localDay(now, localOffset) - localDay(last, localOffset);
    if (days <= 0)
        return QStringLiteral("last bought today");
    if (days == 1)
        return QStringLiteral("last bought yesterday");
    return QStringLiteral("last bought %1 days ago").arg(days);
}

} // namespace

QString dueReason(const QList<UtcTime>& times, UtcTime now, const LocalOffsetAt& localOffset)
{
    if (times.isEmpty())
        return {};
    const QList<UtcTime> sorted = sortChecks(times);
    const QString last = lastBought(sorted.last(), now, localOffset);
    if (sorted.size() < 2)
        return QStringLiteral("bought once · ") + last;
    // Interval i runs from time i - 1 to time i, hence the lower bound of 1. With 15 times, first
    // is 5 and the last ten intervals are averaged.
    const qsizetype first = std::max<qsizetype>(1, sorted.size() - usedIntervals);
    qint64 sum = 0;
    for (qsizetype i = first; i < sorted.size(); ++i)
        sum += (sorted[i] - sorted[i - 1]).count();
    return usually(sum / (sorted.size() - first)) + QStringLiteral(" · ") + last;
}
