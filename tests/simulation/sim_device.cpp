/*
 * Plays one device through a series of lives, each with its own engine, cache store and fault
 * proxy over one preferences file. boot() starts a life; a crash or an account switch ends it and
 * moves it to m_dead, where its objects stay alive. closeLife() checks that operations restored
 * and queued equal those settled and still pending, and notes in m_expected what the store should
 * hold. The next boot() compares this with the file. m_coveredByGuest records whether the guest
 * slot holds an account's operations. Counts and problems go to the ledger.
 */
#include "sim_device.h"

#include "simulation.h"

#include "support/fake_clock.h"
#include "support/fault_proxy.h"

#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/file_preferences_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QUrl>

#include <algorithm>
#include <set>

namespace {

// Serves the token from memory. clear() does nothing, so the client keeps getting the same token
// after asking to forget it.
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
    // Calls that are under way hold their own reference to the inner store and can finish; later
    // calls find none.
    void cut() { m_inner.reset(); }

    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override
    {
        std::optional<CacheSnapshot> snapshot;
        // The local copy keeps the inner store alive across the co_await, even if cut() runs
        // meanwhile. After a cut, a read finds no snapshot.
        if (auto inner = m_inner)
            snapshot = co_await inner->read(user);
        co_return snapshot;
    }
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override
    {
        // After a cut the write completes without storing anything, so the dead engine sees no
        // error.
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

// Reasons accepted for a skipped or folded operation. The texts are compared exactly, so a rule
// reworded in the engine must be changed here too, or it is recorded as unknown.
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

/// What adoption says of the guest slot's operations it takes in or leaves.
bool isAdoptionRule(const QString& detail)
{
    return detail == OfflineSync::adoptedRule || detail == OfflineSync::notAdoptedRule;
}

} // namespace

// Uses one draw of m_engine for each byte and keeps its low 8 bits, so the bytes depend on the
// order of the calls as well.
QByteArray SeededRandom::bytes(int count)
{
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i)
        out[i] = char(m_engine() & 0xff);
    return out;
}

// One run of an engine, from boot() until a crash or a switch. It observes its own engine and
// keeps the counts that closeLife() balances.
struct SimDevice::Life final : public OperationObserver {
    /// How the start took the guest slot.
    enum class Guest { None, Same, Held };

    SimDevice* device = nullptr;
    QString key;
    // Same means the slot is this account's own copy and is used instead of the one under its key.
    // Held means it has other data waiting for adoption. None covers a guest's own life and a slot
    // that is missing, unreadable or empty.
    Guest guest = Guest::None;
    std::shared_ptr<CuttableCacheStore> cache;
    std::unique_ptr<FaultProxy> proxy;
    std::shared_ptr<OfflineSync> engine;
    // Set when the life ends. Reports that come later are ignored, since its books are already
    // closed.
    bool dead = false;
    // Operations found in the store at start, including those in a held guest slot.
    int restored = 0;
    /// Operations of the guest slot held for adoption at start.
    int guestHeld = 0;
    /// Of those, the ones adoption settled.
    int adoptionSettled = 0;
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
        // These are counted in settled as well; closeLife() takes them off guestHeld to find what
        // still waits in the slot.
        if (isAdoptionRule(detail))
            ++adoptionSettled;
        auto& ledger = device->m_ledger;
        ++ledger.settled;
        ++ledger.outcomes[outcomeName(outcome)];
        // Each of these outcomes must state a reason; an empty detail is recorded as a problem.
        const bool needsDetail = outcome == OperationOutcome::Dropped || outcome == OperationOutcome::Skipped ||
                                 outcome == OperationOutcome::Folded;
        if (outcome == OperationOutcome::Dropped)
            ++ledger.notices[detail];
        if (outcome == OperationOutcome::Skipped || outcome == OperationOutcome::Folded)
            ++ledger.rules[detail];
        if (needsDetail && detail.isEmpty())
            ledger.problems.push_back(device->m_name + QStringLiteral(": ") + op.kind + u' ' + outcomeName(outcome) +
                                      QStringLiteral(" without a notice or rule"));
        // A dropped operation is left out here: its detail is a notice, counted above but not
        // compared with the rules.
        if ((outcome == OperationOutcome::Skipped || outcome == OperationOutcome::Folded) &&
            !documentedRules.contains(detail) && !isAdoptionRule(detail))
            ledger.problems.push_back(device->m_name + QStringLiteral(": ") + op.kind + u' ' + outcomeName(outcome) +
                                      QStringLiteral(" by an unknown rule: ") + detail);
    }
};

// Starts nothing yet; the preferences are opened and the first life is created in boot().
SimDevice::SimDevice(QString name, QString userId, QString token, QString serviceBaseUrl,
                     std::shared_ptr<FakeClock> clock, std::uint64_t seed, const SimulationConfig& config)
    : m_name(std::move(name)), m_key(std::move(userId)), m_token(std::move(token)),
      m_serviceBaseUrl(std::move(serviceBaseUrl)), m_clock(std::move(clock)), m_seed(seed), m_config(config),
      m_random(seed)
{
}

SimDevice::~SimDevice()
{
    // The engines' cache stores refer to the preferences store.
    for (auto& life : m_dead)
        life->cache->cut();
    if (m_life)
        m_life->cache->cut();
}

// Needs a life, so it must not be called before the first boot() or between a crash() and the next
// boot().
OfflineSync& SimDevice::engine()
{
    return *m_life->engine;
}

// Counts the operations in the snapshot stored under a key. Closed preferences, a missing entry
// and an unreadable text all give 0, so in boot() a damaged copy can show up as lost operations.
int SimDevice::storedOps(const QString& key) const
{
    const auto text = m_prefs ? m_prefs->getString(SharedPrefsCacheStore::key(key)) : std::nullopt;
    if (!text)
        return 0;
    try {
        return int(CacheSnapshot::decode(*text, m_clock->now()).ops.size());
    } catch (const std::exception&) {
        return 0;
    }
}

std::map<QString, int> SimDevice::storedOperations(const std::vector<QString>& keys) const
{
    std::map<QString, int> out;
    for (const QString& key : keys) {
        // Keys without operations are left out and not listed with 0.
        if (const int n = storedOps(key); n > 0)
            out[key] = n;
    }
    return out;
}

// Works out what the engine should restore before it creates the engine, so the expectation rests
// on the store alone. Returns false when waitUntil gives up: if the file did not open, there is no
// new life, but if start() did not finish, m_life is already set.
bool SimDevice::boot(const WaitUntil& waitUntil)
{
    auto life = std::make_unique<Life>();
    life->device = this;
    life->key = m_key;
    // crash() closes the preferences, so the next life reads the file afresh; an account switch
    // keeps them open.
    if (!m_prefs) {
        m_prefs = std::make_unique<FilePreferencesStore>(m_dir.filePath(QStringLiteral("preferences.json")));
        const QFuture<void> opened = m_prefs->open();
        if (!waitUntil([&] { return opened.isFinished(); }))
            return false;
    }

    // What the store holds for this life: its own copy and, for an account, the
    // guest slot, which replaces the copy when it is the same account's and is
    // held for adoption when it is somebody else's data.
    const auto lostFrom = [&](const QString& key, int stored) {
        // With 5 expected and 3 stored, 2 are lost. Finding more than expected is no loss, and a
        // key without an entry counts as 0.
        const int lost = m_expected[key] - stored;
        if (lost > 0) {
            m_ledger.lostInCrashes += lost;
            m_ledger.problems.push_back(m_name + QStringLiteral(": %1 operations of %2 lost (expected %3, stored %4)")
                                                     .arg(lost)
                                                     .arg(key)
                                                     .arg(m_expected[key])
                                                     .arg(stored));
        }
    };
    // Counted before the engine runs, because from then on it may rewrite the store.
    const int own = storedOps(m_key);
    std::optional<CacheSnapshot> guestSlot;
    // For a guest the slot is its own copy and already counted in own, so only an account looks at
    // it separately.
    if (m_key != OfflineSync::guestUserId) {
        if (const auto text = m_prefs->getString(SharedPrefsCacheStore::key(OfflineSync::guestUserId))) {
            try {
                guestSlot = CacheSnapshot::decode(*text, m_clock->now());
            } catch (const std::exception& e) {
                m_ledger.problems.push_back(m_name + QStringLiteral(": guest slot unreadable: ") + e.what());
            }
        }
    }
    // Data made in the device's own list (the account had none) is adopted like guest data.
    const bool inOwnList = guestSlot && std::any_of(guestSlot->lists.begin(), guestSlot->lists.end(),
                                                    [](const ShoppingList& list) {
                                                        return list.id == OfflineSync::guestListId;
                                                    });
    // The slot is this account's data, so the restored count comes from the slot alone and not
    // from the copy under the account's key.
    if (guestSlot && guestSlot->owner == m_key && !inOwnList) {
        life->guest = Life::Guest::Same;
        const int guestOps = int(guestSlot->ops.size());
        lostFrom(OfflineSync::guestUserId, guestOps);
        life->restored = guestOps;
        // The account's own copy is replaced: nothing may be in it that the guest slot lacks.
        if (!m_coveredByGuest[m_key] && own > guestOps) {
            // With 4 operations in the account's copy and 3 in the slot, the replacement loses 1.
            // This is not counted when the last switch put the account's operations into the slot.
            m_ledger.lostWhenReplaced += own - guestOps;
            m_ledger.problems.push_back(m_name + QStringLiteral(": the guest slot's copy replaced %1 operations of %2 "
                                                                "it does not hold")
                                                     .arg(own - guestOps)
                                                     .arg(m_key));
        }
    } else {
        lostFrom(m_key, own);
        life->restored = own;
        // A slot without items, operations or stores has nothing to adopt and is not held.
        if (guestSlot && (!guestSlot->items.isEmpty() || !guestSlot->ops.empty() || !guestSlot->stores.isEmpty())) {
            life->guest = Life::Guest::Held;
            life->guestHeld = int(guestSlot->ops.size());
            lostFrom(OfflineSync::guestUserId, life->guestHeld);
            // Held operations belong to this life's books too: by its end they must be settled by
            // adoption or still be waiting.
            life->restored += life->guestHeld;
        }
    }

    const QUrl service(m_serviceBaseUrl);
    // The seed differs from life to life but is the same in a repeated run: device seed 2 after 3
    // lives gives 2 * 7919 + 3 = 15841.
    life->proxy = std::make_unique<FaultProxy>(quint16(service.port()), *m_clock, m_seed * 7919 + quint64(m_lives));
    life->proxy->setDelay(std::chrono::milliseconds(1500));
    // Gives 1 to 40 bytes, never 0: seed 85 gives 85 % 40 + 1 = 6.
    life->proxy->setDropAfterBytes(int(m_seed % 40) + 1);
    // Healing and going offline outlast a life, so each new proxy has to take over both states
    // here.
    if (!m_healed)
        life->proxy->setOdds({m_config.refuse, m_config.dropMidAnswer, m_config.delay, m_config.error500});
    if (m_offline)
        life->proxy->setOffline(true);
    std::shared_ptr<ListRepository> repository;
    // A guest has no account at the service, so its engine gets a null repository.
    if (m_key != OfflineSync::guestUserId) {
        // The client is given the proxy's address with the service's path, so its requests pass
        // through the injected faults.
        auto api = std::make_shared<ApiClient>(life->proxy->url(QUrl(m_serviceBaseUrl).path()),
                                               std::make_shared<FixedToken>(m_token), std::function<void()>{},
                                               m_clock);
        // Far longer than the proxy's delay of 1500 ms, so a delayed answer does not count as a
        // timeout by itself.
        api->setIdleTimeout(std::chrono::hours(1));
        repository = std::make_shared<ListRepository>(api);
    }
    life->cache = std::make_shared<CuttableCacheStore>(*m_prefs, *m_clock);
    life->engine = std::make_shared<OfflineSync>(m_key, repository, life->cache, std::chrono::milliseconds(0),
                                                 *m_clock, m_random);
    // Set before start(), so that operations reported during the start are counted as well.
    life->engine->setOperationObserver(life.get());
    // The crash accounting counts every edit as stored once made: the write at once.
    life->engine->setEditWriteDelay(std::chrono::milliseconds(0));
    ++m_lives;
    m_life = std::move(life);

    // Shared, because the coroutine may finish after boot() has given up and returned. Engine and
    // flag are parameters and not captures: parameters live in the coroutine's frame, while
    // captures would vanish with the temporary lambda.
    auto started = std::make_shared<bool>(false);
    [](std::shared_ptr<OfflineSync> engine, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await engine->start();
        *done = true;
    }(m_life->engine, started);
    return waitUntil([started] { return *started; });
}

// Balances one life. With 3 restored, 4 queued and 5 settled, 2 must still be pending; if only 1
// is, 1 has vanished. It asks the engine about the guest slot, so it has to run before dispose().
void SimDevice::closeLife(Life& life, int pendingOwn)
{
    // Held guest operations are not part of the engine's own pending count, so they are added
    // separately.
    const int held = life.guestHeld - life.adoptionSettled;
    life.pendingAtEnd = pendingOwn + held;
    const int vanished = life.restored + life.queued - life.settled - life.pendingAtEnd;
    if (vanished != 0) {
        // A negative number means more outcomes than operations, such as one settled twice, and
        // counts as an error too.
        m_ledger.vanished += std::abs(vanished);
        m_ledger.problems.push_back(m_name + QStringLiteral(": %1 operations left the outbox without an outcome "
                                                            "(restored %2, queued %3, settled %4, still pending %5)")
                                                 .arg(vanished)
                                                 .arg(life.restored)
                                                 .arg(life.queued)
                                                 .arg(life.settled)
                                                 .arg(life.pendingAtEnd));
    }
    // The slot was held at the start and nothing in it waits any more, so it was adopted in this
    // life.
    if (life.guest == Life::Guest::Held && !life.engine->hasPendingGuest())
        ++m_ledger.adoptions;
    // Where the slot was the account's own copy, its operations are now expected under the
    // account's key and the slot at 0. A held slot keeps what was not adopted.
    m_expected[life.key] = pendingOwn;
    if (life.guest == Life::Guest::Same)
        m_expected[OfflineSync::guestUserId] = 0;
    else if (life.guest == Life::Guest::Held)
        m_expected[OfflineSync::guestUserId] = held;
}

// Ends the life as a killed process would, without dispose() or sign-out. The books are closed
// first, while the observer's counts are still current. No life is left until the next boot().
void SimDevice::crash()
{
    Life& life = *m_life;
    closeLife(life, life.engine->pendingCount());
    // The account's copy may now hold operations that the guest slot lacks, so boot() must check
    // again if the slot replaces it.
    if (life.key != OfflineSync::guestUserId)
        m_coveredByGuest[life.key] = false;
    life.dead = true;
    life.engine->setOperationObserver(nullptr);
    life.proxy->setOffline(true);
    // What the store was handed reaches the file; the dead engines' later writes do not.
    for (auto& old : m_dead)
        old->cache->cut();
    life.cache->cut();
    // Must come after the cuts, because the cache stores refer to this object; those of lives
    // ended by a switch were not cut until now.
    m_prefs.reset();
    // Kept alive, since coroutines of the engine may still be unfinished, and faults() goes on
    // counting its proxy.
    m_dead.push_back(std::move(m_life));
}

// Ends the life by disposing of its engine and boots the next one under the given key. Unlike in a
// crash, the preferences stay open and the old cache is not cut, so writes still under way can
// reach the store.
bool SimDevice::switchTo(const QString& key, const QString& token, const WaitUntil& waitUntil)
{
    Life& life = *m_life;
    if (life.engine->isRunning())
        m_ledger.problems.push_back(m_name + QStringLiteral(": a run still goes on when the engine is disposed"));
    // Tells whether leaving puts the account's data into the guest slot: it must be an account, be
    // loaded and have no other guest data waiting there. Asked before dispose(), while the engine
    // still has this state.
    const bool copies = life.key != OfflineSync::guestUserId && life.engine->isLoaded() &&
                        !life.engine->hasPendingGuest();
    const int pending = life.engine->pendingCount();
    closeLife(life, pending);
    life.engine->dispose();
    life.dead = true;
    life.engine->setOperationObserver(nullptr);
    if (copies) {
        // Replaces the figure from closeLife(): the slot now holds the account's pending
        // operations, and the count under the account's key stays as well.
        m_expected[OfflineSync::guestUserId] = pending;
        m_coveredByGuest[life.key] = true;
    } else if (life.key != OfflineSync::guestUserId) {
        // The account's copy changed and the guest slot does not hold it.
        m_coveredByGuest[life.key] = false;
    }
    m_dead.push_back(std::move(m_life));
    m_key = key;
    m_token = token;
    return boot(waitUntil);
}

// The engine signs out before the device switches to the guest. A device that is already signed
// out returns true and counts nothing; if the wait fails, the account's life goes on.
bool SimDevice::signOut(const WaitUntil& waitUntil)
{
    if (signedOut())
        return true;
    auto done = std::make_shared<bool>(false);
    [](std::shared_ptr<OfflineSync> engine, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await engine->signOut();
        *done = true;
    }(m_life->engine, done);
    if (!waitUntil([done] { return *done; }))
        return false;
    ++m_ledger.signOuts;
    return switchTo(OfflineSync::guestUserId, QString(), waitUntil);
}

// Works only from the signed-out state and returns false otherwise, leaving the current life as it
// is.
bool SimDevice::signIn(const QString& userId, const QString& token, const WaitUntil& waitUntil)
{
    if (!signedOut())
        return false;
    // Read before the switch, while the slot still names its owner. A missing or unreadable slot
    // has no owner, so the sign-in counts as one by another account.
    const auto owner = [&]() -> std::optional<QString> {
        const auto text = m_prefs->getString(SharedPrefsCacheStore::key(OfflineSync::guestUserId));
        if (!text)
            return std::nullopt;
        try {
            return CacheSnapshot::decode(*text, m_clock->now()).owner;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }();
    if (owner == userId)
        ++m_ledger.signInsSame;
    else
        ++m_ledger.signInsOther;
    return switchTo(userId, token, waitUntil);
}

// Closes the books of the running life without ending it. Meant for one call at the end: closing
// the same life twice would count its adoption or its vanished operations twice.
void SimDevice::finish()
{
    if (m_life)
        closeLife(*m_life, m_life->engine->pendingCount());
}

// Needs a running life, because the change also goes to its proxy at once.
void SimDevice::setOffline(bool offline)
{
    m_offline = offline;
    m_life->proxy->setOffline(offline);
}

// Lasts for the rest of the simulation: nothing here resets m_healed, so later lives start without
// fault odds. A later setOffline() still works.
void SimDevice::heal()
{
    m_healed = true;
    m_offline = false;
    m_life->proxy->setOffline(false);
    m_life->proxy->setOdds({});
}

// Ended lives keep their proxies, so faults from before a crash or a switch stay in the sum.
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
