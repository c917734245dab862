#include "server/list_service.h"

#include "server/changes.h"
#include "server/http_handler.h"
#include "server/routes.h"
#include "server/service_state.h"

#include <httplib.h>
#include <sodium.h>

#include <stdexcept>

namespace pantrix::server {

namespace {

constexpr Micros pruneInterval = Micros(3600) * 1'000'000;
constexpr std::size_t workerThreads = 64;

std::unique_ptr<httplib::Server> makeServer(const ServiceConfig& config) {
    const bool cert = !config.certificatePath.empty();
    const bool key = !config.privateKeyPath.empty();
    if (cert != key) throw std::runtime_error("TLS needs both a certificate and a private key.");
    if (!cert) return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(config.certificatePath.c_str(),
                                                       config.privateKeyPath.c_str());
    if (!server->is_valid())
        throw std::runtime_error("Could not load the TLS certificate or private key.");
    return server;
}

} // namespace

void pruneWhenDue(ServiceState& state) {
    const auto now = state.config.clock->now();
    auto due = state.nextPrune.load();
    if (now < due || !state.nextPrune.compare_exchange_strong(due, now + pruneInterval)) return;
    Transaction tx(state.database, Transaction::Mode::write);
    pruneHistory(tx, now - state.config.removalRetention, now);
    tx.commit();
}

ListService::ListService(ServiceConfig config) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised.");
    state = std::make_unique<ServiceState>(std::move(config));
    pruneWhenDue(*state);
    http = makeServer(state->config);
    http->set_payload_max_length(state->config.maxBodyBytes);
    http->set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes; without this each answer
    // can wait for a delayed acknowledgement.
    http->set_tcp_nodelay(true);
    // An idle keep-alive connection holds a worker until it times out, and
    // each device keeps several open: have enough workers for a household.
    http->new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    installErrorHandlers(*http);
    Router router(*http, *state);
    addAllRoutes(router);
}

ListService::~ListService() {
    if (http) http->stop();
}

int ListService::bind(const std::string& host, int port) {
    if (port == 0) {
        const int bound = http->bind_to_any_port(host);
        if (bound <= 0) throw std::runtime_error("Could not listen on " + host + ".");
        return bound;
    }
    if (!http->bind_to_port(host, port))
        throw std::runtime_error("Could not listen on " + host + ":" + std::to_string(port) + ".");
    return port;
}

bool ListService::listen() { return http->listen_after_bind(); }

void ListService::stop() { http->stop(); }

std::size_t ListService::waitingRequests() const { return state->waiters.size(); }

bool ListService::usesTls() const { return !state->config.certificatePath.empty(); }

} // namespace pantrix::server
