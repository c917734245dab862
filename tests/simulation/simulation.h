#pragma once

// A seeded simulation of several people's devices working on shared and
// private lists through an unreliable network, with devices that crash and
// start again from their stored copy. After the network heals and every
// device has synced, it checks that nothing is left to send, that every
// device shows what the service holds, and that every operation any device
// queued is accounted for.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class ReferenceService;

struct SimulationConfig {
    std::uint64_t seed = 1;
    /// Random steps before the network heals.
    int steps = 60;
    /// Chance that a step crashes a device (out of 100). The three odds of a step's
    /// disruption (crash, sign-out or in, sharing change) add up to 100 at most;
    /// every step makes an ordinary move (an edit, a sync, a network change) too.
    int crashPercent = 4;
    /// Chances of faults per new connection while the network is unhealed.
    double refuse = 0.06;
    double dropMidAnswer = 0.06;
    double delay = 0.08;
    double error500 = 0.05;
    /// Chance that a step changes who a device is signed in as (out of 100).
    int signPercent = 3;
    /// Chance that a step takes a person off the shared list, or shares it again (out of 100).
    int sharingPercent = 2;
    /// Seeds divisible by this start with the shared list one store short of the
    /// service's limit (0: never).
    int storeLimitEvery = 4;
};

struct SimulationFigures {
    int seeds = 0;
    int people = 0;
    int devices = 0;
    /// Commands that changed an outbox, plus lists created.
    int edits = 0;
    /// Operations that entered an outbox.
    int operations = 0;
    int faults = 0;
    int crashes = 0;
    /// Crashes that happened with an operation in flight.
    int crashesInFlight = 0;
    /// Operations that left an outbox without an outcome, or were lost in a crash.
    int unaccounted = 0;
    /// (device, list) pairs whose projection differs from the service's data.
    int divergent = 0;
    /// Operations left in an outbox after the network healed.
    int leftPending = 0;
    int signOuts = 0;
    /// Sign-ins taking back the same person's copy from the guest slot.
    int signInsSame = 0;
    /// Sign-ins as another person than the one whose copy the guest slot held.
    int signInsOther = 0;
    /// Starts whose held guest data was adopted.
    int adoptions = 0;
    /// Edits made while signed out.
    int guestEdits = 0;
    /// The owner took a person off the shared list / shared it with them again.
    int memberRemovals = 0;
    int reshares = 0;
    /// Seeds whose shared list started one store short of the limit.
    int storeLimitSeeds = 0;
    /// Rules named by skipped and folded operations, by text.
    std::map<QString, int> rules;
    /// Outcomes reported, by name.
    std::map<QString, int> outcomes;
    /// Notices of dropped operations, by text.
    std::map<QString, int> notices;
    /// What went wrong, one line each, each naming its seed.
    std::vector<QString> problems;

    void add(const SimulationFigures& other);
    bool clean() const { return problems.empty(); }
    /// Several lines: the figures above.
    QString summary() const;
};

/// Runs one seed against the running reference service.
SimulationFigures runSimulation(ReferenceService& service, const SimulationConfig& config);
