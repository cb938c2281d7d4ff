// Points XDG_CONFIG_HOME at a scratch folder before any test runs, so that no
// test of this program can ever write into the user's real preferences; the
// folder goes when the program ends.
#include "platform/linux/lnx_file_ops.h"

#include <cstdlib>
#include <string>

namespace {

std::string gGuardFolder;

void removeGuardFolder() {
    if (!gGuardFolder.empty()) Zantiq::Orvella::Platform::Linux::DeleteTree(gGuardFolder);
}

const bool gGuarded = [] {
    char folder[] = "/tmp/orvella-binding-guard-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    gGuardFolder = folder;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    std::atexit(removeGuardFolder);
    return true;
}();

} // namespace
