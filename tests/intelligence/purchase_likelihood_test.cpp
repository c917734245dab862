#include "vantrel_pantrix/features/items/intelligence/purchase_likelihood.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono;

namespace {

const UtcTime now = UtcTime::fromMillis(1'765'000'000'000);

UtcTime daysAgo(double days)
{
    return now - microseconds(std::llround(days * 86'400'000'000.0));
}

struct LikelihoodCase {
    const char* what;
    QList<UtcTime> times;
    int count;
    double likelihood;
    double tolerance;
};

void PrintTo(const LikelihoodCase& c, std::ostream* os) { *os << c.what; }

class PurchaseStatsTest : public ::testing::TestWithParam<LikelihoodCase> {};

TEST_P(PurchaseStatsTest, GivesTheLikelihood)
{
    const auto& c = GetParam();
    const auto stats = computePurchaseStats(c.times, now);
    ASSERT_TRUE(stats.has_value());
    EXPECT_EQ(stats->count, c.count);
    EXPECT_NEAR(stats->likelihood, c.likelihood, c.tolerance);
}

QList<UtcTime> weekly(int times, double lastDaysAgo)
{
    QList<UtcTime> list;
    for (int i = times - 1; i >= 0; --i)
        list.append(daysAgo(lastDaysAgo + 7.0 * i));
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Values, PurchaseStatsTest,
    ::testing::Values(
        // No interval: 30 days expected, spread 7.5 days, confidence 0.1.
        LikelihoodCase{"once, 30 days ago", {daysAgo(30)}, 1, 0.1, 1e-8},
        LikelihoodCase{"once, just now", {now}, 1, 6.334e-6, 1e-8},
        // Three weekly check-offs: spread is the 2-day floor, confidence 2/3.
        LikelihoodCase{"weekly, due now", weekly(3, 7), 3, 2.0 / 3.0, 1e-6},
        LikelihoodCase{"weekly, 5 days on", weekly(3, 5), 3, 0.2116, 1e-3},
        LikelihoodCase{"weekly, 15 days on", weekly(3, 15), 3, 0.4114, 1e-3},
        // Two check-offs: a mean but no deviation; spread 0.25 x 20 days = 5 days, z = -2.
        LikelihoodCase{"twice, 20 days apart", {daysAgo(30), daysAgo(10)}, 2, 0.5 * 2 * 0.02275, 1e-4},
        // Only the last 10 intervals count: the old 100-day gap is ignored.
        LikelihoodCase{"12 times",
                       [] {
                           auto l = weekly(11, 7);
                           l.prepend(daysAgo(7 + 70 + 100));
                           return l;
                       }(),
                       12, 1.0 - 1.0 / 12.0, 1e-6},
        // Intervals of 10 and 30 days: mean 20 days, sample deviation 14.1 days (the
        // population's would be 10); 10 days on, z = -10 / 14.1, confidence 2/3.
        LikelihoodCase{"uneven intervals", {daysAgo(50), daysAgo(40), daysAgo(10)}, 3, 2.0 / 3.0 * 2 * 0.23975, 1e-4},
        // Unordered input and a check-off in the future (since counts as 0).
        LikelihoodCase{"future check-off", {now + days(1), daysAgo(6)}, 2, 0.5 * 2 * 2.3263e-4, 1e-6}));

TEST(PurchaseLikelihoodTest, NoTimesGiveNoStats)
{
    EXPECT_FALSE(computePurchaseStats({}, now).has_value());
}

TEST(PurchaseLikelihoodTest, LikelihoodOfEdgeValues)
{
    EXPECT_EQ(likelihoodOf(0, std::nullopt, days(30), std::nullopt), 0.0);
    // A large deviation widens the spread: z = -10/20, confidence 0.5.
    EXPECT_NEAR(likelihoodOf(2, days(20), days(10), days(20)), 0.5 * 2 * 0.308538, 1e-5);
    // Confidence at the expected date.
    EXPECT_NEAR(likelihoodOf(11, days(7), days(7), std::nullopt), 1.0 - 1.0 / 11.0, 1e-6);
}

TEST(PurchaseLikelihoodTest, NormalDistributionFunction)
{
    EXPECT_NEAR(normalCumulativeDistribution(0.0), 0.5, 1e-8);
    EXPECT_NEAR(normalCumulativeDistribution(-1.0), 0.158655, 1e-6);
    EXPECT_NEAR(normalCumulativeDistribution(1.96), 0.975002, 1e-6);
    EXPECT_NEAR(normalCumulativeDistribution(-8.0), 0.0, 1e-12);
}

TEST(PurchaseLikelihoodTest, SortChecksReturnsASortedCopy)
{
    const QList<UtcTime> times{daysAgo(1), daysAgo(3), daysAgo(2)};
    EXPECT_EQ(sortChecks(times), (QList<UtcTime>{daysAgo(3), daysAgo(2), daysAgo(1)}));
    EXPECT_EQ(times.first(), daysAgo(1));
}

TEST(PurchaseLikelihoodTest, RankingOrdersByLikelihoodThenCountThenKey)
{
    const CheckHistory history{
        {"milk", weekly(3, 7)},        // 0.667, due now
        {"bread", weekly(3, 15)},      // 0.411
        {"zucchini", {daysAgo(30)}},   // 0.1, one time
        {"apples", {daysAgo(30)}},     // 0.1, one time: before zucchini by key
        {"cheese", weekly(2, 7)},      // two times, due now: 0.5
        {"eggs", weekly(11, 7)},       // excluded despite the highest likelihood
    };
    const auto ranked = rankLikelyItems(history, now, {"eggs"}, 10);
    QStringList keys;
    for (const auto& item : ranked)
        keys.append(item.key);
    EXPECT_EQ(keys, (QStringList{"milk", "cheese", "bread", "apples", "zucchini"}));
    EXPECT_EQ(ranked.first().stats.count, 3);

    EXPECT_EQ(rankLikelyItems(history, now, {}, 2).size(), 2);
    EXPECT_TRUE(rankLikelyItems(history, now, {}, 0).isEmpty());
    EXPECT_TRUE(rankLikelyItems({}, now, {}, 10).isEmpty());
}

TEST(PurchaseLikelihoodTest, EqualLikelihoodsPreferTheHigherCount)
{
    // Ten years overdue, every name's likelihood is exactly 0, whatever its count:
    // the higher count comes first, equal counts by name. An empty time list is skipped.
    const UtcTime longAgo = daysAgo(3650);
    const CheckHistory history{
        {"apples", {longAgo}},
        {"bread", {longAgo - days(14), longAgo - days(7), longAgo}},
        {"cheese", {longAgo - days(7), longAgo}},
        {"dates", {longAgo - days(7), longAgo}},
        {"eggs", {}},
    };
    const auto ranked = rankLikelyItems(history, now, {}, 10);
    QStringList keys;
    for (const auto& item : ranked) {
        keys.append(item.key);
        EXPECT_EQ(item.stats.likelihood, 0.0) << item.key.toStdString();
    }
    EXPECT_EQ(keys, (QStringList{"bread", "cheese", "dates", "apples"}));
}

} // namespace
