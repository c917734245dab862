#pragma once

// The command-line client runs the sync engine over the file-backed store and
// is killed (SIGKILL) at seeded moments while it edits and syncs; each time it
// is restarted on the same store. Every edit it reported as stored must still
// be there afterwards.
#include "cli_process.h"
#include "edit_log.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

constexpr int editsPerRun = 60;

class CliCrashTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QStringList base(const QString& mode) const
    {
        QStringList args{mode, QStringLiteral("--store"), m_dir.filePath(QStringLiteral("preferences.json"))};
        if (!m_apiBaseUrl.isEmpty())
            args << QStringLiteral("--api") << m_apiBaseUrl;
        return args;
    }

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PANTRIX_TOKEN", "PANTRIX_TOKEN_FILE", "PANTRIX_EMAIL", "PANTRIX_PASSWORD"})
            env.remove(QString::fromLatin1(name));
        if (!m_token.isEmpty())
            env.insert(QStringLiteral("PANTRIX_TOKEN"), m_token);
        return env;
    }

    /// Runs the client to its end; its "dump" line as JSON.
    Json runToDump(const QStringList& args)
    {
        CliProcess cli(args, environment());
        EXPECT_TRUE(cli.waitForExit()) << "the client did not end";
        EXPECT_EQ(cli.exitCode(), 0) << cli.errors().toStdString();
        const QString dump = cli.lineAfter(QStringLiteral("dump"));
        if (dump.isEmpty()) {
            ADD_FAILURE() << "no dump: " << cli.errors().toStdString();
            return Json::object();
        }
        return Json::parse(dump.toStdString());
    }

    /// One run of edits, killed after a seeded number of reported events (or
    /// left to its end when that number is past them). True when it was killed.
    bool editAndKill(quint64 seed, int killAfter)
    {
        QStringList args = base(QStringLiteral("edit"));
        args << QStringLiteral("--seed") << QString::number(seed) << QStringLiteral("--first-edit")
             << QString::number(m_log.highestMade() + 1) << QStringLiteral("--edits") << QString::number(editsPerRun)
             << QStringLiteral("--pace-ms") << QStringLiteral("3");
        CliProcess cli(args, environment());
        const auto events = [](const QStringList& lines) {
            return std::count_if(lines.begin(), lines.end(), [](const QString& l) {
                return l.startsWith(QStringLiteral("edit ")) || l.startsWith(QStringLiteral("confirmed "));
            });
        };
        EXPECT_TRUE(cli.waitUntil([&](const QStringList& lines) { return events(lines) >= killAfter; }))
            << "the client stalled: " << cli.errors().toStdString();
        const bool killed = cli.running();
        if (killed)
            cli.killNow();
        else
            EXPECT_EQ(cli.exitCode(), 0) << cli.errors().toStdString();
        EXPECT_FALSE(cli.lineAfter(QStringLiteral("ready")).isEmpty()) << cli.errors().toStdString();
        m_log.read(cli.lines());
        return killed;
    }

    /// After a restart: every confirmed edit shows in what the store holds.
    Json checkStore(const QString& listId)
    {
        const Json dump = runToDump(base(QStringLiteral("dump")));
        if (dump.empty())
            return dump;
        // The store never goes back to an older copy. (The item holding the
        // highest number may have been deleted since, which lowers it.)
        const int highest = m_log.highestConfirmed();
        if (!m_log.deletionAfter(highest)) {
            EXPECT_GE(dump.at("highestEdit").get<int>(), highest) << "the store went back to an older copy";
        }
        const auto lost = m_log.lostIn(itemsInDump(dump, listId));
        EXPECT_TRUE(lost.empty()) << "lost after a kill: " << lost.front().toStdString();
        return dump;
    }

    void report(const char* what, int rounds, int kills) const
    {
        std::printf("[crash] %s: %d runs, %d killed, %zu edits made, %zu confirmed\n", what, rounds, kills,
                    m_log.madeCount(), m_log.confirmedCount());
    }

    QTemporaryDir m_dir;
    QString m_apiBaseUrl;
    QString m_token;
    EditLog m_log;
};
