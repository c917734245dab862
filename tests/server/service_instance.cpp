/*
 * Runs a service from a given configuration for as long as the object lives and sends it requests.
 * The constructor binds before it starts the serving thread, so the port is known once it returns.
 */
#include "service_instance.h"

#include <httplib.h>

namespace pantrix::server::testing {

ServiceInstance::ServiceInstance(const ServiceConfig& config)
    : service(std::make_unique<ListService>(config)) {
    port = service->bind("127.0.0.1", 0);
    serving = std::thread([this] { service->listen(); });
}

// Stops first, because join waits for listen to return; the service itself is destroyed after
// that, when no thread uses it.
ServiceInstance::~ServiceInstance() {
    service->stop();
    serving.join();
}

Answer ServiceInstance::send(const std::string& method, const std::string& path, const Json& body,
                             const std::string& token) const {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(30));
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result result{nullptr, httplib::Error::Unknown};
    // A method other than GET, POST and PATCH is sent as DELETE.
    if (method == "GET") result = client.Get(path, headers);
    else if (method == "POST") result = client.Post(path, headers, body.dump(), "application/json");
    else if (method == "PATCH") result = client.Patch(path, headers, body.dump(), "application/json");
    else result = client.Delete(path, headers);
    Answer answer;
    // No test failure is raised here, so a caller can expect a missing answer.
    if (!result) return answer;
    answer.status = result->status;
    answer.raw = result->body;
    if (result->has_header("Retry-After")) answer.retryAfter = result->get_header_value("Retry-After");
    if (!result->body.empty()) answer.body = Json::parse(result->body, nullptr, false);
    return answer;
}

} // namespace pantrix::server::testing
