#pragma once

#include <chrono>
#include <cstdint>

namespace pantrix::server {

/// Microseconds since the Unix epoch, UTC.
using Micros = std::int64_t;

/// Where the service reads the time; tests replace it to expire tokens.
class ServiceClock {
public:
    virtual ~ServiceClock() = default;
    virtual Micros now() const = 0;
};

class SystemServiceClock final : public ServiceClock {
public:
    Micros now() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

} // namespace pantrix::server
