// The refusal log keeps the newest 50 refused edits beside the account's
// cached data, so that the next run still shows them, marked as earlier.
#include "vantrel_pantrix/features/offline/refusal_log.h"

#include "support/fake_clock.h"

#include "vantrel_core/platform/memory_preferences_store.h"

#include <gtest/gtest.h>

namespace {

RefusalReport refusal(const QString& edit, RefusalAction action = RefusalAction::Dropped)
{
    RefusalReport r;
    r.edit = edit;
    r.listName = "Weekly shop";
    r.status = 404;
    r.reason = "List not found.";
    r.action = action;
    r.refreshed = true;
    return r;
}

TEST(RefusalLog, KeepsTheNewest50FirstAndTheNextRunReadsThemAsEarlier)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    auto clock = std::make_shared<FakeClock>();
    {
        RefusalLog log("u1", prefs, clock);
        for (int i = 1; i <= 52; ++i) {
            log.operationRefused(refusal(QStringLiteral("edit %1").arg(i)));
            clock->advance(std::chrono::seconds(1));
        }
        ASSERT_EQ(log.entries().size(), 50u);
        EXPECT_EQ(log.entries().front().edit, "edit 52");
        EXPECT_EQ(log.entries().back().edit, "edit 3");
        EXPECT_TRUE(log.entries().front().thisRun);
    }

    RefusalLog nextRun("u1", prefs, clock);
    ASSERT_EQ(nextRun.entries().size(), 50u);
    const RefusalEntry& newest = nextRun.entries().front();
    EXPECT_EQ(newest.edit, "edit 52");
    EXPECT_EQ(newest.reason, "List not found.");
    EXPECT_EQ(newest.status, 404);
    EXPECT_EQ(newest.action, RefusalAction::Dropped);
    EXPECT_TRUE(newest.refreshed);
    EXPECT_EQ(newest.at, clock->now() - std::chrono::seconds(1));
    EXPECT_FALSE(newest.thisRun);

    RefusalLog otherAccount("u2", prefs, clock);
    EXPECT_TRUE(otherAccount.entries().empty()) << "each account keeps its own";
}

TEST(RefusalLog, ADamagedValueOrEntryIsLeftOutNotFatal)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    auto clock = std::make_shared<FakeClock>();
    prefs->setString(RefusalLog::key("u1"), "{not json");
    EXPECT_TRUE(RefusalLog("u1", prefs, clock).entries().empty());

    prefs->setString(RefusalLog::key("u1"),
                     R"([{"at":"2026-01-01T10:00:00.000Z","edit":"kept","action":"putBack"},)"
                     R"({"at":"yesterday","edit":"bad time"},{"edit":"no time"},7,)"
                     R"({"at":"2026-01-01T09:00:00.000Z","edit":"unknown action","action":"?"}])");
    RefusalLog log("u1", prefs, clock);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].edit, "kept");
    EXPECT_EQ(log.entries()[0].action, RefusalAction::PutBack);
    EXPECT_EQ(log.entries()[1].action, RefusalAction::Dropped);
}

} // namespace
