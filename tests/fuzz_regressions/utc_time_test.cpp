// Times that once parsed but could not be written back.
#include "vantrel_core/platform/utc_time.h"

#include <gtest/gtest.h>

namespace {

TEST(IsoTime, InstantsOutsideTheFourDigitYearsAreRefused)
{
    // The offset is what pushes these out: 23:59:59-01:00 on the last day of 9999 is 00:59:59 UTC
    // in year 10000.
    for (const char* text : {"0000-01-01T00:00+02", "0001-01-01T00:00:00+00:01", "9999-12-31T23:59:59-01:00"})
        EXPECT_FALSE(UtcTime::parseIso(QString::fromLatin1(text)).has_value()) << text;
}

TEST(IsoTime, TheEdgesOfTheFourDigitYearsStillReadAndWriteBack)
{
    // The last text is exactly the first instant of year 1 once its hour of offset is taken off.
    for (const char* text : {"0001-01-01T00:00:00Z", "9999-12-31T23:59:59.999999Z", "0001-01-01T01:00+01:00"}) {
        const auto time = UtcTime::parseIso(QString::fromLatin1(text));
        ASSERT_TRUE(time.has_value()) << text;
        EXPECT_EQ(UtcTime::parseIso(time->toIso()), time) << text;
    }
}

} // namespace
