#include "platform/linux/lnx_spawn.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <thread>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace Zantiq::Orvella::Platform::Linux {

namespace {

// Starts argv[0]; 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return 0;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return 0;
    return pid;
}

bool ExitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

} // namespace

bool RunAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv);
    if (pid == 0) return false;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid && ExitedWell(status);
}

RunOutcome RunAndWaitAtMost(const std::vector<std::string>& argv, double seconds) {
    const pid_t pid = Spawn(argv);
    if (pid == 0) return RunOutcome::kNotStarted;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        int status = 0;
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid) return ExitedWell(status) ? RunOutcome::kSucceeded : RunOutcome::kFailed;
        if (waited < 0 && errno != EINTR) return RunOutcome::kFailed;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return RunOutcome::kStillRunning;
}

} // namespace Zantiq::Orvella::Platform::Linux
