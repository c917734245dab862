#pragma once

#include "server/records_add.h"
#include "server/validation.h"

#include <cstdint>
#include <functional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace pantrix::server {

struct Scope;
struct ServiceState;

/// What a handler answers: a status and a JSON body (none for 204).
struct Reply {
    Reply() = default;
    Reply(int status, OrderedJson body, std::function<Reply()> after = nullptr)
        : status(status), body(std::move(body)), after(std::move(after)) {}

    int status = 200;
    OrderedJson body;

    /// When set, the request's reply is what this gives, run after the
    /// transaction ended (for a reply that waits).
    std::function<Reply()> after;

    static Reply ok(OrderedJson body) { return {200, std::move(body)}; }
    static Reply later(std::function<Reply()> after) { return {200, nullptr, std::move(after)}; }
    static Reply noContent() { return {204, nullptr}; }
    /// 201 for a record the request made, 200 for one a retry found again.
    static Reply added(AddResult result) {
        return {result.created ? 201 : 200, std::move(result.record)};
    }
};

/// One authenticated request inside its transaction.
struct Call {
    const httplib::Request& request;
    Scope& scope;
    std::string token;

    /// The n-th id in the path.
    std::int64_t pathId(std::size_t index) const;
    BodyReader body() const;
    /// The "version" query parameter of a guarded delete.
    std::int64_t versionParameter() const;
};

enum class Access { read, write };

/// Registers handlers with the HTTP server. Each request runs in one
/// transaction (read or write); every failure becomes the JSON error body.
class Router {
public:
    Router(httplib::Server& server, ServiceState& state);

    void get(const std::string& pattern, std::function<Reply(Call&)> handler);
    void post(const std::string& pattern, std::function<Reply(Call&)> handler);
    void patch(const std::string& pattern, std::function<Reply(Call&)> handler);
    void del(const std::string& pattern, std::function<Reply(Call&)> handler);
    /// A route that needs no token and manages its own transactions.
    void open(const std::string& pattern, std::function<Reply(const httplib::Request&)> handler);

    ServiceState& state;

private:
    void add(const char* method, const std::string& pattern, Access access,
             std::function<Reply(Call&)> handler);
    httplib::Server& server;
};

void writeReply(httplib::Response& response, const Reply& reply);
void writeError(httplib::Response& response, int status, const std::string& code,
                const std::string& message);

/// Answers the failures that the HTTP layer itself produces (no route,
/// body too large, unreadable request) with the JSON error body.
void installErrorHandlers(httplib::Server& server);

} // namespace pantrix::server
