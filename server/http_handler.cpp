#include "server/http_handler.h"

#include "server/accounts.h"
#include "server/api_error.h"
#include "server/scope.h"
#include "server/service_state.h"
#include "server/sync.h"
#include "server/text.h"

#include <httplib.h>

#include <iostream>
#include <optional>

namespace pantrix::server {

namespace {

std::optional<std::string> bearerToken(const httplib::Request& request) {
    if (!request.has_header("Authorization")) return std::nullopt;
    const auto header = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "bearer ";  // the scheme name ignores case
    if (header.size() <= scheme.size() || lowerAscii(header.substr(0, scheme.size())) != scheme)
        return std::string();  // present but unusable: reads as an unknown token
    return header.substr(scheme.size());
}

template <typename Body>
void guarded(httplib::Response& response, Body body) {
    try {
        body();
    } catch (const ApiError& error) {
        writeError(response, error.status, error.code, error.message);
    } catch (const std::exception& error) {
        std::cerr << "pantrix-server: request failed: " << error.what() << '\n';
        writeError(response, 500, "internal", "Something went wrong on the server. Try again later.");
    }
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

} // namespace

std::int64_t Call::pathId(std::size_t index) const {
    const auto id = parseId(request.matches[index].str());
    if (!id) throw notFound("not_found", "There is nothing at this address.");
    return *id;
}

BodyReader Call::body() const { return BodyReader(request.body); }

std::int64_t Call::versionParameter() const {
    return parseVersionParameter(request.get_param_value("version"), request.has_param("version"));
}

Router::Router(httplib::Server& server, ServiceState& state) : state(state), server(server) {}

void Router::get(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("GET", pattern, Access::read, std::move(handler));
}

void Router::post(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("POST", pattern, Access::write, std::move(handler));
}

void Router::patch(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("PATCH", pattern, Access::write, std::move(handler));
}

void Router::del(const std::string& pattern, std::function<Reply(Call&)> handler) {
    add("DELETE", pattern, Access::write, std::move(handler));
}

void Router::add(const char* method, const std::string& pattern, Access access,
                 std::function<Reply(Call&)> handler) {
    auto run = [&state = state, access, handler = std::move(handler)](const httplib::Request& request,
                                                            httplib::Response& response) {
        guarded(response, [&] {
            const auto token = bearerToken(request);
            if (!token) throw ApiError(401, "missing_token", "Sign in to continue.");
            const bool writes = access == Access::write;
            bool renewLater = false;
            Reply reply;
            std::optional<std::int64_t> stamped;
            std::vector<std::int64_t> concerned;
            {
                Transaction tx(state.database,
                               writes ? Transaction::Mode::write : Transaction::Mode::read);
                Scope scope{tx, state.config, state.config.clock->now()};
                const auto caller = authenticate(scope, *token);
                scope.userId = caller.userId;
                if (caller.renewal && writes) renewToken(scope, *token);
                renewLater = caller.renewal && !writes;
                Call call{request, scope, *token};
                reply = handler(call);
                stamped = tx.stampedSeq();
                if (stamped) concerned = accountsSeeing(scope, *stamped);
                tx.commit();
            }
            if (stamped) state.waiters.notify(*stamped, concerned);
            if (renewLater) renewAfterRead(state, *token);
            pruneWhenDue(state);
            if (reply.after) reply = reply.after();
            writeReply(response, reply);
        });
    };
    const std::string m = method;
    if (m == "GET") server.Get(pattern, run);
    else if (m == "POST") server.Post(pattern, run);
    else if (m == "PATCH") server.Patch(pattern, run);
    else server.Delete(pattern, run);
}

void Router::open(const std::string& pattern, std::function<Reply(const httplib::Request&)> handler) {
    server.Post(pattern, [handler = std::move(handler)](const httplib::Request& request,
                                                        httplib::Response& response) {
        guarded(response, [&] { writeReply(response, handler(request)); });
    });
}

void writeReply(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    if (reply.status == 204) return;
    response.set_content(reply.body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace),
                         "application/json");
}

void writeError(httplib::Response& response, int status, const std::string& code,
                const std::string& message) {
    OrderedJson detail;
    detail["code"] = code;
    detail["message"] = message;
    OrderedJson body;
    body["error"] = std::move(detail);
    writeReply(response, Reply{status, std::move(body)});
}

void installErrorHandlers(httplib::Server& server) {
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        switch (response.status) {
        case 404:
            writeError(response, 404, "not_found", "There is nothing at this address.");
            break;
        case 413:
            writeError(response, 413, "body_too_large", "The request is too large.");
            break;
        default:
            writeError(response, response.status, "bad_request",
                       "The request could not be understood.");
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            writeError(response, 500, "internal", "Something went wrong on the server. Try again later.");
        });
}

} // namespace pantrix::server
