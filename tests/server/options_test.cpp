/*
 * Tests the reading of the command line by passing argument lists straight to parseOptions,
 * without starting a server. The checks cover the defaults, the values read from each option, and
 * the arguments that must end in an exception. A separate table checks which database locations
 * count as holding a password.
 */
#include "server/options.h"

#include <gtest/gtest.h>

using namespace pantrix::server;

namespace {

TEST(Options, DefaultsListenOnLoopbackWithProductionHashing) {
    const auto options = parseOptions({});
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.config.databasePath, "pantrix.db");
    EXPECT_TRUE(options.config.certificatePath.empty());
    // The default may cost more than the interactive setting but never less, so it can be raised
    // without touching this test.
    EXPECT_GE(options.config.passwordHashing.opsLimit, PasswordHashing::interactive().opsLimit);
    EXPECT_GE(options.config.passwordHashing.memLimit, PasswordHashing::interactive().memLimit);
    EXPECT_FALSE(options.help);
}

TEST(Options, ReadsEveryOption) {
    const auto options = parseOptions({"--listen", "0.0.0.0:9443", "--db", "/var/lib/pantrix/p.db",
                                       "--cert", "c.pem", "--key", "k.pem", "--fast-password-hashing"});
    EXPECT_EQ(options.host, "0.0.0.0");
    EXPECT_EQ(options.port, 9443);
    EXPECT_EQ(options.config.databasePath, "/var/lib/pantrix/p.db");
    EXPECT_EQ(options.config.certificatePath, "c.pem");
    EXPECT_EQ(options.config.privateKeyPath, "k.pem");
    EXPECT_EQ(options.config.passwordHashing.opsLimit, PasswordHashing::fastForTests().opsLimit);

    const auto shared = parseOptions({"--db", "postgresql://pantrix@db.example.org/lists",
                                      "--db-connections", "24"});
    // The same option takes a file path or a PostgreSQL URI, and the URI is kept as given.
    EXPECT_EQ(shared.config.databasePath, "postgresql://pantrix@db.example.org/lists");
    EXPECT_EQ(shared.config.databaseConnections, 24u);

    // An IPv6 address has colons of its own, so brackets mark where it ends; they are not part of
    // the host that is kept.
    const auto ipv6 = parseOptions({"--listen", "[::1]:8080"});
    EXPECT_EQ(ipv6.host, "::1");
    EXPECT_EQ(ipv6.port, 8080);
    EXPECT_TRUE(parseOptions({"--help"}).help);
}

TEST(Options, RefusesWhatCannotWork) {
    // The --listen rows cover a missing value, a missing port, a port that is not a number, 70000
    // where 65535 is the highest, and a bracket not followed by a colon. A certificate without its
    // key is refused, and so is a key without its certificate.
    const std::vector<std::vector<std::string>> refused = {
        {"--listen"},           {"--listen", "8080"},          {"--listen", "host:"},
        {"--listen", "h:http"}, {"--listen", "h:70000"},       {"--listen", "[::1]8080"},
        {"--cert", "c.pem"},    {"--key", "k.pem"},            {"--db", ""},
        {"--verbose"},          {"--db-connections", "0"},     {"--db-connections", "many"},
    };
    for (const auto& args : refused) {
        // Joined only to show which arguments were accepted when a check fails.
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_THROW(parseOptions(args), std::invalid_argument) << joined;
    }
}

TEST(Options, APasswordInThePostgresUriIsNoticed) {
    // A password may stand between the user and the @ sign, or in the query as a parameter. The
    // colons of an IPv6 host or a port do not count, and neither does a file path that happens to
    // contain user:pass@, because it is not a PostgreSQL URI.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"postgresql://pantrix:secret@db/lists", true},
        {"postgres://pantrix:s%40cret@db:5432/lists?sslmode=require", true},
        {"postgresql://pantrix@db/lists?sslmode=require&password=secret", true},
        {"postgresql://pantrix@db/lists", false},
        {"postgresql://pantrix@[::1]:5432/lists", false},
        {"postgresql:///lists?host=/run/postgresql", false},
        {"/var/lib/pantrix/user:pass@x.db", false},
    };
    for (const auto& [location, holds] : cases) EXPECT_EQ(locationHoldsPassword(location), holds) << location;
}

} // namespace
