#pragma once

#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

class FakeClock;
class FaultProxy;
class FilePreferencesStore;
struct SimulationConfig;

/// Random bytes from a seeded generator, so client ids repeat per seed.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    QByteArray bytes(int count) override;

private:
    std::mt19937_64 m_engine;
};

/// What one device's outboxes did over all its lives.
struct DeviceLedger {
    int queued = 0;
    int settled = 0;
    int lostInCrashes = 0;
    /// Operations of an account's copy that a later start replaced by the guest
    /// slot's copy of the same account without their being in it.
    int lostWhenReplaced = 0;
    int signOuts = 0;
    /// Sign-ins as the person whose copy the guest slot held (taken back as it is).
    int signInsSame = 0;
    /// Sign-ins as another person (the guest slot's data is adopted or left).
    int signInsOther = 0;
    /// Starts whose held guest data was adopted.
    int adoptions = 0;
    /// Edits made while signed out.
    int guestEdits = 0;
    /// Operations that left an outbox without an outcome.
    int vanished = 0;
    std::map<QString, int> outcomes;
    std::map<QString, int> notices;
    /// Rules named by skipped and folded operations, by text.
    std::map<QString, int> rules;
    std::vector<QString> problems;
};

using WaitUntil = std::function<bool(const std::function<bool()>&)>;

/// One device of a person: its own preferences file and, in each life, its own
/// network path (a fault proxy), API client and sync engine. A crash drops the
/// engine without disposing it; the next life starts from what reached the file.
/// Signing out disposes the account's engine (which copies its data into the
/// guest slot) and starts the guest's engine on the same store, as the app does;
/// signing in disposes the guest's engine and starts the account's.
class SimDevice {
public:
    SimDevice(QString name, QString userId, QString token, QString serviceBaseUrl, std::shared_ptr<FakeClock> clock,
              std::uint64_t seed, const SimulationConfig& config);
    ~SimDevice();

    const QString& name() const { return m_name; }
    /// The user key of the engine running now: a user id, or "guest".
    const QString& userKey() const { return m_key; }
    bool signedOut() const { return m_key == OfflineSync::guestUserId; }
    OfflineSync& engine();
    DeviceLedger& ledger() { return m_ledger; }

    /// Starts a new life from the preferences file; false when the start did not finish.
    bool boot(const WaitUntil& waitUntil);
    /// Signs out: pushes what it can, disposes the account's engine and starts the guest's.
    bool signOut(const WaitUntil& waitUntil);
    /// Signs in (from the guest) as the person with this id and session token.
    bool signIn(const QString& userId, const QString& token, const WaitUntil& waitUntil);
    /// Operations the store holds under each of `keys` (keys without any left out).
    std::map<QString, int> storedOperations(const std::vector<QString>& keys) const;
    /// Drops the engine without disposing it: its network is cut and nothing it
    /// writes from now on reaches the file.
    void crash();
    /// Ends the last life in order; its outbox is checked against what was reported.
    void finish();
    void setOffline(bool offline);
    void heal();
    /// Faults its proxies injected over all lives.
    int faults() const;

private:
    struct Life;
    void closeLife(Life& life, int pendingAtEnd);
    /// Ends the running life in order (no crash) and starts one for `key`.
    bool switchTo(const QString& key, const QString& token, const WaitUntil& waitUntil);
    int storedOps(const QString& key) const;

    QString m_name;
    QString m_key;
    QString m_token;
    QString m_serviceBaseUrl;
    std::shared_ptr<FakeClock> m_clock;
    std::uint64_t m_seed;
    const SimulationConfig& m_config;
    QTemporaryDir m_dir;
    SeededRandom m_random;
    DeviceLedger m_ledger;
    /// The device's preferences store: shared by its lives until a crash.
    std::unique_ptr<FilePreferencesStore> m_prefs;
    /// Operations the store should hold per user key, as far as the lives ended so far tell.
    std::map<QString, int> m_expected;
    /// Whether the guest slot's copy of an account holds every operation the
    /// account's own stored copy holds (true right after the copy at sign-out).
    std::map<QString, bool> m_coveredByGuest;
    bool m_offline = false;
    /// The network heals for good: later lives get no faults either.
    bool m_healed = false;
    std::unique_ptr<Life> m_life;
    /// Crashed lives: kept until the end so that their ports are never reused.
    std::vector<std::unique_ptr<Life>> m_dead;
    int m_lives = 0;
};
