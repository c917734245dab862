/*
 * Assembles the running service from its state, a worker pool, a router, an HTTP server and, on a
 * shared PostgreSQL database, a listener for other instances' writes. A request is read on an I/O
 * thread and handed to the router, which is given the pool to run jobs on. The parts hold
 * references to one another, so the order in which they are built and taken down matters.
 */
#include "server/list_service.h"

#include "server/change_listener.h"
#include "server/changes.h"
#include "server/http_handler.h"
#include "server/http_server.h"
#include "server/routes.h"
#include "server/postgres_database.h"
#include "server/service_state.h"
#include "server/sync_wait.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <sodium.h>

#include <stdexcept>

namespace pantrix::server {

namespace {

// One hour in microseconds. The product, 3,600,000,000, does not fit a 32-bit int, so the first
// factor is converted before multiplying.
constexpr Micros pruneInterval = Micros(3600) * 1'000'000;

// The address the proxy added last: the one that connected to it. Earlier
// entries come from the client and prove nothing.
std::string forwardedClient(const HttpRequest& request) {
    auto chain = request.get_header_value("X-Forwarded-For");
    const auto comma = chain.rfind(',');
    // A chain of "a, b" gives " b", and the trimming below makes it "b"; without a comma the whole
    // value is the entry.
    auto last = comma == std::string::npos ? chain : chain.substr(comma + 1);
    const auto begin = last.find_first_not_of(" \t");
    const auto end = last.find_last_not_of(" \t");
    // With an empty or blank last entry the address of the connection itself stands.
    if (begin == std::string::npos) return request.remote_addr;
    return last.substr(begin, end - begin + 1);
}

} // namespace

/// The bounded pool the handlers run on, off the I/O threads.
struct ListService::Workers {
    explicit Workers(std::size_t threads) : pool(threads) {}
    boost::asio::thread_pool pool;
};

void pruneWhenDue(ServiceState& state) {
    const auto now = state.config.clock->now();
    auto due = state.nextPrune.load();
    // Several threads may find the prune due at once. The exchange moves nextPrune an hour on for
    // one of them, and the others fail it and return. As the time moves before the work starts, a
    // prune that throws is not tried again until the next interval.
    if (now < due || !state.nextPrune.compare_exchange_strong(due, now + pruneInterval)) return;
    Transaction tx(state.database, Transaction::Mode::write);
    pruneHistory(tx, now - state.config.removalRetention, now);
    tx.commit();
}

ListService::ListService(ServiceConfig config) {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised.");
    state = std::make_unique<ServiceState>(std::move(config));
    pruneWhenDue(*state);
    workers = std::make_unique<Workers>(state->config.handlerThreads);

    HttpServerSettings settings;
    settings.limits.bodyBytes = state->config.maxBodyBytes;
    settings.headerTimeout = state->config.headerTimeout;
    settings.bodyTimeout = state->config.bodyTimeout;
    settings.ioThreads = state->config.ioThreads;
    settings.compressAbove = state->config.compressAbove;
    settings.certificatePath = state->config.certificatePath;
    settings.privateKeyPath = state->config.privateKeyPath;

    auto& pool = workers->pool;
    router = std::make_unique<Router>(
        *state, RouterExecutors{
                    [&pool](std::function<void()> job) { boost::asio::post(pool, std::move(job)); },
                    [this, &pool](std::chrono::milliseconds delay, std::function<void()> job) {
                        // The wait is spent on the server's timer, not on a handler thread, and
                        // the job joins the pool when the delay is over. The server does not exist
                        // yet when this lambda is made: http is read through this at call time, so
                        // no delay may be requested before the constructor has set it.
                        http->after(delay, [&pool, job = std::move(job)]() mutable {
                            boost::asio::post(pool, std::move(job));
                        });
                    }});
    addAllRoutes(*router);
    listenToOtherInstances();
    http = std::make_unique<HttpServer>(
        settings,
        [this](HttpRequest request, Respond respond) {
            // Done before routing, so what follows sees the client's address in place of the
            // proxy's.
            if (state->config.clientAddressFromProxy) request.remote_addr = forwardedClient(request);
            router->handle(std::move(request), std::move(respond));
        },
        [](const Refusal& refusal) {
            return toResponse(Reply::error(refusal.status, refusal.code, refusal.message));
        });
}

void ListService::listenToOtherInstances() {
    auto* shared = dynamic_cast<PostgresDatabase*>(state->storage.get());
    // On other storage the cast gives null, and the listener stays unset.
    if (!shared || !state->config.liveUpdates) return;
    auto& pool = workers->pool;
    auto& service = *state;
    listener = std::make_unique<ChangeListener>(
        shared->location(), shared->channel(), shared->instance(),
        ChangeListener::Handlers{
            [&pool, &service](std::int64_t seq, std::int64_t writer) {
                // The work moves to the pool so that the listener can go on to the next
                // announcement. The job refers to the state, which therefore has to outlive the
                // join in the destructor.
                boost::asio::post(pool, [&service, seq, writer] {
                    try {
                        notifyWaiters(service, writer, seq);
                    } catch (const std::exception&) {
                        // Whom it concerns is unknown: everyone syncs.
                        service.waiters.wakeAll();
                    }
                });
            },
            [&service] { service.waiters.wakeAll(); }});
}

ListService::~ListService() {
    // Stopping the server first ends the flow of new requests, so the join below has a finite
    // amount of work to wait for.
    if (http) http->stop();
    // No more announcements are handed to the handlers.
    listener.reset();
    // Handlers still running finish before the connections and the database go.
    if (workers) workers->pool.join();
    if (state) state->stopBackgroundWork();
    // Waiting requests hold their connections' completions: drop them first.
    if (state) state->waiters.clear();
    // The server's callback uses the router, and the router's executors use the pool, so they go
    // in that order.
    http.reset();
    router.reset();
    workers.reset();
}

int ListService::bind(const std::string& host, int port) { return http->bind(host, port); }

bool ListService::listen() {
    // Blocks the calling thread, which serves as one of the I/O threads. The true below only says
    // that run() returned without throwing.
    http->run();
    return true;
}

void ListService::stop() { http->stop(); }

std::size_t ListService::waitingRequests() const { return state->waiters.size(); }

bool ListService::usesTls() const { return http->usesTls(); }

std::size_t ListService::openConnections() const { return http->openConnections(); }

} // namespace pantrix::server
