#pragma once

#include "server/records.h"

#include <cstdint>
#include <optional>

namespace pantrix::server {

struct Scope;

/// The caller's changes after the given counter value ("full" when none is
/// given, or when it is unknown or older than the removals kept).
OrderedJson fetchChanges(Scope& scope, std::optional<std::int64_t> since);

} // namespace pantrix::server
