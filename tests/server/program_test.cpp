/*
 * Runs the server as a separate process and checks it from outside: the lines it prints, its exit
 * codes, an HTTP request and the database file it leaves behind. The start-up test reads the port
 * from the first line of output before it can connect.
 */
#include "server_program.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using pantrix::server::testing::Child;

namespace {

// mkdtemp writes the chosen name over the X characters, so it needs a writable string. The caller
// removes the directory.
std::filesystem::path freshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pantrix-program-XXXXXX").string();
    return mkdtemp(pattern.data());
}

TEST(Program, StartsOnLoopbackServesAndStopsCleanlyOnSigterm) {
    const auto dir = freshDirectory();
    const auto db = (dir / "p.db").string();
    // Port 0 lets the system pick a free one, so test runs side by side do not collide.
    Child child({"--listen", "127.0.0.1:0", "--db", db, "--fast-password-hashing"});
    const auto banner = child.line();
    const std::string prefix = "pantrix-server: listening on http://127.0.0.1:";
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    ASSERT_EQ(banner.rfind(prefix, 0), 0u) << banner;
    const int port = std::stoi(banner.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Post("/api/v1/auth/register",
                                    R"({"email":"ann@example.org","password":"12345678"})",
                                    "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 201);

    kill(child.pid, SIGTERM);
    // Waiting for the exit also makes sure that the file is inspected after the process has ended.
    EXPECT_EQ(child.wait(), 0);
    // The database is private to the service's user: it holds password hashes.
    EXPECT_EQ(std::filesystem::status(db).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    std::filesystem::remove_all(dir);
}

TEST(Program, HelpAndBadOptions) {
    Child help({"--help"});
    EXPECT_EQ(help.line().rfind("Usage: pantrix-server", 0), 0u);
    EXPECT_EQ(help.wait(), 0);

    Child bad({"--listen", "nowhere"});
    EXPECT_NE(bad.line().find("--listen expects HOST:PORT"), std::string::npos);
    // Bad options exit with 2, which sets them apart from the 0 of --help.
    EXPECT_EQ(bad.wait(), 2);
}

} // namespace
