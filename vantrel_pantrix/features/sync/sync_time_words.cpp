/*
 * Puts an instant into words by shifting it and the current time by their own local offsets, then
 * comparing calendar dates.
 */
#include "sync_time_words.h"

#include <QDate>
#include <QLocale>

QString whenText(UtcTime at, int offsetAt, UtcTime now, int offsetNow)
{
    // The wall-clock times, read as if they were UTC.
    const QDateTime local = (at + std::chrono::seconds(offsetAt)).toDateTime().toUTC();
    const QDate today = (now + std::chrono::seconds(offsetNow)).toDateTime().toUTC().date();
    const QString time = local.time().toString(QStringLiteral("HH:mm"));
    const QLocale english(QLocale::English);
    // Counts dates, not elapsed hours: 23:50 seen at 00:10 gives 1, "yesterday". A date after
    // today gives a negative number and takes the dated form.
    const qint64 daysBefore = local.date().daysTo(today);
    if (daysBefore == 0)
        return QStringLiteral("today at ") + time;
    if (daysBefore == 1)
        return QStringLiteral("yesterday at ") + time;
    const QString format = local.date().year() == today.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy");
    return QStringLiteral("on ") + english.toString(local.date(), format) + QStringLiteral(" at ") + time;
}
