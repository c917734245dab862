#include "sim_device.h"

#include "simulation.h"

#include "support/fake_clock.h"
#include "support/fault_proxy.h"

#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/file_preferences_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QUrl>

#include <set>

namespace {

class FixedToken final : public TokenStore {
public:
    explicit FixedToken(QString token) : m_token(std::move(token)) {}
    QCoro::Task<std::optional<QString>> read() override
    {
        std::optional<QString> token = m_token;
        co_return token;
    }
    QCoro::Task<> write(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> clear() override { co_return; }

private:
    QString m_token;
};

/// The cache over the device's preferences file, until the device crashes:
/// from then on nothing the dead engine writes reaches the file.
class CuttableCacheStore final : public CacheStore {
public:
    CuttableCacheStore(PreferencesStore& prefs, const Clock& clock) : m_inner(std::make_shared<SharedPrefsCacheStore>(prefs, clock)) {}
    void cut() { m_inner.reset(); }

    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override
    {
        std::optional<CacheSnapshot> snapshot;
        if (auto inner = m_inner)
            snapshot = co_await inner->read(user);
        co_return snapshot;
    }
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override
    {
        if (auto inner = m_inner)
            co_await inner->write(user, snapshot);
    }
    QCoro::Task<> clear() override
    {
        if (auto inner = m_inner)
            co_await inner->clear();
    }

private:
    std::shared_ptr<SharedPrefsCacheStore> m_inner;
};

const std::set<QString> documentedRules = {
    "the item is deleted",
    "the item is deleted before it was sent",
    "the list is deleted",
    "the store is deleted",
    "the store is deleted before it was sent",
    "merged into an earlier change of the same record",
    "the list is being deleted",
    "the item was never stored",
    "the store was never stored",
    "the section was never stored",
    "A store could not be saved, so a section was dropped.",
    "A store or section could not be saved, so an item move was dropped.",
};

} // namespace

QByteArray SeededRandom::bytes(int count)
{
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i)
        out[i] = char(m_engine() & 0xff);
    return out;
}

struct SimDevice::Life final : public OperationObserver {
    SimDevice* device = nullptr;
    std::unique_ptr<FilePreferencesStore> prefs;
    std::shared_ptr<CuttableCacheStore> cache;
    std::unique_ptr<FaultProxy> proxy;
    std::shared_ptr<OfflineSync> engine;
    bool dead = false;
    int restored = 0;
    int queued = 0;
    int settled = 0;
    int pendingAtEnd = 0;

    void operationQueued(const OperationReport&) override
    {
        if (dead)
            return;
        ++queued;
        ++device->m_ledger.queued;
    }
    void operationSettled(const OperationReport& op, OperationOutcome outcome, const QString& detail) override
    {
        if (dead)
            return;
        ++settled;
        auto& ledger = device->m_ledger;
        ++ledger.settled;
        ++ledger.outcomes[outcomeName(outcome)];
        const bool needsDetail = outcome == OperationOutcome::Dropped || outcome == OperationOutcome::Skipped ||
                                 outcome == OperationOutcome::Folded;
        if (outcome == OperationOutcome::Dropped)
            ++ledger.notices[detail];
        if (needsDetail && detail.isEmpty())
            ledger.problems.push_back(device->m_name + QStringLiteral(": ") + op.kind + u' ' + outcomeName(outcome) +
                                      QStringLiteral(" without a notice or rule"));
        if ((outcome == OperationOutcome::Skipped || outcome == OperationOutcome::Folded) &&
            !documentedRules.contains(detail))
            ledger.problems.push_back(device->m_name + QStringLiteral(": ") + op.kind + u' ' + outcomeName(outcome) +
                                      QStringLiteral(" by an unknown rule: ") + detail);
    }
};

SimDevice::SimDevice(QString name, QString userId, QString token, QString serviceBaseUrl,
                     std::shared_ptr<FakeClock> clock, std::uint64_t seed, const SimulationConfig& config)
    : m_name(std::move(name)), m_userId(std::move(userId)), m_token(std::move(token)),
      m_serviceBaseUrl(std::move(serviceBaseUrl)), m_clock(std::move(clock)), m_seed(seed), m_config(config),
      m_random(seed)
{
}

SimDevice::~SimDevice() = default;

OfflineSync& SimDevice::engine()
{
    return *m_life->engine;
}

bool SimDevice::boot(const std::function<bool(const std::function<bool()>&)>& waitUntil)
{
    auto life = std::make_unique<Life>();
    life->device = this;
    life->prefs = std::make_unique<FilePreferencesStore>(m_dir.filePath(QStringLiteral("preferences.json")));
    const QFuture<void> opened = life->prefs->open();
    if (!waitUntil([&] { return opened.isFinished(); }))
        return false;

    // What the last life left in the file.
    if (const auto text = life->prefs->getString(SharedPrefsCacheStore::key(m_userId))) {
        try {
            life->restored = int(CacheSnapshot::decode(*text, m_clock->now()).ops.size());
        } catch (const std::exception& e) {
            m_ledger.problems.push_back(m_name + QStringLiteral(": stored copy unreadable: ") + e.what());
        }
    }
    if (!m_dead.empty()) {
        const int lost = m_dead.back()->pendingAtEnd - life->restored;
        if (lost > 0)
            m_ledger.lostInCrashes += lost;
    }

    const QUrl service(m_serviceBaseUrl);
    life->proxy = std::make_unique<FaultProxy>(quint16(service.port()), *m_clock, m_seed * 7919 + quint64(m_lives));
    life->proxy->setDelay(std::chrono::milliseconds(1500));
    life->proxy->setDropAfterBytes(int(m_seed % 40) + 1);
    life->proxy->setOdds({m_config.refuse, m_config.dropMidAnswer, m_config.delay, m_config.error500});
    if (m_offline)
        life->proxy->setOffline(true);
    auto api = std::make_shared<ApiClient>(life->proxy->url(QUrl(m_serviceBaseUrl).path()),
                                           std::make_shared<FixedToken>(m_token), std::function<void()>{}, m_clock);
    api->setIdleTimeout(std::chrono::hours(1));
    auto repository = std::make_shared<ListRepository>(api);
    life->cache = std::make_shared<CuttableCacheStore>(*life->prefs, *m_clock);
    life->engine = std::make_shared<OfflineSync>(m_userId, repository, life->cache, std::chrono::milliseconds(0),
                                                 *m_clock, m_random);
    life->engine->setOperationObserver(life.get());
    ++m_lives;
    m_life = std::move(life);

    auto started = std::make_shared<bool>(false);
    [](std::shared_ptr<OfflineSync> engine, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await engine->start();
        *done = true;
    }(m_life->engine, started);
    return waitUntil([started] { return *started; });
}

void SimDevice::closeLife(Life& life, int pendingAtEnd)
{
    life.pendingAtEnd = pendingAtEnd;
    const int vanished = life.restored + life.queued - life.settled - pendingAtEnd;
    if (vanished != 0) {
        m_ledger.vanished += std::abs(vanished);
        m_ledger.problems.push_back(m_name + QStringLiteral(": %1 operations left the outbox without an outcome "
                                                            "(restored %2, queued %3, settled %4, still pending %5)")
                                                 .arg(vanished)
                                                 .arg(life.restored)
                                                 .arg(life.queued)
                                                 .arg(life.settled)
                                                 .arg(pendingAtEnd));
    }
}

void SimDevice::crash()
{
    Life& life = *m_life;
    closeLife(life, life.engine->pendingCount());
    life.dead = true;
    life.engine->setOperationObserver(nullptr);
    life.cache->cut();
    life.proxy->setOffline(true);
    // What the store was handed reaches the file; the dead engine's later writes do not.
    life.prefs.reset();
    m_dead.push_back(std::move(m_life));
}

void SimDevice::finish()
{
    if (m_life)
        closeLife(*m_life, m_life->engine->pendingCount());
}

void SimDevice::setOffline(bool offline)
{
    m_offline = offline;
    m_life->proxy->setOffline(offline);
}

void SimDevice::heal()
{
    m_offline = false;
    m_life->proxy->setOffline(false);
    m_life->proxy->setOdds({});
}

int SimDevice::faults() const
{
    int total = 0;
    const auto count = [&](const Life& life) {
        const auto c = life.proxy->counts();
        total += c.refused + c.dropped + c.delayed + c.errors;
    };
    for (const auto& life : m_dead)
        count(*life);
    if (m_life)
        count(*m_life);
    return total;
}
