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
    /// Operations that left an outbox without an outcome.
    int vanished = 0;
    std::map<QString, int> outcomes;
    std::map<QString, int> notices;
    std::vector<QString> problems;
};

/// One device of a person: its own preferences file and, in each life, its own
/// network path (a fault proxy), API client and sync engine. A crash drops the
/// engine without disposing it; the next life starts from what reached the file.
class SimDevice {
public:
    SimDevice(QString name, QString userId, QString token, QString serviceBaseUrl, std::shared_ptr<FakeClock> clock,
              std::uint64_t seed, const SimulationConfig& config);
    ~SimDevice();

    const QString& name() const { return m_name; }
    const QString& userId() const { return m_userId; }
    OfflineSync& engine();
    DeviceLedger& ledger() { return m_ledger; }

    /// Starts a new life from the preferences file; false when the start did not finish.
    bool boot(const std::function<bool(const std::function<bool()>&)>& waitUntil);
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

    QString m_name;
    QString m_userId;
    QString m_token;
    QString m_serviceBaseUrl;
    std::shared_ptr<FakeClock> m_clock;
    std::uint64_t m_seed;
    const SimulationConfig& m_config;
    QTemporaryDir m_dir;
    SeededRandom m_random;
    DeviceLedger m_ledger;
    bool m_offline = false;
    std::unique_ptr<Life> m_life;
    /// Crashed lives: kept until the end so that their ports are never reused.
    std::vector<std::unique_ptr<Life>> m_dead;
    int m_lives = 0;
};
