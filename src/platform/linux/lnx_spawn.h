// Starting another program with an argument vector (never through a shell)
// and waiting for it to end, or for a while.
#pragma once

#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform::Linux {

// Runs argv[0] (looked up on PATH) with the arguments and waits for it; true
// when it ran and exited with status 0.
bool RunAndWait(const std::vector<std::string>& argv);

// Runs argv[0] as above and waits at most `seconds` for it. A program still
// running then (a mail program that stays open with its new message) is
// left running and reaped when it ends. kNotStarted: there is no such
// program (or it could not be started); kFailed: it ended with a fault.
enum class RunOutcome { kFailed, kSucceeded, kStillRunning, kNotStarted };
RunOutcome RunAndWaitAtMost(const std::vector<std::string>& argv, double seconds);

} // namespace Zantiq::Orvella::Platform::Linux
