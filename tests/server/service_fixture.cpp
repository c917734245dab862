/*
 * Runs a service inside the test process on a loopback port, with its own temporary directory and
 * storage, and talks to it over HTTP. SetUp builds the directory, storage, configuration, service
 * and serving thread in that order, and TearDown undoes this from the service back to the
 * directory. Requests go through send, which turns the HTTP result into an Answer. The helpers
 * that create records expect status 201 and hand back the parsed body, from which tests read ids
 * and versions.
 */
#include "service_fixture.h"

#include <httplib.h>

#include <cstdlib>

namespace pantrix::server::testing {

// Gives the empty string when the body is null, is no object or has no error object, so a test can
// compare the code of a successful answer too.
std::string Answer::code() const {
    if (body.is_object() && body.contains("error") && body["error"].is_object())
        return body["error"].value("code", "");
    return {};
}

void ServiceFixture::SetUp() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards it
    // holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pantrix-server-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    // The directory is already recorded here, so TearDown still removes it when the test is
    // skipped.
    if (TestStorage::postgresMissing()) GTEST_SKIP() << "PANTRIX_TEST_POSTGRES_URL is not set.";
    storage = std::make_unique<TestStorage>((directory / "service.db").string());
    ServiceConfig config;
    config.databasePath = storage->location();
    config.clock = clock;
    config.passwordHashing = PasswordHashing::fastForTests();
    // Runs after the defaults are set and before the service is built, so a subclass can override
    // these values.
    configure(config);
    service = std::make_unique<ListService>(config);
    // Port 0 lets the system choose a free port, so test processes running side by side do not
    // collide.
    port = service->bind("127.0.0.1", 0);
    // The socket already listens, so requests wait in its backlog until
    // the accept loop runs.
    serving = std::thread([this] { service->listen(); });
}

// stop has to come before join, which waits for listen to return, and the service goes before the
// storage it runs on. The directory goes last because the database file can lie in it. After a
// skip in SetUp the service is null and the thread is not joinable, hence the two checks.
void ServiceFixture::TearDown() {
    if (service) service->stop();
    if (serving.joinable()) serving.join();
    service.reset();
    storage.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

// Opens a new connection for each request. A method other than the four handled here leaves the
// result empty and counts as no answer: the test fails but goes on with status 0 and a null body.
Answer ServiceFixture::send(const std::string& method, const std::string& path,
                            const std::optional<std::string>& body, const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    httplib::Headers headers{{"Accept", "application/json"}};
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result result{nullptr, httplib::Error::Unknown};
    const std::string content = body.value_or("");
    if (method == "GET") result = client.Get(path, headers);
    else if (method == "POST") result = client.Post(path, headers, content, "application/json");
    else if (method == "PATCH") result = client.Patch(path, headers, content, "application/json");
    else if (method == "DELETE") result = client.Delete(path, headers);
    Answer answer;
    if (!result) {
        ADD_FAILURE() << method << " " << path << " got no answer";
        return answer;
    }
    answer.status = result->status;
    answer.raw = result->body;
    // With exceptions off, a body that is not JSON gives a discarded value instead of a throw; raw
    // keeps the text.
    if (!result->body.empty()) answer.body = Json::parse(result->body, nullptr, false);
    return answer;
}

Answer ServiceFixture::get(const std::string& path, const std::string& token) {
    return send("GET", path, std::nullopt, token);
}

Answer ServiceFixture::post(const std::string& path, const Json& body, const std::string& token) {
    return send("POST", path, body.dump(), token);
}

Answer ServiceFixture::patch(const std::string& path, const Json& body, const std::string& token) {
    return send("PATCH", path, body.dump(), token);
}

Answer ServiceFixture::del(const std::string& path, const std::string& token) {
    return send("DELETE", path, std::nullopt, token);
}

// EXPECT lets the test go on after a refusal; an error object without a token then gives an empty
// string, which send treats as no token.
std::string ServiceFixture::signUp(const std::string& email, const std::string& password) {
    const auto answer = post("/api/v1/auth/register", {{"email", email}, {"password", password}});
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body.value("token", "");
}

std::string ServiceFixture::userIdOf(const std::string& token) {
    return get("/api/v1/me", token).body.value("id", "");
}

Json ServiceFixture::createList(const std::string& token, const std::string& name) {
    const auto answer = post("/api/v1/lists", {{"name", name}}, token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body;
}

Json ServiceFixture::addItem(const std::string& token, const std::string& listId,
                             const std::string& name, const std::string& clientId) {
    const auto answer =
        post(listPath(listId) + "/items", {{"name", name}, {"clientId", clientId}}, token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body;
}

// Needs a fresh clientId: repeating an earlier add is answered with 200, which fails the check for
// 201.
Json ServiceFixture::addStore(const std::string& token, const std::string& listId,
                              const std::string& name, const std::string& clientId) {
    const auto answer =
        post(listPath(listId) + "/stores", {{"name", name}, {"clientId", clientId}}, token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body;
}

Json ServiceFixture::addSection(const std::string& token, const std::string& listId,
                                const std::string& storeId, const std::string& name,
                                const std::string& clientId) {
    const auto answer = post(listPath(listId) + "/sections",
                             {{"storeId", storeId}, {"name", name}, {"clientId", clientId}}, token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body;
}

Json ServiceFixture::share(const std::string& token, const std::string& listId,
                           const std::string& email) {
    const auto answer = post(listPath(listId) + "/members", {{"email", email}}, token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body;
}

// Checks whether a version was given, not its value, so 0 is still sent as version=0.
Json ServiceFixture::sync(const std::string& token, std::optional<std::int64_t> version) {
    const auto answer =
        get(version ? "/api/v1/sync?version=" + std::to_string(*version) : "/api/v1/sync", token);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.body;
}

} // namespace pantrix::server::testing

namespace pantrix::server::testing {

// The order is that of the answer's text because ordered_json keeps insertion order; plain
// nlohmann::json would sort the keys.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

} // namespace pantrix::server::testing
