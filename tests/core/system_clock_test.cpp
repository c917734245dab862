#include "vantrel_core/platform/clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

/// Sets the process's time zone (a POSIX rule, so no zone files are needed)
/// for the scope, and the one before it back after.
class TimeZone {
public:
    explicit TimeZone(const char* rule) : previous(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", rule);
        tzset();
    }
    ~TimeZone()
    {
        if (had)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous;
    bool had;
};

UtcTime utc(const char* iso) { return *UtcTime::parseIso(QString::fromLatin1(iso)); }

// The remembered offsets are the offsets: around changes of offset on the
// hour and on the half hour (Lord Howe Island moves by 30 minutes), asked in
// an order that fills the memory before the instants next to a change.
TEST(SystemClock, LocalOffsetsAroundChangesOfOffset)
{
    struct Case {
        const char* zone;
        const char* at;
        int offset;
    };
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-03-31T00:59:59Z", 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-03-31T01:00:00Z", 7200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-03-31T00:50:00Z", 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-10-27T00:59:59Z", 7200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-10-27T01:00:00Z", 3600},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "2024-10-05T15:29:59Z", 37800},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "2024-10-05T15:30:00Z", 39600},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "2024-10-05T15:15:00Z", 37800},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "2024-10-05T15:44:59Z", 39600},
        {"UTC0", "1969-12-31T23:59:59Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.at);
        const TimeZone zone(c.zone);
        SystemClock clock; // a new one per zone: its memory lasts a minute
        // Fill the memory around the instant first, then ask for it twice.
        for (int minutes : {-30, -15, 15, 30})
            clock.localOffsetSeconds(utc(c.at) + std::chrono::minutes(minutes));
        EXPECT_EQ(clock.localOffsetSeconds(utc(c.at)), c.offset);
        EXPECT_EQ(clock.localOffsetSeconds(utc(c.at)), c.offset);
        EXPECT_EQ(c.offset, utc(c.at).toDateTime().toLocalTime().offsetFromUtc()) << "the case itself";
    }
}

} // namespace
