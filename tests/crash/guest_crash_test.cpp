/*
 * Starts a guest's client six times on one store, each kill set for after 2 to 80 events, and
 * looks for the confirmed edits after every run.
 */
#include "crash_fixture.h"

TEST_F(CliCrashTest, GuestEditsConfirmedBeforeAKillAreThereAfterRestart)
{
    std::mt19937 random(1217);
    const int rounds = 6;
    int kills = 0;
    for (int round = 0; round < rounds; ++round) {
        kills += editAndKill(random(), std::uniform_int_distribution<int>(2, editsPerRun + 20)(random));
        checkStore(QStringLiteral("local"));
    }
    report("guest", rounds, kills);
    EXPECT_GT(kills, 0);
    EXPECT_GT(m_log.confirmedCount(), 0u);
}
