#include "simulation.h"

#include "support/reference_service.h"

#include <gtest/gtest.h>

namespace {

class Simulation : public ::testing::TestWithParam<std::uint64_t> {};

} // namespace

// Devices of several people edit shared and private lists through a faulty
// network and crash now and then; once the network heals and all have synced,
// nothing is pending, each shows what the service holds, and every operation
// any of them queued has an outcome.
TEST_P(Simulation, EveryEditIsAccountedForAndEveryDeviceShowsTheService)
{
    if (!ReferenceService::available())
        GTEST_SKIP() << "this build has no reference service";
    ReferenceService service;
    ASSERT_TRUE(service.started());
    SimulationConfig config;
    config.seed = GetParam();
    const SimulationFigures figures = runSimulation(service, config);
    QString problems;
    for (const auto& line : figures.problems)
        problems += line + u'\n';
    EXPECT_TRUE(figures.clean()) << "seed " << config.seed << "\n" << problems.toStdString()
                                 << figures.summary().toStdString();
    EXPECT_EQ(figures.unaccounted, 0);
    EXPECT_EQ(figures.divergent, 0);
    EXPECT_EQ(figures.leftPending, 0);
    EXPECT_GT(figures.edits, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Simulation, ::testing::Range<std::uint64_t>(1, 17));

// Disruptions that together take most of the odds still leave every step its
// ordinary move, so people go on editing between crashes, sign-ins and sharing
// changes, and every edit is still accounted for.
TEST(SimulationOdds, EditsGoOnWhenDisruptionsTakeMostOfTheOdds)
{
    if (!ReferenceService::available())
        GTEST_SKIP() << "this build has no reference service";
    ReferenceService service;
    ASSERT_TRUE(service.started());
    SimulationConfig config;
    config.seed = 3;
    config.steps = 30;
    config.crashPercent = 40;
    config.signPercent = 30;
    config.sharingPercent = 20;
    const SimulationFigures figures = runSimulation(service, config);
    QString problems;
    for (const auto& line : figures.problems)
        problems += line + u'\n';
    EXPECT_TRUE(figures.clean()) << problems.toStdString() << figures.summary().toStdString();
    EXPECT_GT(figures.edits, 0);
    EXPECT_GT(figures.crashes, 0);
    EXPECT_GT(figures.signOuts, 0);
}

// A run whose steps make no edit at all checks nothing and counts as failed.
TEST(SimulationOdds, ARunWithoutEditsFails)
{
    if (!ReferenceService::available())
        GTEST_SKIP() << "this build has no reference service";
    ReferenceService service;
    ASSERT_TRUE(service.started());
    SimulationConfig config;
    config.steps = 0;
    const SimulationFigures figures = runSimulation(service, config);
    EXPECT_FALSE(figures.clean());
    EXPECT_EQ(figures.edits, 0);
}
