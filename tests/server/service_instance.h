#pragma once

#include "service_fixture.h"

#include <thread>

namespace pantrix::server::testing {

/// One instance of the service on a free loopback port, with the given
/// settings; several may share a PostgreSQL database.
class ServiceInstance {
public:
    explicit ServiceInstance(const ServiceConfig& config);
    ~ServiceInstance();
    ServiceInstance(const ServiceInstance&) = delete;
    ServiceInstance& operator=(const ServiceInstance&) = delete;

    /// Sends a request with the bearer token; status 0 when no answer came.
    Answer send(const std::string& method, const std::string& path, const Json& body,
                const std::string& token) const;

    int port = 0;

private:
    std::unique_ptr<ListService> service;
    std::thread serving;
};

} // namespace pantrix::server::testing
