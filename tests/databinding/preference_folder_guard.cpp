// Points XDG_CONFIG_HOME at a scratch folder before any test runs, so that no
// test of this program can ever write into the user's real preferences.
#include <cstdlib>
#include <string>

namespace {

const bool gGuarded = [] {
    char folder[] = "/tmp/orvella-binding-guard-XXXXXX";
    if (::mkdtemp(folder)) ::setenv("XDG_CONFIG_HOME", folder, 1);
    return true;
}();

} // namespace
