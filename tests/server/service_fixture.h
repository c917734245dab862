#pragma once

#include "server/list_service.h"
#include "support/test_storage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pantrix::server::testing {

using Json = nlohmann::ordered_json;

/// The keys of a JSON object in the order they were written.
std::vector<std::string> keysOf(const Json& object);

/// A clock that moves only when a test says so.
class ManualClock final : public ServiceClock {
public:
    Micros now() const override { return current.load(); }
    void advanceSeconds(std::int64_t seconds) { current += seconds * 1'000'000; }

private:
    std::atomic<Micros> current{Micros(1'800'000'000) * 1'000'000};
};

/// An answer of the service: status, parsed body (null when empty) and the
/// error code when there is one.
struct Answer {
    int status = 0;
    Json body;
    std::string raw;
    std::string code() const;
};

/// One running service on a free loopback port with a fresh database.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Lets a test change the settings before the service starts.
    virtual void configure(ServiceConfig&) {}

    Answer send(const std::string& method, const std::string& path,
                const std::optional<std::string>& body, const std::string& token = {});
    Answer get(const std::string& path, const std::string& token = {});
    Answer post(const std::string& path, const Json& body, const std::string& token = {});
    Answer patch(const std::string& path, const Json& body, const std::string& token = {});
    Answer del(const std::string& path, const std::string& token = {});

    /// Registers an account; gives its token.
    std::string signUp(const std::string& email, const std::string& password = "correct horse");
    std::string userIdOf(const std::string& token);
    /// The records these make, each asserted to succeed.
    Json createList(const std::string& token, const std::string& name = "Weekly");
    Json addItem(const std::string& token, const std::string& listId, const std::string& name,
                 const std::string& clientId);
    Json addStore(const std::string& token, const std::string& listId, const std::string& name,
                  const std::string& clientId);
    Json addSection(const std::string& token, const std::string& listId, const std::string& storeId,
                    const std::string& name, const std::string& clientId);
    Json share(const std::string& token, const std::string& listId, const std::string& email);
    Json sync(const std::string& token, std::optional<std::int64_t> version = std::nullopt);

    static std::string listPath(const std::string& listId) { return "/api/v1/lists/" + listId; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::filesystem::path directory;
    /// The SQLite file or PostgreSQL schema the service runs on.
    std::unique_ptr<TestStorage> storage;
    std::unique_ptr<ListService> service;
    int port = 0;

private:
    std::thread serving;
};

} // namespace pantrix::server::testing
