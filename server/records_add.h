#pragma once

#include "server/records.h"

namespace pantrix::server {

/// The answer to an add: the record, and whether this request made it
/// (false when a retried add found the record made by the first attempt).
struct AddResult {
    OrderedJson record;
    bool created;
};

} // namespace pantrix::server
