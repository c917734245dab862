#include "keychain_credential_store.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <class T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    return future.result();
}

// Whether any file under the folder contains the text.
bool anyFileContains(const QString& folder, const QByteArray& text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

// Sets environment variables for one test and puts the old values back after it.
class ScopedEnvironment {
public:
    ~ScopedEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name)
    {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
};

} // namespace

// Without a session bus there is no keychain service: secrets live in memory
// for the run, and nothing is written to disk.
TEST(KeychainCredentialStore, WithoutAKeychainServiceKeepsSecretsInMemoryOnly)
{
    QTemporaryDir home;
    ScopedEnvironment env;
    env.set("HOME", home.path().toUtf8());
    env.set("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    env.set("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    env.unset("DISPLAY");

    KeychainCredentialStore store(QStringLiteral("com.vantrel.pantrix.test"));
    int told = 0;
    store.setMemoryNotice([&] { ++told; });
    EXPECT_EQ(await(store.read("pantrix.auth_token")), std::nullopt);
    EXPECT_EQ(told, 0) << "nothing is kept yet: reading finds no keychain, and nothing to tell";
    EXPECT_TRUE(await(store.write("pantrix.auth_token", "secret-token-123")));
    EXPECT_TRUE(store.usingMemory());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(await(store.read("pantrix.auth_token")), "secret-token-123");
    EXPECT_TRUE(await(store.remove("pantrix.auth_token")));
    EXPECT_EQ(await(store.read("pantrix.auth_token")), std::nullopt);

    EXPECT_TRUE(await(store.write("pantrix.auth_token", "secret-token-456")));
    EXPECT_EQ(told, 1) << "the person is told once";
    EXPECT_FALSE(anyFileContains(home.path(), "secret-token"));
    // A new run (a new store) has nothing: the person signs in again.
    KeychainCredentialStore nextRun(QStringLiteral("com.vantrel.pantrix.test"));
    EXPECT_EQ(await(nextRun.read("pantrix.auth_token")), std::nullopt);
    QCoreApplication::processEvents();
}

// With a Secret Service on the session bus (run under dbus-run-session with an
// unlocked gnome-keyring-daemon), the secret goes to the keychain and a new
// run reads it back. Skipped where no session bus is set up.
TEST(KeychainCredentialStore, StoresInTheSecretServiceWhenThereIsOne)
{
    if (qEnvironmentVariableIsEmpty("PANTRIX_TEST_SECRET_SERVICE"))
        GTEST_SKIP() << "needs PANTRIX_TEST_SECRET_SERVICE=1 and a running Secret Service";
    KeychainCredentialStore store(QStringLiteral("com.vantrel.pantrix.test"));
    bool told = false;
    store.setMemoryNotice([&] { told = true; });
    ASSERT_TRUE(await(store.write("pantrix.auth_token", "kept-in-keychain")));
    EXPECT_FALSE(store.usingMemory());
    EXPECT_FALSE(told);
    KeychainCredentialStore nextRun(QStringLiteral("com.vantrel.pantrix.test"));
    EXPECT_EQ(await(nextRun.read("pantrix.auth_token")), "kept-in-keychain");
    EXPECT_TRUE(await(nextRun.remove("pantrix.auth_token")));
    EXPECT_EQ(await(store.read("pantrix.auth_token")), std::nullopt);
    QCoreApplication::processEvents();
}
