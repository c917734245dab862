#pragma once

#include "server/service_clock.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pantrix::server {

/// Slows password guessing down: after a number of failed sign-ins for one
/// account, or from one client address, each further attempt must wait,
/// twice as long after every failure. The address allows more failures than
/// an account, since a household shares one.
class LoginThrottle {
public:
    struct Rules {
        int freeFailures;
        Micros firstDelay;
        Micros longestDelay;
        /// Failures are forgotten after this long without another.
        Micros forgetAfter;
    };
    static Rules accountRules();
    static Rules addressRules();

    LoginThrottle(Rules account = accountRules(), Rules address = addressRules());

    /// Microseconds until an attempt for this account from this address may
    /// be made; 0 when it may be made now.
    Micros wait(const std::string& account, const std::string& address, Micros now);
    void failed(const std::string& account, const std::string& address, Micros now);
    /// The account's failures are forgiven; the address's are not, or a
    /// guesser could clear them with an account of their own.
    void succeeded(const std::string& account);

private:
    struct Failures {
        int count = 0;
        Micros last = 0;
        Micros lockedUntil = 0;
    };
    using Table = std::unordered_map<std::string, Failures>;
    Micros waitIn(Table& table, const Rules& rules, const std::string& key, Micros now);
    void failIn(Table& table, const Rules& rules, const std::string& key, Micros now);
    void forgetOld(Micros now);

    const Rules accountRule;
    const Rules addressRule;
    std::mutex lock;
    Table accounts;
    Table addresses;
    std::size_t sinceForget = 0;
};

} // namespace pantrix::server
