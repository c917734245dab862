#pragma once

#include "server/http_message.h"
#include "server/records_add.h"
#include "server/validation.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace pantrix::server {

struct Scope;
struct ServiceState;
class ApiError;

/// What a handler answers: a status, a JSON body (none for 204) and any
/// headers of its own.
struct Reply {
    Reply() = default;
    Reply(int status, OrderedJson body, HeaderList headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}

    int status = 200;
    OrderedJson body;
    HeaderList headers;

    static Reply ok(OrderedJson body) { return {200, std::move(body), {}}; }
    static Reply noContent() { return {204, nullptr, {}}; }
    /// 201 for a record the request made, 200 for one a retry found again.
    static Reply added(AddResult result) {
        return {result.created ? 201 : 200, std::move(result.record), {}};
    }
    /// The error body {"error": {"code", "message"}}.
    static Reply error(int status, const std::string& code, const std::string& message);
    static Reply error(const ApiError& error);
};

/// Completes a request that answers later. Call it once, from any thread,
/// now or later; later calls are ignored. Until it is called the connection
/// stays open and holds no thread. Drop every copy before the service is
/// destroyed.
using Done = std::function<void(Reply)>;

/// One authenticated request inside its transaction.
struct Call {
    const HttpRequest& request;
    Scope& scope;
    std::string token;

    /// The n-th id in the path.
    std::int64_t pathId(std::size_t index) const;
    BodyReader body() const;
    /// The "version" query parameter of a guarded delete.
    std::int64_t versionParameter() const;
};

enum class Access { read, write };

/// Where the router runs handlers and timers.
struct RouterExecutors {
    /// Runs the job on the bounded pool of handler threads.
    std::function<void(std::function<void()>)> work;
    /// Runs the job on the pool after the delay (not at all once the service stops).
    std::function<void(std::chrono::milliseconds, std::function<void()>)> later;
};

/// Matches requests to handlers. Each handler runs on the handler pool, off
/// the I/O threads, in one transaction (read or write); every failure
/// becomes the JSON error body.
class Router {
public:
    Router(ServiceState& state, RouterExecutors executors);

    void get(const std::string& pattern, std::function<Reply(Call&)> handler);
    void post(const std::string& pattern, std::function<Reply(Call&)> handler);
    void patch(const std::string& pattern, std::function<Reply(Call&)> handler);
    void del(const std::string& pattern, std::function<Reply(Call&)> handler);
    /// A GET that answers later: the handler runs authenticated inside a read
    /// transaction and gets `done`. A Reply given to `done` before the
    /// handler returns goes out after the transaction commits; one given
    /// later goes out at once. If the handler throws, its error is the answer
    /// and `done` does nothing.
    void getAsync(const std::string& pattern, std::function<void(Call&, Done)> handler);
    /// A POST that needs no token and manages its own transactions.
    void open(const std::string& pattern, std::function<Reply(const HttpRequest&)> handler);
    /// The same, answering through `done` (see getAsync).
    void openAsync(const std::string& pattern, std::function<void(const HttpRequest&, Done)> handler);

    /// Runs the function on the handler pool after the delay.
    void after(std::chrono::milliseconds delay, std::function<void()> function);

    /// The entry from the HTTP server (on an I/O thread).
    void handle(HttpRequest request, std::function<void(HttpResponse)> respond);

    ServiceState& state;

private:
    using Handler = std::function<void(HttpRequest&, Done)>;
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    void add(const char* method, const std::string& pattern, Access access,
             std::function<void(Call&, Done)> handler);

    RouterExecutors executors;
    std::vector<Route> routes;
};

/// The wire form of a reply: no-store, JSON, the reply's own headers.
HttpResponse toResponse(const Reply& reply);

/// Runs the body; an ApiError or any other exception becomes the error reply.
Reply replyOrError(const std::function<Reply()>& body);

} // namespace pantrix::server
