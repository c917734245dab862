/*
 * Exercises a preferences store kept in one JSON file, judging saves mostly by what another
 * instance reads from the same path. Reads answer from memory, while set and remove return futures
 * that turn true once the change is on disk. A test therefore waits for a future, or destroys the
 * store, before it opens the next instance.
 */
#include "vantrel_core/platform/file_preferences_store.h"

#include "store_test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FilePreferencesStoreTest : public ::testing::Test {
protected:
    // The prefs folder does not exist at first, so a first save succeeds only if the store creates
    // it.
    QString path() const { return m_dir.filePath(QStringLiteral("prefs/preferences.json")); }

    // Waits for loading to end before handing the store out. Opening must give true even for a
    // missing or damaged file, since tests with such files come through here too.
    std::unique_ptr<FilePreferencesStore> openStore(const QString& file)
    {
        auto store = std::make_unique<FilePreferencesStore>(file);
        EXPECT_TRUE(waitFor(store->open()));
        return store;
    }
    std::unique_ptr<FilePreferencesStore> openStore() { return openStore(path()); }

    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FilePreferencesStoreTest, CompletedWritesAreOnDiskForTheNextInstance)
{
    // Quotes, a newline, accented and Chinese characters and one that takes two UTF-16 units must
    // all survive JSON escaping and encoding.
    const QString text = QStringLiteral("{\"a\":1} \u00e9\u4e2d\U0001F600 \"quoted\"\n");
    {
        auto store = openStore();
        EXPECT_EQ(store->getString(QStringLiteral("k")), std::nullopt);
        store->setString(QStringLiteral("gone"), QStringLiteral("x"));
        store->setString(QStringLiteral("text"), text);
        store->setString(QStringLiteral("blank"), QString());
        store->setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString(), QStringLiteral("c")});
        store->setStringList(QStringLiteral("none"), {});
        // Waiting for the last change alone must be enough: the instance opened next, while this
        // one still lives, expects the earlier changes on disk as well.
        const auto last = store->remove(QStringLiteral("gone"));
        ASSERT_TRUE(resultOf(last));
        // A second instance opened now sees the file as it is on disk.
        auto other = openStore();
        EXPECT_EQ(other->getString(QStringLiteral("text")), text);
        EXPECT_EQ(other->getString(QStringLiteral("gone")), std::nullopt);
    }
    auto store = openStore();
    EXPECT_EQ(store->getString(QStringLiteral("text")), text);
    // A null string compares equal to an empty one, so this proves that the key is present, not
    // that null was kept.
    EXPECT_EQ(store->getString(QStringLiteral("blank")), QString());
    EXPECT_EQ(store->getStringList(QStringLiteral("list")), QStringList({"a", "", "c"}));
    EXPECT_EQ(store->getStringList(QStringLiteral("none")), QStringList());
    EXPECT_EQ(store->getString(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(store->getString(QStringLiteral("gone")), std::nullopt);
}

TEST_F(FilePreferencesStoreTest, BurstOfWritesAllCompleteAndTheLastWins)
{
    auto store = openStore();
    std::vector<QFuture<bool>> writes;
    for (int i = 0; i < 50; ++i)
        writes.push_back(store->setString(QStringLiteral("n"), QString::number(i)));
    for (const auto& write : writes)
        EXPECT_TRUE(resultOf(write));
    // The first store is still alive, so 49 must come from the finished saves and not from its
    // destructor.
    EXPECT_EQ(openStore()->getString(QStringLiteral("n")), QStringLiteral("49"));
}

TEST_F(FilePreferencesStoreTest, WritesBeforeTheFileIsReadWinOverIt)
{
    {
        auto store = openStore();
        store->setString(QStringLiteral("a"), QStringLiteral("old"));
        ASSERT_TRUE(resultOf(store->setString(QStringLiteral("b"), QStringLiteral("kept"))));
        ASSERT_TRUE(resultOf(store->setString(QStringLiteral("c"), QStringLiteral("old"))));
    }
    FilePreferencesStore store(path());
    // Both changes come before loading. The file holds a=old, b=kept and c=old; loading may fill
    // in only b, and must neither restore the old a nor bring back the removed c.
    const auto write = store.setString(QStringLiteral("a"), QStringLiteral("new"));
    store.remove(QStringLiteral("c"));
    ASSERT_TRUE(waitFor(store.open()));
    EXPECT_TRUE(resultOf(write));
    EXPECT_EQ(store.getString(QStringLiteral("a")), QStringLiteral("new"));
    EXPECT_EQ(store.getString(QStringLiteral("b")), QStringLiteral("kept"));
    EXPECT_EQ(store.getString(QStringLiteral("c")), std::nullopt);
}

TEST_F(FilePreferencesStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty)
{
    // An object cut short, valid JSON whose root is not an object, and bytes that are not JSON at
    // all.
    const QByteArray cases[] = {"{\"theme_mode\":\"dark\"", "[1,2]", "\xff\xfe garbage"};
    for (const auto& bytes : cases) {
        writeRaw(bytes);
        auto store = openStore();
        EXPECT_EQ(store->getString(QStringLiteral("theme_mode")), std::nullopt);
        QFile aside(path() + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // From the second case on an aside file already exists, so the newest damaged bytes must
        // replace it.
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_TRUE(resultOf(store->setString(QStringLiteral("theme_mode"), QStringLiteral("light"))));
        EXPECT_EQ(openStore()->getString(QStringLiteral("theme_mode")), QStringLiteral("light"));
    }
}

TEST_F(FilePreferencesStoreTest, ValuesOfOtherKindsInTheFileAreSkipped)
{
    writeRaw(R"({"n":1,"o":{},"t":"text","l":["a",2]})");
    auto store = openStore();
    EXPECT_EQ(store->getString(QStringLiteral("n")), std::nullopt);
    EXPECT_EQ(store->getString(QStringLiteral("o")), std::nullopt);
    EXPECT_EQ(store->getString(QStringLiteral("t")), QStringLiteral("text"));
    // The number in the list reads as an empty string instead of being dropped, so the list keeps
    // its length.
    EXPECT_EQ(store->getStringList(QStringLiteral("l")), QStringList({"a", ""}));
}

TEST_F(FilePreferencesStoreTest, FailedSaveGivesFalseButKeepsTheValueForReads)
{
    // The folder the file should live in is a file.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto store = openStore(m_dir.filePath(QStringLiteral("blocker/preferences.json")));
    EXPECT_FALSE(resultOf(store->setString(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(store->getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(FilePreferencesStoreTest, DestroyingTheStoreStoresPendingWrites)
{
    {
        auto store = openStore();
        // The futures are dropped unread, so leaving the scope is what must get all five values to
        // disk.
        for (int i = 0; i < 5; ++i)
            store->setString(QStringLiteral("k") + QString::number(i), QStringLiteral("v"));
    }
    auto store = openStore();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store->getString(QStringLiteral("k") + QString::number(i)), QStringLiteral("v"));
}
