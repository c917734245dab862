// Writes acknowledged by an instance that is then killed outright are kept.
#include "server_program.h"
#include "service_fixture.h"
#include "support/test_storage.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>

using namespace pantrix::server::testing;

namespace {

// Six writers spread their adds over two processes on one database while one process is killed and
// started again. Each name that got a 2xx answer must then appear in a full sync.
TEST(Durability, EveryAcknowledgedWriteSurvivesAnInstanceKilledMidLoad) {
    if (!TestStorage::postgresRequested()) GTEST_SKIP() << "Instances share a PostgreSQL database.";
    if (TestStorage::postgresMissing()) FAIL() << TestStorage::missingMessage();
    TestStorage storage("");
    // Port 0 lets the system pick a free port, so the real one has to be asked for after each
    // start, the restart included.
    const std::vector<std::string> args{"--listen", "127.0.0.1:0", "--db", storage.location(),
                                        "--fast-password-hashing"};
    auto doomed = std::make_unique<Child>(args);
    Child steady(args);
    // Atomic because the writers read it while the main thread replaces it after the restart.
    std::atomic<int> doomedPort = listeningPort(*doomed);
    const int steadyPort = listeningPort(steady);
    ASSERT_GT(doomedPort.load(), 0);
    ASSERT_GT(steadyPort, 0);
    doomed->drain();
    steady.drain();

    httplib::Client setup("127.0.0.1", steadyPort);
    const auto registered = setup.Post("/api/v1/auth/register",
                                       R"({"email":"ann@example.org","password":"correct horse"})",
                                       "application/json");
    ASSERT_TRUE(registered);
    const auto token = Json::parse(registered->body)["token"].get<std::string>();
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    const auto list = setup.Post("/api/v1/lists", auth, R"({"name":"Weekly"})", "application/json");
    ASSERT_TRUE(list);
    const auto items = "/api/v1/lists/" + Json::parse(list->body)["id"].get<std::string>() + "/items";

    std::mutex lock;
    std::set<std::string> acknowledged;
    std::atomic<int> sent{0};
    std::atomic<int> failed{0};
    auto write = [&](int writer) {
        for (int n = 0; n < 60; ++n) {
            const auto name = "w" + std::to_string(writer) + "-" + std::to_string(n);
            // Odd sums go to the steady instance and even ones to the doomed one, so each writer
            // sends 30 of its 60 adds to each. The port is read anew per add, which lets writers
            // find the restarted process.
            const int port = (writer + n) % 2 ? steadyPort : doomedPort.load();
            httplib::Client client("127.0.0.1", port);
            const auto answer = client.Post(items, auth,
                                            Json{{"name", name}, {"clientId", name}}.dump(),
                                            "application/json");
            ++sent;
            if (answer && answer->status / 100 == 2) {
                const std::lock_guard hold(lock);
                // A name is noted only after a 2xx answer. An add may be stored although its
                // answer was lost, so the check below looks for missing names and not for extra
                // ones.
                acknowledged.insert(name);
            } else {
                ++failed;
            }
        }
    };
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i) writers.emplace_back(write, i);
    while (sent < 120) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // SIGKILL cannot be caught, so the process gets no chance to flush or finish. At least 120 of
    // the 360 adds have been tried by now.
    kill(doomed->pid, SIGKILL);
    doomed->wait();
    doomed = std::make_unique<Child>(args);
    doomedPort = listeningPort(*doomed);
    ASSERT_GT(doomedPort.load(), 0);
    doomed->drain();
    // Once the writers are joined, `acknowledged` can be read without the lock.
    for (auto& writer : writers) writer.join();

    httplib::Client reader("127.0.0.1", doomedPort.load());
    const auto sync = reader.Get("/api/v1/sync", auth);
    ASSERT_TRUE(sync);
    std::set<std::string> stored;
    const auto answer = Json::parse(sync->body);
    for (const auto& item : answer["items"]) stored.insert(item["name"].get<std::string>());
    std::vector<std::string> lost;
    for (const auto& name : acknowledged)
        if (!stored.count(name)) lost.push_back(name);
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << acknowledged.size()
                              << " acknowledged writes are not stored, such as " << lost.front()
                              << "; stored: " << stored.size() << ", answer: " << sync->body.substr(0, 300);
    // Half of the 360 adds, 180, go to the instance that is not killed, so this many must succeed
    // even if the other accepted none.
    EXPECT_GE(acknowledged.size(), 180u);
    RecordProperty("acknowledged", static_cast<int>(acknowledged.size()));
    RecordProperty("refused_or_unanswered", failed.load());

    kill(doomed->pid, SIGTERM);
    kill(steady.pid, SIGTERM);
    doomed->wait();
    steady.wait();
}

} // namespace
