// What the sync panel's rows say: queued edits grouped by list, refused edits
// under their run with what the app did, times as a person says them.
#include "vantrel_pantrix/features/sync/sync_panel.h"
#include "vantrel_pantrix/features/sync/sync_time_words.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncPanelRows, QueuedEditsAreGroupedByListInTheOrderOfEachListsFirstEdit)
{
    const std::vector<EditInWords> edits{
        {"l1", "Weekly shop", "Add \"Milk\"", {}},
        {"l2", "Party", "Add \"Cups\"", {}},
        {"l1", "Weekly shop", "Check off \"Milk\"", {}},
        {"l1", "Weekly shop", "Add \"Milk\"", {}},
    };
    const std::vector<QueuedEditRow> rows = queuedRows(edits);
    ASSERT_EQ(rows.size(), 4u);
    QStringList shown;
    for (const QueuedEditRow& row : rows)
        shown << (row.firstOfList ? row.listName + ": " : QStringLiteral("  ")) + row.text;
    EXPECT_EQ(shown, (QStringList{"Weekly shop: Add \"Milk\"", "  Check off \"Milk\"", "  Add \"Milk\"",
                                  "Party: Add \"Cups\""}));
    QSet<QString> keys;
    for (const QueuedEditRow& row : rows)
        keys.insert(row.key);
    EXPECT_EQ(keys.size(), 4) << "a repeated edit gets its own key";
}

TEST(SyncPanelRows, RefusedEditsSayTheReasonWhatTheAppDidAndWhenUnderTheirRun)
{
    const UtcTime now = UtcTime::parseIso(u"2026-03-10T12:00:00Z").value();
    std::vector<RefusalEntry> entries(3);
    entries[0] = {now - std::chrono::minutes(5), "Rename \"Milk\" to \"Oat milk\" in Weekly shop",
                  "List not found.", 404, RefusalAction::Dropped, true, true};
    entries[1] = {now - std::chrono::minutes(9), "Add \"Eggs\" in Weekly shop", "", 422, RefusalAction::PutBack,
                  false, true};
    entries[2] = {now - std::chrono::hours(30), "Delete \"Bread\" in Party", "Conflict.", 409,
                  RefusalAction::AlreadyApplied, false, false};
    const auto rows = refusedRows(entries, now, [](UtcTime) { return 3600; });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].heading, "This run");
    EXPECT_EQ(rows[0].reason, "Reason: List not found.");
    EXPECT_EQ(rows[0].action, "List refreshed; the edit was dropped");
    EXPECT_EQ(rows[0].when, "today at 12:55");
    EXPECT_EQ(rows[1].heading, "");
    EXPECT_EQ(rows[1].reason, "Reason: refused with status 422") << "no sentence from the service";
    EXPECT_EQ(rows[1].action, "Put back, to be sent again with the next sync");
    EXPECT_EQ(rows[2].heading, "Earlier runs");
    EXPECT_EQ(rows[2].action, "It had this change already; nothing was lost");
    EXPECT_EQ(rows[2].when, "yesterday at 07:00");
}

struct WhenCase {
    const char* at;
    int offset;
    const char* now;
    const char* text;
};

TEST(SyncPanelRows, TimesAreSaidInLocalCalendarDays)
{
    const WhenCase cases[] = {
        {"2026-03-10T08:05:00Z", 0, "2026-03-10T23:59:00Z", "today at 08:05"},
        {"2026-03-09T23:30:00Z", 0, "2026-03-10T00:10:00Z", "yesterday at 23:30"},
        // Past midnight in a zone one hour ahead: the same local day.
        {"2026-03-09T23:30:00Z", 3600, "2026-03-10T10:00:00Z", "today at 00:30"},
        {"2026-03-01T09:00:00Z", 0, "2026-03-10T10:00:00Z", "on 1 Mar at 09:00"},
        {"2025-12-30T18:45:00Z", 0, "2026-01-02T10:00:00Z", "on 30 Dec 2025 at 18:45"},
        {"2026-03-10T07:00:00Z", -18000, "2026-03-10T10:00:00Z", "today at 02:00"},
    };
    for (const WhenCase& c : cases) {
        const UtcTime at = UtcTime::parseIso(QString::fromLatin1(c.at)).value();
        const UtcTime now = UtcTime::parseIso(QString::fromLatin1(c.now)).value();
        EXPECT_EQ(whenText(at, c.offset, now, c.offset), QString::fromLatin1(c.text)) << c.at;
    }
}

} // namespace
