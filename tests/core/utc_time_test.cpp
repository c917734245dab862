/*
 * Pins down how UtcTime reads ISO text and writes it back: in UTC, with three decimals, or six
 * when there are microseconds beyond the millisecond. Offsets are folded into the instant, and
 * text that is no real date and time gives no value.
 */
#include "vantrel_core/platform/utc_time.h"

#include <gtest/gtest.h>

TEST(UtcTime, FormatsMillisecondsAndMicrosecondsWhenPresent)
{
    const auto base = UtcTime::parseIso(u"2024-03-05T07:08:09.123Z");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->toIso(), QStringLiteral("2024-03-05T07:08:09.123Z"));
    EXPECT_EQ(UtcTime::fromMicros(base->micros() + 456).toIso(), QStringLiteral("2024-03-05T07:08:09.123456Z"));
    EXPECT_EQ(UtcTime::fromMillis(0).toIso(), QStringLiteral("1970-01-01T00:00:00.000Z"));
    // One microsecond before the epoch has to borrow from the day before, so a negative count is
    // rounded down to the second, not towards zero.
    EXPECT_EQ(UtcTime::fromMicros(-1).toIso(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
    for (const char16_t* text : {u"0001-01-01T00:00:00.000Z", u"9999-12-31T23:59:59.999999Z"}) {
        const auto t = UtcTime::parseIso(QStringView(text));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->toIso(), QString::fromUtf16(text));
    }
}

TEST(UtcTime, ParsesInstantsWithOffsets)
{
    struct Case {
        const char16_t* text;
        const char16_t* utc;
    };
    // A seventh decimal is cut off, not rounded. The offset is subtracted: 00:30 at -0130 is 02:00
    // UTC, and midnight of 1 March at +01 is 23:00 on 29 February, 2024 being a leap year. Text
    // without a zone counts as UTC.
    const Case cases[] = {
        {u"2024-03-05T07:08:09Z", u"2024-03-05T07:08:09.000Z"},
        {u"2024-03-05T07:08:09.5Z", u"2024-03-05T07:08:09.500Z"},
        {u"2024-03-05T07:08:09.1234567Z", u"2024-03-05T07:08:09.123456Z"},
        {u"2024-03-05T07:08:09+02:00", u"2024-03-05T05:08:09.000Z"},
        {u"2024-03-05T00:30:00-0130", u"2024-03-05T02:00:00.000Z"},
        {u"2024-03-01T00:00:00+01", u"2024-02-29T23:00:00.000Z"},
        {u"2024-03-05 07:08", u"2024-03-05T07:08:00.000Z"},
    };
    for (const auto& c : cases) {
        const auto t = UtcTime::parseIso(QStringView(c.text));
        ASSERT_TRUE(t) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(t->toIso(), QString::fromUtf16(c.utc));
    }
}

TEST(UtcTime, RejectsInvalidText)
{
    for (const char16_t* text : {u"", u"yesterday", u"2024-02-30T00:00:00Z", u"2023-02-29T00:00:00Z",
                                 u"2024-13-01T00:00:00Z", u"2024-01-01T24:00:00Z", u"2024-01-01T00:00:00.Z",
                                 u"2024-01-01T00:00:00Zjunk", u"2024-01-01"}) {
        EXPECT_FALSE(UtcTime::parseIso(QStringView(text))) << QString::fromUtf16(text).toStdString();
    }
}
