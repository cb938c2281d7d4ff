// Starting another program with an argument vector (never through a shell)
// and waiting for it to end.
#pragma once

#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform::Linux {

// Runs argv[0] (looked up on PATH) with the arguments and waits for it; true
// when it ran and exited with status 0.
bool RunAndWait(const std::vector<std::string>& argv);

} // namespace Zantiq::Orvella::Platform::Linux
