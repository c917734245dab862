#pragma once

#include "server/records.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pantrix::server {

struct Scope;

/// The caller's changes after the given counter value ("full" when none is
/// given, or when it is unknown or older than the removals kept).
OrderedJson fetchChanges(Scope& scope, std::optional<std::int64_t> since);

/// Whether `fetchChanges` would give the caller anything after `since`, and
/// the counter it would answer with.
struct ChangeCheck {
    bool changed = false;
    std::int64_t version = 0;
};
ChangeCheck checkChanges(Scope& scope, std::int64_t since);

/// The accounts to whom `fetchChanges` gives something changed by the
/// caller's transaction, which stamped its changes with `seq`; called before
/// that transaction commits.
std::vector<std::int64_t> accountsSeeing(Scope& scope, std::int64_t seq);

} // namespace pantrix::server
