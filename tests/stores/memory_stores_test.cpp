/*
 * Pins down how the in-memory preferences and credential stores behave without a file behind them.
 * Writes normally return unfinished futures that complete on the event loop, and switches on the
 * stores make them finish at once, fail or wait for release. The two differ on failure:
 * preferences still show the new value to reads, while credentials keep the old one.
 */
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"

#include "store_test_util.h"

#include <gtest/gtest.h>

TEST(MemoryPreferencesStore, ReadsBackWhatWasWrittenByKind)
{
    MemoryPreferencesStore store({{QStringLiteral("seeded"), QString(QStringLiteral("x"))}});
    waitFor(store.open());
    EXPECT_EQ(store.getString(QStringLiteral("seeded")), QStringLiteral("x"));
    EXPECT_EQ(store.getString(QStringLiteral("missing")), std::nullopt);

    store.setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    store.setStringList(QStringLiteral("collapsed_groups"), {QStringLiteral("a"), QStringLiteral("b")});
    store.setStringList(QStringLiteral("empty"), {});
    EXPECT_EQ(store.getString(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(store.getStringList(QStringLiteral("collapsed_groups")), QStringList({"a", "b"}));
    // An empty list that was written is a value of its own, distinct from the nullopt of a missing
    // key.
    EXPECT_EQ(store.getStringList(QStringLiteral("empty")), QStringList());
    // A value is read back only as the kind it was written as.
    EXPECT_EQ(store.getStringList(QStringLiteral("theme_mode")), std::nullopt);
    EXPECT_EQ(store.getString(QStringLiteral("collapsed_groups")), std::nullopt);

    store.remove(QStringLiteral("theme_mode"));
    EXPECT_EQ(store.getString(QStringLiteral("theme_mode")), std::nullopt);
    // Three sets and one remove make four; the seeded value is not counted.
    EXPECT_EQ(store.writeCount(), 4);
}

TEST(MemoryPreferencesStore, WritesCompleteOnTheEventLoop)
{
    MemoryPreferencesStore store;
    const auto write = store.setString(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(write.isFinished());
    // The value is readable before its future finishes, so callers need not wait for their own
    // writes.
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_TRUE(resultOf(write));

    store.setAsyncWrites(false);
    const auto immediate = store.remove(QStringLiteral("k"));
    // Checked before result(), which would block on an unfinished future, as nothing here runs the
    // event loop meanwhile.
    ASSERT_TRUE(immediate.isFinished());
    EXPECT_TRUE(immediate.result());
}

TEST(MemoryPreferencesStore, FailedWritesStillChangeReads)
{
    MemoryPreferencesStore store;
    // Failure shows only in the future's result; both the set and the remove still take effect in
    // memory.
    store.setFailWrites(true);
    EXPECT_FALSE(resultOf(store.setString(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_FALSE(resultOf(store.remove(QStringLiteral("k"))));
    EXPECT_FALSE(store.contains(QStringLiteral("k")));
}

TEST(MemoryPreferencesStore, HeldWritesFinishInOrderWhenReleased)
{
    MemoryPreferencesStore store;
    store.setHoldWrites(true);
    QStringList finished;
    auto first = store.setString(QStringLiteral("a"), QStringLiteral("1")).then([&](bool) { finished << "a"; });
    auto second = store.setString(QStringLiteral("b"), QStringLiteral("2")).then([&](bool) { finished << "b"; });
    // This pass would finish ordinary writes, so the empty list shows that held ones stay pending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished.isEmpty());
    store.releaseWrites();
    // Waiting for the second alone is enough, because the first must have finished before it.
    waitFor(second);
    EXPECT_EQ(finished, QStringList({"a", "b"}));
}

TEST(MemoryCredentialStore, ReadsWritesAndRemovesAsynchronously)
{
    MemoryCredentialStore store;
    const QString key = QStringLiteral("pantrix.auth_token");
    EXPECT_EQ(resultOf(store.read(key)), std::nullopt);

    const auto write = store.write(key, QStringLiteral("tok"));
    EXPECT_FALSE(write.isFinished());
    EXPECT_TRUE(resultOf(write));
    EXPECT_EQ(resultOf(store.read(key)), QStringLiteral("tok"));

    EXPECT_TRUE(resultOf(store.remove(key)));
    EXPECT_EQ(resultOf(store.read(key)), std::nullopt);
}

TEST(MemoryCredentialStore, FailingStoreChangesNothing)
{
    MemoryCredentialStore store;
    const QString key = QStringLiteral("pantrix.auth_token");
    store.setValue(key, QStringLiteral("old"));
    store.setFailing(true);
    // A failing read gives the same nullopt as a missing key, so its result cannot tell the two
    // apart.
    EXPECT_EQ(resultOf(store.read(key)), std::nullopt);
    EXPECT_FALSE(resultOf(store.write(key, QStringLiteral("new"))));
    EXPECT_FALSE(resultOf(store.remove(key)));
    // Looks at the stored value directly, which works although the store is still set to fail.
    EXPECT_EQ(store.value(key), QStringLiteral("old"));
}

TEST(MemoryCredentialStore, StoreGoneBeforeTheEventLoopRanStillFinishesItsFutures)
{
    // Declared outside the inner scope so that the futures outlive the store that made them.
    QFuture<bool> write;
    QFuture<std::optional<QString>> read;
    {
        MemoryCredentialStore store;
        write = store.write(QStringLiteral("k"), QStringLiteral("v"));
        read = store.read(QStringLiteral("k"));
        EXPECT_FALSE(write.isFinished());
    }
    // No event loop has run since the calls, so destroying the store must itself have finished
    // both futures.
    ASSERT_TRUE(write.isFinished());
    EXPECT_TRUE(write.result());
    ASSERT_TRUE(read.isFinished());
    // The read was asked for after the write and so sees its value, even though neither had
    // finished then.
    EXPECT_EQ(read.result(), QStringLiteral("v"));
    // The queued calls of the gone store are dropped without effect.
    QCoreApplication::processEvents();
}
