/*
 * Converts between a count of microseconds since 1970 and ISO-8601 text. `parseIso` reads the
 * fields left to right through `Reader`, checks their ranges, then builds the count with
 * `daysFromCivil`; `toIso` splits the count into day and time of day and gets the date back from
 * `civilFromDays`. The two date functions are inverses and count years from March, which puts the
 * leap day last. Times before 1970 are rounded down to a day, so the time of day is not negative.
 */
#include "utc_time.h"

#include <chrono>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February belong to the previous March-based year, so 1970-01-01 becomes year
    // 1969, era 4, year of era 369, day 306; the sum 584388 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted to round down: year -1 gives
    // era -1 and year of era 399, not era 0 and -1.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 to February = 11; the -3 wraps in unsigned arithmetic and lands in
    // that range. January 1 gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far before dividing by 365: day 135080 of an era gives
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(qint64 y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

constexpr qint64 kMicrosPerDay = 86'400'000'000LL;

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end matches no digit or separator that `parseIso` asks for, so
    // truncated text fails without its own check.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void skip() { ++m_pos; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = peek();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
            skip();
        }
        return value;
    }
    bool isDigit() const { return peek() >= u'0' && peek() <= u'9'; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

UtcTime UtcTime::fromDateTime(const QDateTime& dateTime)
{
    return fromMillis(dateTime.toMSecsSinceEpoch());
}

UtcTime UtcTime::systemNow()
{
    using namespace std::chrono;
    return fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QDateTime UtcTime::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC);
}

QString UtcTime::toIso() const
{
    // Division and remainder truncate towards zero, so a negative remainder borrows a day: -1
    // microsecond becomes day -1 with 86399999999 left, 1969-12-31T23:59:59.999999Z.
    qint64 days = m_micros / kMicrosPerDay;
    qint64 rest = m_micros % kMicrosPerDay;
    if (rest < 0) {
        rest += kMicrosPerDay;
        --days;
    }
    const Civil date = civilFromDays(days);
    const qint64 seconds = rest / 1'000'000;
    const qint64 micros = rest % 1'000'000;
    if (date.year < 0 || date.year > 9999) {
        QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                           .arg(date.year, 4, 10, QLatin1Char('0'))
                           .arg(date.month, 2, 10, QLatin1Char('0'))
                           .arg(date.day, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                           .arg(micros / 1000, 3, 10, QLatin1Char('0'));
        if (micros % 1000 != 0)
            text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
        text += QLatin1Char('Z');
        return text;
    }
    // Four-digit years (all the times the app meets) are written digit by
    // digit: caches encode thousands of these at a time.
    char text[28];
    // The longest text is 27 characters, with six fraction digits; its length is passed on, so no
    // terminator is needed.
    char* at = text;
    // Fills from the right, so leading zeros appear: 7 in two digits gives "07".
    const auto put = [&at](qint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            at[i] = char('0' + value % 10);
            value /= 10;
        }
        at += digits;
    };
    put(date.year, 4);
    *at++ = '-';
    put(date.month, 2);
    *at++ = '-';
    put(date.day, 2);
    *at++ = 'T';
    put(seconds / 3600, 2);
    *at++ = ':';
    put(seconds / 60 % 60, 2);
    *at++ = ':';
    put(seconds % 60, 2);
    *at++ = '.';
    put(micros / 1000, 3);
    if (micros % 1000 != 0)
        put(micros % 1000, 3);
    *at++ = 'Z';
    return QString::fromLatin1(text, at - text);
}

std::optional<UtcTime> UtcTime::parseIso(QStringView text)
{
    Reader r(text.trimmed());
    const auto year = r.digits(4);
    if (!year || !r.take(u'-'))
        return std::nullopt;
    const auto month = r.digits(2);
    if (!month || !r.take(u'-'))
        return std::nullopt;
    const auto day = r.digits(2);
    // The month is checked before `daysInMonth`, which uses it as an array index.
    if (!day || *month < 1 || *month > 12 || *day < 1
        || static_cast<unsigned>(*day) > daysInMonth(*year, static_cast<unsigned>(*month)))
        return std::nullopt;
    if (!(r.take(u'T') || r.take(u't') || r.take(u' ')))
        return std::nullopt;
    const auto hour = r.digits(2);
    if (!hour || !r.take(u':'))
        return std::nullopt;
    const auto minute = r.digits(2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    qint64 micros = 0;
    if (r.take(u':')) {
        const auto s = r.digits(2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (r.take(u'.') || r.take(u',')) {
            if (!r.isDigit())
                return std::nullopt;
            // After six digits the scale is 0, so further ones are consumed without effect:
            // ".1234567" gives 123456.
            qint64 scale = 100'000;
            while (r.isDigit()) {
                const int digit = r.peek().unicode() - u'0';
                micros += digit * scale;
                scale /= 10;
                r.skip();
            }
        }
    }
    // 24:00:00 is not accepted; a leap second is not representable.
    if (*hour > 23 || *minute > 59 || second > 59)
        return std::nullopt;

    qint64 offsetSeconds = 0;
    if (r.take(u'Z') || r.take(u'z')) {
    } else if (r.peek() == u'+' || r.peek() == u'-') {
        // The sign is held apart from the hours so that "-00:30" gives -1800 seconds; a negated
        // zero hour would lose it.
        const int sign = r.peek() == u'-' ? -1 : 1;
        r.skip();
        const auto oh = r.digits(2);
        if (!oh)
            return std::nullopt;
        int om = 0;
        if (r.take(u':')) {
            const auto m = r.digits(2);
            if (!m)
                return std::nullopt;
            om = *m;
        } else if (r.isDigit()) {
            const auto m = r.digits(2);
            if (!m)
                return std::nullopt;
            om = *m;
        }
        if (*oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (*oh * 3600 + om * 60);
    }
    if (!r.atEnd())
        return std::nullopt;

    const qint64 days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    // May fall below 0 or past the day's end; the sum below carries it over: 00:30+01:00 gives
    // -1800, which is 23:30 the day before.
    const qint64 secondsOfDay = *hour * 3600 + *minute * 60 + second - offsetSeconds;
    const qint64 instant = days * kMicrosPerDay + secondsOfDay * 1'000'000 + micros;
    // An offset can move a time at the edge of the four-digit years out of
    // them; such an instant could not be written back in this form.
    if (instant < daysFromCivil(1, 1, 1) * kMicrosPerDay || instant >= daysFromCivil(10000, 1, 1) * kMicrosPerDay)
        return std::nullopt;
    return fromMicros(instant);
}
