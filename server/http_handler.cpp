/*
 * Maps HTTP requests to handlers and their results or exceptions to JSON answers. Router::handle
 * picks a route on the calling thread and passes the rest to the work executor, where runGuarded
 * runs the route and a Completion decides which reply goes out and when. Routes registered through
 * add are wrapped: the token is checked and the handler runs inside one transaction, and after the
 * commit waiting requests are told, the token is renewed and old history is pruned. Routes
 * registered through open and openAsync skip that wrapper.
 */
#include "server/http_handler.h"

#include "server/accounts.h"
#include "server/api_error.h"
#include "server/scope.h"
#include "server/service_state.h"
#include "server/sync.h"
#include "server/sync_wait.h"
#include "server/text.h"

#include <iostream>
#include <mutex>
#include <optional>

namespace pantrix::server {

namespace {

// No header gives nullopt, which add answers with "missing_token"; a header in another form gives
// an empty token that goes on to authenticate. "Bearer abc" yields "abc", while "Bearer " alone is
// no longer than the seven-character scheme and counts as unusable.
std::optional<std::string> bearerToken(const HttpRequest& request) {
    if (!request.has_header("Authorization")) return std::nullopt;
    const auto header = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "bearer ";  // the scheme name ignores case
    if (header.size() <= scheme.size() || lowerAscii(header.substr(0, scheme.size())) != scheme)
        return std::string();  // present but unusable: reads as an unknown token
    return header.substr(scheme.size());
}

// Extends a token used in a read-only request in a short transaction of its
// own; a failure here must not fail the request that was answered.
void renewAfterRead(ServiceState& state, const std::string& token) {
    try {
        Transaction tx(state.database, Transaction::Mode::write);
        Scope scope{tx, state.config, state.config.clock->now()};
        renewToken(scope, token);
        tx.commit();
    } catch (const std::exception&) {
    }
}

// The answer of one request: replies given while its handler still runs are
// held until the handler (and its transaction) has finished; the first
// reply wins.
class Completion : public std::enable_shared_from_this<Completion> {
public:
    explicit Completion(std::function<void(HttpResponse)> respond) : respond(std::move(respond)) {}

    // The returned function owns a share of this object, so a reply can still arrive long after
    // the handler and its job are gone.
    Done done() {
        return [self = shared_from_this()](Reply reply) { self->give(std::move(reply)); };
    }

    void give(Reply reply) {
        {
            // Of several threads replying at once, the lock lets exactly one set answered. The
            // sending itself happens after the lock is released, so other callers never wait for
            // it.
            const std::lock_guard hold(lock);
            if (answered) return;
            answered = true;
            if (handlerRunning) {
                held = std::move(reply);
                return;
            }
        }
        respond(toResponse(reply));
    }

    /// The handler returned: send what it gave meanwhile.
    void handlerFinished() {
        std::optional<Reply> out;
        {
            const std::lock_guard hold(lock);
            handlerRunning = false;
            // Empty when the handler has not replied yet. From here on handlerRunning is false, so
            // a later give sends directly instead of filling held.
            out = std::move(held);
        }
        if (out) respond(toResponse(*out));
    }

    /// The handler failed: its error is the answer, whatever it gave before.
    void handlerFailed(Reply error) {
        {
            const std::lock_guard hold(lock);
            handlerRunning = false;
            // A handler may reply with success and the commit may fail afterwards; the held reply
            // would then report a write that was not stored. Setting answered makes later calls of
            // done do nothing.
            held.reset();
            answered = true;
        }
        respond(toResponse(error));
    }

private:
    std::function<void(HttpResponse)> respond;
    std::mutex lock;
    bool handlerRunning = true;
    bool answered = false;
    std::optional<Reply> held;
};

Reply internalError() {
    return Reply::error(500, "internal", "Something went wrong on the server. Try again later.");
}

// The database is out of reach: nothing of the request was kept, and the
// client tries again later.
Reply unavailable(const StorageUnavailable& error) {
    std::cerr << "pantrix-server: " << error.what() << '\n';
    auto reply = Reply::error(503, "unavailable",
                              "The list service is unavailable right now. Try again in a moment.");
    reply.headers.emplace_back("Retry-After", "2");
    return reply;
}

// Runs a handler that answers through its completion.
template <typename Body>
void runGuarded(Completion& completion, Body body) {
    try {
        body();
        // Reached after the whole route has run. For routes made by add that includes the commit,
        // the notifying and the pruning, so a reply given inside the handler leaves only after
        // those.
        completion.handlerFinished();
    } catch (const ApiError& error) {
        completion.handlerFailed(Reply::error(error));
    } catch (const StorageUnavailable& error) {
        completion.handlerFailed(unavailable(error));
    } catch (const std::exception& error) {
        // The exception's text goes to the log only; the client gets the general message of
        // internalError.
        std::cerr << "pantrix-server: request failed: " << error.what() << '\n';
        completion.handlerFailed(internalError());
    }
}

} // namespace

Reply Reply::error(int status, const std::string& code, const std::string& message) {
    OrderedJson detail;
    detail["code"] = code;
    detail["message"] = message;
    OrderedJson body;
    body["error"] = std::move(detail);
    return Reply{status, std::move(body), {}};
}

Reply Reply::error(const ApiError& error) {
    auto reply = Reply::error(error.status, error.code, error.message);
    // Zero means the error has no waiting time to suggest, and no header is sent.
    if (error.retryAfterSeconds > 0)
        reply.headers.emplace_back("Retry-After", std::to_string(error.retryAfterSeconds));
    return reply;
}

// Maps exceptions to replies as runGuarded does, but returns the result instead of handing it to a
// Completion.
Reply replyOrError(const std::function<Reply()>& body) {
    try {
        return body();
    } catch (const ApiError& error) {
        return Reply::error(error);
    } catch (const StorageUnavailable& error) {
        return unavailable(error);
    } catch (const std::exception& error) {
        std::cerr << "pantrix-server: request failed: " << error.what() << '\n';
        return internalError();
    }
}

HttpResponse toResponse(const Reply& reply) {
    HttpResponse response;
    response.status = reply.status;
    response.headers.emplace_back("Cache-Control", "no-store");
    for (const auto& header : reply.headers) response.headers.push_back(header);
    // A 204 has no content, so it leaves before the content type and the body are set.
    if (reply.status == 204) return response;
    response.headers.emplace_back("Content-Type", "application/json");
    // Compact output. With replace, invalid UTF-8 in a string becomes the replacement character;
    // the default handling would throw here, after the request was already carried out.
    response.body = reply.body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return response;
}

// Index 0 is the whole path, so ids start at 1: if a pattern with one group matches "/x/7",
// matches holds "/x/7" and "7", and pathId(1) gives 7. An index out of range or text that parseId
// rejects ends as a 404.
std::int64_t Call::pathId(std::size_t index) const {
    const auto id = index < request.matches.size() ? parseId(request.matches[index]) : std::nullopt;
    if (!id) throw notFound("not_found", "There is nothing at this address.");
    return *id;
}

BodyReader Call::body() const { return BodyReader(request.body); }

std::int64_t Call::versionParameter() const {
    return parseVersionParameter(request.get_param_value("version"), request.has_param("version"));
}

Router::Router(ServiceState& state, RouterExecutors executors)
    : state(state), executors(std::move(executors)) {}

namespace {

// Gives handlers that return a Reply the same shape as asynchronous ones, so add deals with one
// form only. If the handler throws, done is not called and runGuarded answers.
std::function<void(Call&, Done)> answeringAtOnce(std::function<Reply(Call&)> handler) {
    return [handler = std::move(handler)](Call& call, Done done) { done(handler(call)); };
}

} // namespace

void Router::get(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("GET", pattern, Access::read, answeringAtOnce(std::move(handler)));
}

void Router::post(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("POST", pattern, Access::write, answeringAtOnce(std::move(handler)));
}

void Router::patch(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("PATCH", pattern, Access::write, answeringAtOnce(std::move(handler)));
}

void Router::del(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("DELETE", pattern, Access::write, answeringAtOnce(std::move(handler)));
}

void Router::getAsync(const std::string& pattern, std::function<void(Call&, Done)> handler) {
    add("GET", pattern, Access::read, std::move(handler));
}

/// Tells the requests waiting for changes of a write once it is stored.
/// Whom it concerns is read after the commit, outside the write lock, and
/// only when someone waits: a request that registers after this check reads
/// what is stored itself, so it cannot miss the write.
void notifyWaiters(ServiceState& state, std::int64_t writer, std::int64_t seq) {
    // Stays empty when nobody waits; notify is still called then, with the sequence number alone.
    std::vector<std::int64_t> concerned;
    if (state.waiters.anyWaiting()) {
        Transaction tx(state.database, Transaction::Mode::read);
        Scope scope{tx, state.config, state.config.clock->now(), writer};
        concerned = accountsSeeing(scope, seq);
    }
    state.waiters.notify(seq, concerned);
}

void Router::add(const char* method, const std::string& pattern, Access access,
                 std::function<void(Call&, Done)> handler) {
    auto run = [&state = state, access, handler = std::move(handler)](HttpRequest& request, Done done) {
        const auto token = bearerToken(request);
        if (!token) throw ApiError(401, "missing_token", "Sign in to continue.");
        const bool writes = access == Access::write;
        bool renewLater = false;
        std::optional<std::int64_t> stamped;
        std::int64_t userId = 0;
        {
            // The token check and the handler share this transaction. The block ends before the
            // steps below, which open transactions of their own.
            Transaction tx(state.database, writes ? Transaction::Mode::write : Transaction::Mode::read);
            Scope scope{tx, state.config, state.config.clock->now()};
            const auto caller = authenticate(scope, *token);
            scope.userId = caller.userId;
            // A write request renews the token in its own transaction. A read transaction cannot
            // store that, so a read only notes it for renewAfterRead.
            if (caller.renewal && writes) renewToken(scope, *token);
            renewLater = caller.renewal && !writes;
            Call call{request, scope, *token};
            // If done is called in here, the Completion holds the reply until this function has
            // returned, so nothing goes out before the commit.
            handler(call, std::move(done));
            // Copied out because tx and scope end with the block, while the notification below
            // needs both values. No value means there is nothing to tell.
            stamped = tx.stampedSeq();
            userId = scope.userId;
            tx.commit(userId);
        }
        // The request succeeded once committed: what follows must not turn
        // its answer into an error (a client would send the write again).
        if (stamped) {
            try {
                notifyWaiters(state, userId, *stamped);
            } catch (const std::exception&) {
                // Whom it concerns is unknown: every waiting device syncs.
                state.waiters.wakeAll();
            }
        }
        if (renewLater) renewAfterRead(state, *token);
        // Pruning rides on ordinary requests; a failure is logged and leaves the answer as it is.
        try {
            pruneWhenDue(state);
        } catch (const std::exception& error) {
            std::cerr << "pantrix-server: clearing old history failed: " << error.what() << '\n';
        }
    };
    // The pattern is compiled once, at registration, so a malformed one throws there and not on a
    // request.
    routes.push_back({method, std::regex(pattern), std::move(run)});
}

void Router::open(const std::string& pattern, std::function<Reply(const HttpRequest&)> handler) {
    openAsync(pattern, [handler = std::move(handler)](const HttpRequest& request, Done done) {
        done(handler(request));
    });
}

void Router::openAsync(const std::string& pattern,
                       std::function<void(const HttpRequest&, Done)> handler) {
    routes.push_back({"POST", std::regex(pattern),
                      [handler = std::move(handler)](HttpRequest& request, Done done) {
                          handler(request, std::move(done));
                      }});
}

void Router::after(std::chrono::milliseconds delay, std::function<void()> function) {
    executors.later(delay, std::move(function));
}

// The first registered route whose method and whole path match wins, so order matters where
// patterns overlap. A known path with another method ends as 404 too. The job keeps a pointer into
// routes, so all routes must be registered before requests arrive.
void Router::handle(HttpRequest request, std::function<void(HttpResponse)> respond) {
    const Route* found = nullptr;
    std::smatch match;
    for (const auto& route : routes) {
        if (route.method != request.method) continue;
        if (std::regex_match(request.path, match, route.pattern)) {
            found = &route;
            break;
        }
    }
    if (!found) {
        respond(toResponse(Reply::error(404, "not_found", "There is nothing at this address.")));
        return;
    }
    // match refers to the characters of request.path, and request is moved into the job below, so
    // the groups are copied now. A group that took no part becomes an empty string and keeps the
    // indexes in place.
    for (const auto& group : match) request.matches.push_back(group.str());
    auto completion = std::make_shared<Completion>(std::move(respond));
    executors.work([found, completion, request = std::move(request)]() mutable {
        runGuarded(*completion, [&] { found->handler(request, completion->done()); });
    });
}

} // namespace pantrix::server
