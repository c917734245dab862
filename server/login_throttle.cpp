/*
 * Counts failed sign-ins in two in-memory tables, one keyed by account and one by client address,
 * both guarded by one mutex. A caller asks wait before an attempt and then reports the outcome
 * through failed or succeeded; wait only returns a delay, so the caller has to enforce it. The
 * private helpers take no lock themselves and must run with it held.
 */
#include "server/login_throttle.h"

#include <algorithm>

namespace pantrix::server {

namespace {

constexpr Micros second = 1'000'000;

} // namespace

LoginThrottle::Rules LoginThrottle::accountRules() { return {5, second, 15 * 60 * second, 3600 * second}; }

LoginThrottle::Rules LoginThrottle::addressRules() { return {20, second, 15 * 60 * second, 3600 * second}; }

LoginThrottle::LoginThrottle(Rules account, Rules address) : accountRule(account), addressRule(address) {}

Micros LoginThrottle::wait(const std::string& account, const std::string& address, Micros now) {
    const std::lock_guard hold(lock);
    return std::max(waitIn(accounts, accountRule, account, now),
                    waitIn(addresses, addressRule, address, now));
}

void LoginThrottle::failed(const std::string& account, const std::string& address, Micros now) {
    const std::lock_guard hold(lock);
    failIn(accounts, accountRule, account, now);
    failIn(addresses, addressRule, address, now);
    // Each 1000th failure sweeps both tables, so keys that are not asked about again do not pile
    // up.
    if (++sinceForget >= 1000) forgetOld(now);
}

void LoginThrottle::succeeded(const std::string& account) {
    const std::lock_guard hold(lock);
    accounts.erase(account);
}

Micros LoginThrottle::waitIn(Table& table, const Rules& rules, const std::string& key, Micros now) {
    const auto it = table.find(key);
    if (it == table.end()) return 0;
    if (now - it->second.last >= rules.forgetAfter) {
        table.erase(it);
        return 0;
    }
    // An entry still within its free failures has lockedUntil 0, so the difference is negative and
    // becomes 0.
    return std::max<Micros>(0, it->second.lockedUntil - now);
}

void LoginThrottle::failIn(Table& table, const Rules& rules, const std::string& key, Micros now) {
    auto& entry = table[key];
    if (entry.count > 0 && now - entry.last >= rules.forgetAfter) entry = {};
    ++entry.count;
    entry.last = now;
    const int beyond = entry.count - rules.freeFailures;
    if (beyond <= 0) return;
    Micros delay = rules.firstDelay;
    // With the account rules, failure 6 gives beyond 1 and a delay of 1 s, failure 7 gives 2 s,
    // and failure 16 reaches 1024 s, which is cut to 900 s below. Stopping at the limit also keeps
    // the doubling from overflowing.
    for (int i = 1; i < beyond && delay < rules.longestDelay; ++i) delay *= 2;
    entry.lockedUntil = now + std::min(delay, rules.longestDelay);
}

void LoginThrottle::forgetOld(Micros now) {
    sinceForget = 0;
    std::erase_if(accounts, [&](const auto& e) { return now - e.second.last >= accountRule.forgetAfter; });
    std::erase_if(addresses, [&](const auto& e) { return now - e.second.last >= addressRule.forgetAfter; });
}

} // namespace pantrix::server
