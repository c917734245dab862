/*
 * Turns the command line into an Options value, and provides the help text and a test for
 * passwords in database URIs. parseOptions walks the arguments once and hands values that need
 * checking to small parsers, which throw std::invalid_argument with a message meant for the user.
 * Rules that involve the final settings are checked after the walk, so the order of the options
 * does not matter to them.
 */
#include "server/options.h"

#include <charconv>
#include <stdexcept>

namespace pantrix::server {

namespace {

// Splits HOST:PORT and writes to options only after both parts have passed, so a rejected value
// leaves them unchanged.
void parseListen(const std::string& value, Options& options) {
    std::string host;
    std::string port;
    if (!value.empty() && value.front() == '[') {  // [::1]:8080
        const auto close = value.find(']');
        if (close == std::string::npos || close + 1 >= value.size() || value[close + 1] != ':')
            throw std::invalid_argument("--listen expects HOST:PORT, for example 127.0.0.1:8080.");
        // For [::1]:8080 the bracket closes at index 4, so the host is the three characters from
        // index 1, ::1, and the port starts at index 6.
        host = value.substr(1, close - 1);
        port = value.substr(close + 2);
    } else {
        // The last colon separates the port. A colon at index 0 means the host is empty, so :8080
        // is refused.
        const auto colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0)
            throw std::invalid_argument("--listen expects HOST:PORT, for example 127.0.0.1:8080.");
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
    }
    int number = -1;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    // Comparing end with the end of the text refuses trailing characters, as in 80a, and ec
    // catches numbers too large for an int. from_chars accepts a minus sign, so the lower bound
    // needs its own test. Port 0 passes.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number < 0 ||
        number > 65535)
        throw std::invalid_argument("The port of --listen must be a number from 0 to 65535.");
    options.host = host;
    options.port = number;
}

// Accepts whole seconds only and returns microseconds: "25" becomes 25'000'000, and "2.5" is
// refused because parsing stops at the point.
Micros parseWaitSeconds(const std::string& value) {
    int seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || seconds < 1 ||
        seconds > 25)
        throw std::invalid_argument("--live-wait must be a number of seconds from 1 to 25.");
    return Micros(seconds) * 1'000'000;
}

std::size_t parseConnections(const std::string& value) {
    int count = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || count < 1 ||
        count > 200)
        throw std::invalid_argument("--db-connections must be a number from 1 to 200.");
    // The range check has already ruled out negative counts, so the cast cannot wrap.
    return static_cast<std::size_t>(count);
}

} // namespace

bool locationHoldsPassword(const std::string& location) {
    // Anything without one of these two prefixes, such as a SQLite path, counts as holding no
    // password.
    if (location.rfind("postgresql://", 0) != 0 && location.rfind("postgres://", 0) != 0) return false;
    const auto start = location.find("://") + 3;
    const auto end = location.find_first_of("/?", start);
    const auto authority = location.substr(start, end == std::string::npos ? end : end - start);
    const auto at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos) return true;
    const auto query = location.find('?');
    if (query == std::string::npos) return false;
    // The added & lets the first parameter match the same search as later ones: ?password=x is
    // looked at as &password=x.
    const auto parameters = "&" + location.substr(query + 1);
    return parameters.find("&password=") != std::string::npos;
}

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        // Moves i on to the value, so the loop's own increment then lands on the next option. It
        // must be called once per option that takes a value, and not at all for a plain switch.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value.");
            return args[++i];
        };
        // Help does not end the walk, so a later unknown option still throws.
        if (arg == "--help" || arg == "-h") options.help = true;
        else if (arg == "--listen") parseListen(value(), options);
        else if (arg == "--db") options.config.databasePath = value();
        else if (arg == "--db-connections") options.config.databaseConnections = parseConnections(value());
        else if (arg == "--cert") options.config.certificatePath = value();
        else if (arg == "--key") options.config.privateKeyPath = value();
        else if (arg == "--live-wait") options.config.waitTimeout = parseWaitSeconds(value());
        else if (arg == "--no-live-updates") options.config.liveUpdates = false;
        else if (arg == "--behind-proxy") options.config.clientAddressFromProxy = true;
        else if (arg == "--fast-password-hashing")
            options.config.passwordHashing = PasswordHashing::fastForTests();
        else throw std::invalid_argument("Unknown option " + arg + ". See --help.");
    }
    // The two emptiness tests differ exactly when one of the files is given without the other.
    if (options.config.certificatePath.empty() != options.config.privateKeyPath.empty())
        throw std::invalid_argument("--cert and --key go together.");
    if (options.config.databasePath.empty()) throw std::invalid_argument("--db needs a path.");
    return options;
}

// The ranges and defaults here are written by hand, so a change to the parsers or to the defaults
// in Options and ServiceConfig has to be repeated in this text.
std::string usageText() {
    return "Usage: pantrix-server [options]\n"
           "\n"
           "The Vantrel Pantrix list service. Serves the API under /api/v1.\n"
           "\n"
           "Options:\n"
           "  --listen HOST:PORT       address to listen on (default 127.0.0.1:8080;\n"
           "                           use [::1]:PORT for IPv6)\n"
           "  --db PATH                SQLite database file, created when missing\n"
           "                           (default pantrix.db)\n"
           "  --db postgresql://USER@HOST:PORT/DATABASE\n"
           "                           a PostgreSQL database instead (any libpq URI),\n"
           "                           which several instances of the service may\n"
           "                           share; its tables are made at start. Keep the\n"
           "                           password in a password file (PGPASSFILE), not\n"
           "                           in the URI\n"
           "  --db-connections N       most connections to PostgreSQL, 1 to 200\n"
           "                           (default 10)\n"
           "  --cert FILE              TLS certificate chain (PEM); serves HTTPS\n"
           "  --key FILE               TLS private key (PEM); needed with --cert\n"
           "  --live-wait SECONDS      longest wait of a live-updates request, 1 to 25\n"
           "                           (default 25)\n"
           "  --no-live-updates        no live-updates endpoint (for a reverse proxy\n"
           "                           that cannot hold a request open)\n"
           "  --behind-proxy           a reverse proxy on this machine forwards every\n"
           "                           request: the client's address is the last one\n"
           "                           in its X-Forwarded-For header\n"
           "  --fast-password-hashing  cheapest password hashing, for test runs only\n"
           "  -h, --help               show this text\n";
}

} // namespace pantrix::server
