#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pantrix::server::testing {

// Runs pantrix-server as a child process with its output on a pipe.
struct Child {
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid = -1;
    FILE* output = nullptr;
    std::thread drainer;

    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(PANTRIX_SERVER_PROGRAM)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(PANTRIX_SERVER_PROGRAM, argv.data());
            _exit(127);
        }
        close(fds[1]);
        output = fdopen(fds[0], "r");
    }

    std::string line() {
        char buffer[512];
        return output && std::fgets(buffer, sizeof buffer, output) ? buffer : "";
    }

    /// Reads and drops what the program writes from now on, so that a full
    /// pipe never stops it.
    void drain() {
        drainer = std::thread([this] {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, output)) {
            }
        });
    }

    int wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        if (drainer.joinable()) drainer.join();
        if (output) std::fclose(output);
        output = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

/// The port in the program's "listening on" line, or 0.
inline int listeningPort(Child& child) {
    const std::string prefix = "pantrix-server: listening on http://127.0.0.1:";
    for (int i = 0; i < 20; ++i) {
        const auto line = child.line();
        if (line.empty()) return 0;
        if (line.rfind(prefix, 0) == 0) return std::stoi(line.substr(prefix.size()));
    }
    return 0;
}

} // namespace pantrix::server::testing
