// Why an item is offered for an empty add field, said from its check-off times.
#include "vantrel_pantrix/features/items/intelligence/due_reason.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
constexpr std::chrono::hours day(24);

struct ReasonCase {
    const char* label;
    /// Check-offs, as hours before now.
    std::vector<int> hoursAgo;
    int localOffset;
    const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.label; }

class DueReasonCases : public testing::TestWithParam<ReasonCase> {};

TEST_P(DueReasonCases, SaysTheUsualIntervalAndTheLastPurchase)
{
    const ReasonCase& c = GetParam();
    // 2026-03-10 12:00 UTC.
    const UtcTime now = UtcTime::parseIso(u"2026-03-10T12:00:00Z").value();
    QList<UtcTime> times;
    for (int hours : c.hoursAgo)
        times << now - std::chrono::hours(hours);
    const int offset = c.localOffset;
    EXPECT_EQ(dueReason(times, now, [offset](UtcTime) { return offset; }), QString::fromUtf8(c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    Wording, DueReasonCases,
    testing::Values(
        ReasonCase{"every 9 days, 11 days ago", {11 * 24, 20 * 24, 29 * 24}, 0,
                   "usually every 9 days · last bought 11 days ago"},
        ReasonCase{"times in any order", {29 * 24, 11 * 24, 20 * 24}, 0,
                   "usually every 9 days · last bought 11 days ago"},
        ReasonCase{"a whole number of weeks", {3 * 24, 17 * 24, 31 * 24}, 0,
                   "usually every 2 weeks · last bought 3 days ago"},
        ReasonCase{"one week", {2 * 24, 9 * 24}, 0, "usually every week · last bought 2 days ago"},
        ReasonCase{"about daily", {30, 54, 80}, 0, "usually every day · last bought yesterday"},
        ReasonCase{"the mean rounds to whole days", {2 * 24, 2 * 24 + 200}, 0,
                   "usually every 8 days · last bought 2 days ago"},
        ReasonCase{"one check-off only", {5 * 24}, 0, "bought once · last bought 5 days ago"},
        ReasonCase{"earlier today", {3}, 0, "bought once · last bought today"},
        // 12:00 UTC at -10 h is 02:00; 14 hours earlier is 12:00 the day before, locally.
        ReasonCase{"yesterday by the local calendar", {14}, -36000, "bought once · last bought yesterday"},
        // The same 14 hours in UTC is still the same day.
        ReasonCase{"the same day in UTC", {11}, 0, "bought once · last bought today"},
        ReasonCase{"a check-off in the future counts as today", {-5}, 0, "bought once · last bought today"},
        // Only the latest 10 intervals count, as for the likelihood: the long gap
        // at the start (100 days) is left out.
        ReasonCase{"the latest ten intervals",
                   {4 * 24, 8 * 24, 12 * 24, 16 * 24, 20 * 24, 24 * 24, 28 * 24, 32 * 24, 36 * 24, 40 * 24, 44 * 24,
                    144 * 24},
                   0, "usually every 4 days · last bought 4 days ago"}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return "case" + std::to_string(info.index); });

TEST(DueReason, NoTimesNoReason)
{
    EXPECT_EQ(dueReason({}, UtcTime::fromMillis(0), [](UtcTime) { return 0; }), QString());
}

} // namespace
