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

    const auto ipv6 = parseOptions({"--listen", "[::1]:8080"});
    EXPECT_EQ(ipv6.host, "::1");
    EXPECT_EQ(ipv6.port, 8080);
    EXPECT_TRUE(parseOptions({"--help"}).help);
}

TEST(Options, RefusesWhatCannotWork) {
    const std::vector<std::vector<std::string>> refused = {
        {"--listen"},           {"--listen", "8080"},          {"--listen", "host:"},
        {"--listen", "h:http"}, {"--listen", "h:70000"},       {"--listen", "[::1]8080"},
        {"--cert", "c.pem"},    {"--key", "k.pem"},            {"--db", ""},
        {"--verbose"},
    };
    for (const auto& args : refused) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_THROW(parseOptions(args), std::invalid_argument) << joined;
    }
}

} // namespace
