#pragma once

#include "server/service_config.h"

#include <optional>
#include <string>
#include <vector>

namespace pantrix::server {

/// The command line of pantrix-server.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    ServiceConfig config;
    bool help = false;
};

/// Reads the arguments (without the program name). Throws
/// std::invalid_argument with a message for the person at the terminal.
Options parseOptions(const std::vector<std::string>& args);

std::string usageText();

/// Whether a PostgreSQL URI carries a password, which anyone on the machine
/// can read in the process list.
bool locationHoldsPassword(const std::string& location);

} // namespace pantrix::server
