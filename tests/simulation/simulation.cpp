/*
 * Plays one seeded run of several people and their devices against a reference service, and counts
 * what was lost or came out different. Setup registers the people, shares one list and boots the
 * devices; random steps then mix edits with crashes, sign-ins, sharing changes and network cuts.
 * Afterwards the network heals, the outboxes are drained, and each device's data is compared with
 * the service's. Waiting for devices goes through one helper that runs the event loop and moves on
 * the fake clock they share. Failed waits and checks become problem texts in the figures, so the
 * run goes on after them.
 */
#include "simulation.h"

#include "sim_device.h"
#include "sim_edits.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fault_proxy.h"
#include "support/list_data.h"
#include "support/reference_service.h"

#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <random>
#include <set>

namespace {

/// Runs the event loop until `done`, moving the fake clock on whenever nothing
/// else happens (answers the proxy holds back wait on it). False after the limit.
bool waitUntil(FakeClock& clock, const std::function<bool()>& done, int limitMs = 60000)
{
    // The limit counts real time; moving the fake clock doesn't use it up.
    QElapsedTimer elapsed;
    elapsed.start();
    int turns = 0;
    // Checked before the loop first runs, so a condition that already holds returns without
    // handling any event.
    while (!done()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        // Each turn handles events for about 2 ms and then quits, so `done` is asked again soon.
        // Callbacks run inside this call, while the caller is still on the stack.
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(2);
        loop.exec();
        // Answers held back by the proxy are released on the fake clock; the
        // clients' idle limits (an hour) are never reached this way.
        if (++turns % 4 == 0) {
            // Jumps straight to the next fake deadline, but only on every fourth turn, which
            // leaves real work time to finish first. A delay of 300 ms is skipped over at once;
            // one of an hour is left waiting.
            if (const auto next = clock.nextDelay(); next && *next < std::chrono::minutes(1))
                clock.advance(*next);
        }
    }
    return true;
}

/// One list of the data, or nothing when the data has no such list.
ListData onlyList(const ListData& data, const QString& listId)
{
    ListData out;
    for (const auto& list : data.lists) {
        if (list.id == listId)
            out.lists.push_back(list);
    }
    // Copies an entry only where there is one, so a list without items stays without an entry
    // instead of getting an empty one.
    const auto copy = [&](const auto& from, auto& to) {
        if (const auto it = from.find(listId); it != from.end())
            to[listId] = it->second;
    };
    copy(data.items, out.items);
    copy(data.stores, out.stores);
    copy(data.sections, out.sections);
    return out;
}

/// The lists whose shown form differs from the service's, each with both forms.
std::vector<std::pair<QString, QString>> differingLists(const ListData& shown, const ListData& held)
{
    // The ids of both sides, so a list that only one side has is compared too, against empty data.
    // The set also drops duplicates and fixes the order of the report.
    std::set<QString> ids;
    for (const auto& list : shown.lists)
        ids.insert(list.id);
    for (const auto& list : held.lists)
        ids.insert(list.id);
    std::vector<std::pair<QString, QString>> out;
    for (const QString& id : ids) {
        const std::string a = describe(onlyList(shown, id));
        const std::string b = describe(onlyList(held, id));
        if (a != b)
            out.emplace_back(id, QStringLiteral("shows\n%1the service holds\n%2")
                                     .arg(QString::fromStdString(a), QString::fromStdString(b)));
    }
    return out;
}

/// Lets queued work run for a few turns of the loop.
void spin(FakeClock& clock, int turns)
{
    // Counts the checks, not the turns: with 5 turns the sixth check ends the wait, after the loop
    // has run five times. With 0 the first check already ends it and no event is handled.
    int n = 0;
    waitUntil(clock, [&] { return ++n > turns; });
}

} // namespace

// Counters are summed, the three maps are merged by key, with a new key starting from 0, and
// problem texts are appended in order.
void SimulationFigures::add(const SimulationFigures& other)
{
    seeds += other.seeds;
    people += other.people;
    devices += other.devices;
    edits += other.edits;
    operations += other.operations;
    faults += other.faults;
    crashes += other.crashes;
    crashesInFlight += other.crashesInFlight;
    unaccounted += other.unaccounted;
    divergent += other.divergent;
    leftPending += other.leftPending;
    signOuts += other.signOuts;
    signInsSame += other.signInsSame;
    signInsOther += other.signInsOther;
    adoptions += other.adoptions;
    guestEdits += other.guestEdits;
    memberRemovals += other.memberRemovals;
    reshares += other.reshares;
    storeLimitSeeds += other.storeLimitSeeds;
    for (const auto& [text, n] : other.rules)
        rules[text] += n;
    for (const auto& [name, n] : other.outcomes)
        outcomes[name] += n;
    for (const auto& [text, n] : other.notices)
        notices[text] += n;
    problems.insert(problems.end(), other.problems.begin(), other.problems.end());
}

// Leaves out the problem texts; a caller that wants them reads `problems` itself.
QString SimulationFigures::summary() const
{
    QString out;
    out += QStringLiteral("seeds: %1\npeople: %2\ndevices: %3\nedits: %4\noperations: %5\nfaults injected: %6\n")
               .arg(seeds)
               .arg(people)
               .arg(devices)
               .arg(edits)
               .arg(operations)
               .arg(faults);
    out += QStringLiteral("crashes: %1 (%2 with an operation in flight)\n").arg(crashes).arg(crashesInFlight);
    out += QStringLiteral("unaccounted edits: %1\ndivergent projections: %2\noperations left pending: %3\n")
               .arg(unaccounted)
               .arg(divergent)
               .arg(leftPending);
    out += QStringLiteral("sign-outs: %1\nsign-ins as the same person: %2\nsign-ins as another person: %3 "
                          "(guest data adopted: %4)\nedits while signed out: %5\n")
               .arg(signOuts)
               .arg(signInsSame)
               .arg(signInsOther)
               .arg(adoptions)
               .arg(guestEdits);
    out += QStringLiteral("members taken off the shared list: %1 (shared again: %2)\n"
                          "seeds starting one store short of the limit: %3\n")
               .arg(memberRemovals)
               .arg(reshares)
               .arg(storeLimitSeeds);
    out += QStringLiteral("outcomes:");
    for (const auto& [name, n] : outcomes)
        out += QStringLiteral(" %1 %2;").arg(name).arg(n);
    out += u'\n';
    for (const auto& [text, n] : notices)
        out += QStringLiteral("  notice x%1: %2\n").arg(n).arg(text);
    for (const auto& [text, n] : rules)
        out += QStringLiteral("  rule x%1: %2\n").arg(n).arg(text);
    return out;
}

// The seed fixes the choices, but the event loop runs in real time, so how much work fits between
// two steps can vary from run to run.
SimulationFigures runSimulation(ReferenceService& service, const SimulationConfig& config)
{
    SimulationFigures figures;
    figures.seeds = 1;
    const QString seedText = QString::number(config.seed);
    const auto problem = [&](const QString& text) { figures.problems.push_back(QStringLiteral("seed ") + seedText + QStringLiteral(": ") + text); };

    // The three odds share a single roll of 0 to 99 in each step, so together they must fit into
    // 100.
    const int disruptionPercent = config.crashPercent + config.signPercent + config.sharingPercent;
    if (config.crashPercent < 0 || config.signPercent < 0 || config.sharingPercent < 0 || disruptionPercent > 100) {
        problem(QStringLiteral("the odds of crashes, sign-outs and sharing changes must be 0 or more and add up to "
                               "100 at most"));
        // Returns before anyone is registered; `seeds` is already 1, so the refused run still
        // counts as a seed.
        return figures;
    }

    // Setup, steps and makeRandomEdit all draw from this one generator, so an added or removed
    // draw changes everything after it for a given seed.
    std::mt19937_64 random(config.seed);
    // `n` must be at least 1, since the remainder by 0 is undefined. The calls with peopleCount -
    // 1 keep to this because there are always two or three people.
    const auto below = [&](int n) { return int(random() % quint64(n)); };
    auto clock = std::make_shared<FakeClock>();
    const auto wait = [&](const std::function<bool()>& done) { return waitUntil(*clock, done); };

    // People, each with a private list; the first shares one list with everybody.
    const int peopleCount = 2 + below(2);
    figures.people = peopleCount;
    struct Person {
        ServiceAccount account;
        // Reaches the service with the person's own token and not through a device, so setup,
        // sharing changes and the final comparison don't depend on a device's state.
        std::shared_ptr<ListRepository> direct;
    };
    std::vector<Person> people;
    // The process id keeps accounts apart when two processes run the same seed against one
    // service: seed 7 in process 4242 gives s7-4242.
    const QString run = QStringLiteral("s%1-%2").arg(seedText).arg(QCoreApplication::applicationPid());
    for (int p = 0; p < peopleCount; ++p) {
        const ServiceAccount account = service.registerUser(QStringLiteral("p%1-%2@sim.example").arg(p).arg(run));
        people.push_back({account, std::make_shared<ListRepository>(service.client(account.token))});
        awaitTask(people.back().direct->createList(QStringLiteral("Own %1").arg(p)));
    }
    const ShoppingList shared = awaitTask(people[0].direct->createList(QStringLiteral("Together")));
    for (int p = 1; p < peopleCount; ++p)
        awaitTask(people[0].direct->shareList(shared.id, people[size_t(p)].account.email));
    // What the service was last told about each person. Entry 0 is the owner and never changes.
    std::vector<bool> sharedWith(size_t(peopleCount), true);
    // With storeLimitEvery at 10, seeds 0, 10, 20 and so on start with 99 stores on the shared
    // list; 0 turns this off.
    if (config.storeLimitEvery > 0 && config.seed % quint64(config.storeLimitEvery) == 0) {
        // One store short of the service's limit: devices adding stores at the
        // same time meet the limit on the service.
        for (int n = 1; n < 100; ++n)
            awaitTask(people[0].direct->addStore(shared.id, QStringLiteral("Aisle %1").arg(n),
                                                 QStringLiteral("prefill-%1-%2").arg(run).arg(n)));
        figures.storeLimitSeeds = 1;
    }

    // One or two devices per person, each signed in on its own.
    std::vector<std::unique_ptr<SimDevice>> devices;
    // The person each device belongs to, by device index. It stays the same while the device is
    // signed in as somebody else.
    std::vector<size_t> ownerOf;
    for (int p = 0; p < peopleCount; ++p) {
        const int count = 1 + below(2);
        for (int d = 0; d < count; ++d) {
            const ServiceAccount session = d == 0 ? people[size_t(p)].account
                                                  : service.login(people[size_t(p)].account.email);
            // Seeds of different devices don't meet: seed 2 gives 262, 263 and so on, seed 3
            // starts at 393, and a run has six devices at most.
            devices.push_back(std::make_unique<SimDevice>(QStringLiteral("person %1 device %2").arg(p).arg(d),
                                                          session.userId, session.token, service.baseUrl, clock,
                                                          config.seed * 131 + devices.size(), config));
            ownerOf.push_back(size_t(p));
        }
    }
    figures.devices = int(devices.size());
    for (auto& device : devices) {
        if (!device->boot(wait))
            problem(device->name() + QStringLiteral(": did not start"));
    }

    const auto signOut = [&](SimDevice& device) {
        if (!device.signOut(wait))
            problem(device.name() + QStringLiteral(": signing out did not finish"));
    };
    // The device must be signed out first, since SimDevice signs in from the guest. Each call logs
    // in again and hands the device the session from that login.
    const auto signIn = [&](SimDevice& device, size_t person) {
        const ServiceAccount session = service.login(people[person].account.email);
        if (!device.signIn(session.userId, session.token, wait))
            problem(device.name() + QStringLiteral(": signing in did not finish"));
    };

    // The random part: edits, network changes, syncs, crashes, signing out and
    // in, and the owner changing who shares the list. A step may first bring one
    // of the disruptions (crash, sign-out or in, sharing change), each by its own
    // odds; then it always makes one ordinary move, so that edits go on however
    // high those odds are.
    for (int step = 0; step < config.steps; ++step) {
        const size_t index = size_t(below(int(devices.size())));
        SimDevice& device = *devices[index];
        const int disruption = below(100);
        // Moves the roll into the next band. With odds of 10, 15 and 5, a roll of 22 gives a
        // signRoll of 12, which is below 15, so the device signs out or in. A roll of 27 gives 17
        // and then a sharingRoll of 2, a sharing change. From 30 on there is no disruption.
        const int signRoll = disruption - config.crashPercent;
        const int sharingRoll = signRoll - config.signPercent;
        if (disruption < config.crashPercent) {
            // Has to be read before the crash, which drops the engine and its outbox.
            if (device.engine().outbox().inFlight())
                ++figures.crashesInFlight;
            device.crash();
            ++figures.crashes;
            if (!device.boot(wait))
                problem(device.name() + QStringLiteral(": did not start again after a crash"));
        } else if (signRoll >= 0 && signRoll < config.signPercent) {
            // A signed-out device comes back as its owner half the time, otherwise as another
            // person. For owner 2 of three people, the draw of 0 or 1 gives (2 + 1 + 0) % 3 = 0 or
            // (2 + 1 + 1) % 3 = 1, never 2.
            if (!device.signedOut())
                signOut(device);
            else
                signIn(device, below(2) == 0 ? ownerOf[index]
                                             : (ownerOf[index] + 1 + size_t(below(peopleCount - 1))) % size_t(peopleCount));
        } else if (sharingRoll >= 0 && sharingRoll < config.sharingPercent && peopleCount > 1) {
            // The owner's sharing dialog: take a person off the list, or share it again.
            const size_t member = size_t(1 + below(peopleCount - 1));
            try {
                if (sharedWith[member]) {
                    awaitTask(people[0].direct->revokeMember(shared.id, people[member].account.userId));
                    ++figures.memberRemovals;
                } else {
                    awaitTask(people[0].direct->shareList(shared.id, people[member].account.email));
                    ++figures.reshares;
                }
                // Reached only when the call succeeded; after an exception the flag keeps its old
                // value.
                sharedWith[member] = !sharedWith[member];
            } catch (const std::exception&) {
                // The owner deleted the list meanwhile.
            }
        }

        // Out of 100: 60 edits, 3 new lists, 9 network changes, 13 syncs left running, 8 pauses
        // and 7 syncs waited for.
        const int roll = below(100);
        if (roll < 60) {
            if (!makeRandomEdit(device.engine(), random).isEmpty()) {
                ++figures.edits;
                // Counted here and not taken from the ledger at the end, which would count these
                // edits twice.
                if (device.signedOut())
                    ++figures.guestEdits;
            }
        } else if (roll < 63) {
            // A new list, made on the service at once (fails while unreachable).
            auto done = std::make_shared<bool>(false);
            auto created = std::make_shared<bool>(false);
            // Captures nothing and takes everything as parameters: those are kept in the
            // coroutine's frame, while captures would go with the temporary lambda at the end of
            // this statement. The shared pointers keep the engine and both flags alive even if the
            // wait below gives up first.
            [](std::shared_ptr<OfflineSync> engine, QString name, std::shared_ptr<bool> done,
               std::shared_ptr<bool> created) -> QCoro::Task<> {
                try {
                    co_await engine->createList(name);
                    *created = true;
                } catch (...) {
                }
                *done = true;
            }(device.engine().shared_from_this(), QStringLiteral("New %1").arg(step), done, created);
            // `done` is set after a failure too, so the wait ends either way; only `created` tells
            // whether the list counts as an edit.
            if (!wait([done] { return *done; }))
                problem(device.name() + QStringLiteral(": creating a list did not finish"));
            if (*created)
                ++figures.edits;
        } else if (roll < 72) {
            device.setOffline(below(2) == 0);
        } else if (roll < 85) {
            // Not waited for: after 0 to 11 turns the sync may still be running, so the next step
            // can meet an operation in flight.
            device.engine().sync();
            spin(*clock, below(12));
        } else if (roll < 93) {
            spin(*clock, below(20));
        } else {
            auto run = device.engine().sync();
            if (!wait([&] { return run.isFinished(); }))
                problem(device.name() + QStringLiteral(": a sync did not finish"));
        }
    }

    // Without edits the checks below would pass without having tested anything.
    if (figures.edits == 0)
        problem(QStringLiteral("no edit was made in %1 steps").arg(config.steps));

    // The network heals. Every person's copy on every device is pushed: a device
    // signs in as each person whose stored copy still holds operations, then
    // again as its own person.
    for (auto& device : devices)
        device->heal();
    // Stops early once neither operations nor guest data are waiting. Giving up after eight rounds
    // isn't reported here; the checks at the end find what is left in the outbox or the store.
    const auto syncUntilSent = [&](SimDevice& device) {
        for (int round = 0; round < 8 && !device.signedOut(); ++round) {
            auto run = device.engine().sync();
            if (!wait([&] { return run.isFinished(); }))
                problem(device.name() + QStringLiteral(": a sync did not finish after healing"));
            if (device.engine().pendingCount() == 0 && !device.engine().hasPendingGuest())
                break;
        }
    };
    // The guest slot and every person: all the keys under which a device's store may hold
    // operations in this run.
    std::vector<QString> userKeys{OfflineSync::guestUserId};
    for (const auto& person : people)
        userKeys.push_back(person.account.userId);
    for (size_t d = 0; d < devices.size(); ++d) {
        SimDevice& device = *devices[d];
        syncUntilSent(device);
        for (size_t p = 0; p < people.size(); ++p) {
            const QString& id = people[p].account.userId;
            // The owner is left out because the device returns to that account after this loop.
            // The store is asked anew for each person, as the sign-outs before may have changed
            // it.
            if (p == ownerOf[d] || device.storedOperations({id}).empty())
                continue;
            signOut(device);
            signIn(device, p);
            syncUntilSent(device);
        }
        // The final comparison uses the owner's data on the service, so each device has to end up
        // signed in as its owner.
        if (device.userKey() != people[ownerOf[d]].account.userId) {
            signOut(device);
            signIn(device, ownerOf[d]);
        }
        syncUntilSent(device);
        // Having no lists means something only once the engine has loaded. The new list is made
        // directly on the service, so the device needs another sync to see it.
        if (device.engine().hasPendingGuest() && device.engine().isLoaded() && device.engine().lists().empty()) {
            // Guest data waits for a list to be adopted into: the person makes one.
            awaitTask(people[ownerOf[d]].direct->createList(QStringLiteral("Fresh")));
            syncUntilSent(device);
        }
    }
    // Every device syncs until nothing is pending anywhere, then once more so
    // that each has pulled what the others sent last.
    for (int round = 0; round < 8; ++round) {
        // All devices sync in each round, even after one is found with pending operations, because
        // what one sends may concern the others. Operations left after eight rounds are reported
        // below.
        bool pending = false;
        for (auto& device : devices) {
            auto run = device->engine().sync();
            if (!wait([&] { return run.isFinished(); }))
                problem(device->name() + QStringLiteral(": a sync did not finish after healing"));
            pending = pending || device->engine().pendingCount() > 0;
        }
        if (!pending)
            break;
    }
    for (auto& device : devices) {
        auto run = device->engine().sync();
        wait([&] { return run.isFinished(); });
    }

    // Invariants.
    for (size_t d = 0; d < devices.size(); ++d) {
        SimDevice& device = *devices[d];
        // Comes before the ledger is read, because it checks the last life's outbox against what
        // was reported. The engine is still used afterwards, for its pending operations and its
        // data, so finish() must keep it.
        device.finish();
        const int pending = device.engine().pendingCount();
        if (pending > 0) {
            figures.leftPending += pending;
            QString ops;
            for (const PendingOp* op : device.engine().outbox().all())
                ops += QStringLiteral("\n    ") + QString::fromStdString(op->toJson().dump());
            problem(device.name() + QStringLiteral(": %1 operations still pending after healing (last error: %2):")
                                        .arg(pending)
                                        .arg(device.engine().lastError().value_or(QStringLiteral("none"))) +
                    ops);
        }
        for (const auto& [key, n] : device.storedOperations(userKeys)) {
            // The running account's operations were already counted from its engine above.
            if (key == device.userKey())
                continue;
            figures.leftPending += n;
            problem(device.name() + QStringLiteral(": %1 operations left in the stored copy of %2").arg(n).arg(key));
        }
        const auto& ledger = device.ledger();
        figures.operations += ledger.queued;
        // Three ways for an operation to end without an outcome: gone from an outbox, lost in a
        // crash, or lost when a stored copy was replaced.
        figures.unaccounted += ledger.vanished + ledger.lostInCrashes + ledger.lostWhenReplaced;
        figures.signOuts += ledger.signOuts;
        figures.signInsSame += ledger.signInsSame;
        figures.signInsOther += ledger.signInsOther;
        figures.adoptions += ledger.adoptions;
        for (const auto& [text, n] : ledger.rules)
            figures.rules[text] += n;
        if (ledger.lostInCrashes > 0)
            problem(device.name() + QStringLiteral(": %1 operations lost in crashes").arg(ledger.lostInCrashes));
        for (const auto& text : ledger.problems)
            problem(text);
        for (const auto& [name, n] : ledger.outcomes)
            figures.outcomes[name] += n;
        for (const auto& [text, n] : ledger.notices)
            figures.notices[text] += n;
        figures.faults += device.faults();

        // Compares what the device shows with what the service gives its owner, so a list missing
        // on either side counts as a difference as well.
        const auto differences =
            differingLists(projectedData(device.engine()), fetchServiceData(*people[ownerOf[d]].direct));
        for (const auto& [listId, text] : differences) {
            // Counts lists per device: the same list shown wrongly on two devices adds 2.
            ++figures.divergent;
            problem(device.name() + QStringLiteral(", list ") + listId + QStringLiteral(" ") + text);
        }
    }
    // The devices go while the clock and the service still exist; the turns after that let events
    // they left behind run before the clock goes too.
    devices.clear();
    spin(*clock, 20);
    return figures;
}
