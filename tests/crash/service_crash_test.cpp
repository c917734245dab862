// With an account, the edits also reach the reference list service: a kill can
// land between the service applying an edit and the device storing its answer.
#include "crash_fixture.h"

#include "support/await_task.h"
#include "support/reference_service.h"

#include "vantrel_pantrix/features/lists/list_repository.h"

TEST_F(CliCrashTest, ConfirmedEditsSurviveKillsDuringSyncAndAllReachTheService)
{
    ReferenceService service;
    ASSERT_TRUE(service.started());
    const ServiceAccount account = service.registerUser(QStringLiteral("crash@example.com"));
    m_apiBaseUrl = service.baseUrl;
    m_token = account.token;

    // The list the runs edit.
    QStringList setup = base(QStringLiteral("edit"));
    setup << QStringLiteral("--edits") << QStringLiteral("0") << QStringLiteral("--create-list")
          << QStringLiteral("Crash test");
    CliProcess first(setup, environment());
    ASSERT_TRUE(first.waitForExit());
    ASSERT_EQ(first.exitCode(), 0) << first.errors().toStdString();
    const QString listId = first.lineAfter(QStringLiteral("ready")).section(u' ', 1, 1);
    ASSERT_FALSE(listId.isEmpty());

    ListRepository serviceData(service.client(account.token));
    std::mt19937 random(20261217);
    const int rounds = 8;
    int kills = 0;
    for (int round = 0; round < rounds; ++round) {
        kills += editAndKill(random(), std::uniform_int_distribution<int>(2, editsPerRun + 20)(random));
        const Json dump = checkStore(listId);
        if (dump.empty())
            continue;
        // Each confirmed edit is applied on the service or still queued.
        const auto onService = itemsByLabel(awaitTask(serviceData.fetchItems(listId)));
        const auto stored = itemsInDump(dump, listId);
        const auto queued = queuedItemIds(dump);
        for (int number : m_log.confirmed()) {
            const LoggedEdit& edit = m_log.edit(number);
            if (m_log.shows(edit, onService))
                continue;
            const bool isQueued = (stored.count(edit.label) && queued.count(stored.at(edit.label).id)) ||
                                  (onService.count(edit.label) && queued.count(onService.at(edit.label).id));
            EXPECT_TRUE(isQueued) << "edit " << number << " is neither on the service nor queued";
        }
    }

    // Left to sync to the end, the service has every confirmed edit, and the
    // device shows exactly what the service has.
    const Json synced = runToDump(base(QStringLiteral("sync")));
    ASSERT_FALSE(synced.empty());
    EXPECT_TRUE(synced.at("ops").empty());
    const auto onService = itemsByLabel(awaitTask(serviceData.fetchItems(listId)));
    const auto lost = m_log.lostIn(onService);
    EXPECT_TRUE(lost.empty()) << "missing on the service: " << lost.front().toStdString();
    const auto shown = itemsInDump(synced, listId);
    ASSERT_EQ(shown.size(), onService.size());
    for (const auto& [label, item] : onService) {
        ASSERT_TRUE(shown.count(label)) << label.toStdString();
        EXPECT_EQ(shown.at(label).name, item.name);
        EXPECT_EQ(shown.at(label).notes, item.notes);
        EXPECT_EQ(shown.at(label).checked, item.checked);
    }
    report("account", rounds, kills);
    EXPECT_GT(kills, 0);
    EXPECT_GT(m_log.confirmedCount(), 0u);
}
