// Gives every test program a home of its own: a fresh folder under the
// temporary folder becomes HOME, with the user folders (XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME) and a private runtime folder below it, so
// that no test reads what an earlier run or the user's own program left, nor
// writes into the user's real settings, logs or trash. A fixture that sets
// folders of its own still does so over these.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_support.h"

namespace {

struct PrivateHome {
    const std::string* path = nullptr; // never destroyed: used after every static destructor
    pid_t maker = 0;
};

PrivateHome gHome;

// Whether this process is a death test's child that GoogleTest started anew
// (the "threadsafe" style runs the program again with a flag naming the
// test): it works in the home of the program that started it, as a child
// made by fork does, and leaves that home for its parent to remove.
bool IsStartedDeathTest() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    for (std::string argument; std::getline(in, argument, '\0');)
        if (argument.rfind("--gtest_internal_run_death_test", 0) == 0) return true;
    return false;
}

// Runs before every static object of the program (the default priority comes
// after the numbered ones), so nothing finds and keeps the user's folders.
[[gnu::constructor(101)]] void MakePrivateHome() {
    if (IsStartedDeathTest()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "orvella-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("test program: cannot make its home folder");
        std::abort();
    }
    std::error_code error;
    // Laid out as a user's home, so a test that unsets one variable falls
    // back (through HOME) to the same folder.
    const struct {
        const char* variable;
        const char* below;
    } kFolders[] = {
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_RUNTIME_DIR", "run"},
    };
    for (const auto& folder : kFolders) {
        const std::string made = pattern + "/" + folder.below;
        std::filesystem::create_directories(made, error);
        // A session's runtime folder is the user's alone; the program keeps
        // its temporary files and sockets in it only then.
        if (error || ::chmod(made.c_str(), 0700) != 0) {
            std::perror("test program: cannot make its user folders");
            std::abort();
        }
        ::setenv(folder.variable, made.c_str(), 1);
    }
    ::setenv("HOME", pattern.c_str(), 1);
    // The user's own document and picture folders are not the tests' either.
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_PICTURES_DIR");
    gHome.path = new std::string(pattern);
    gHome.maker = ::getpid();
}

// Removes the home as the program ends: after every exit handler and static
// destructor, which may still store preferences or log alerts into it. A
// child made by fork (a death test's) that exits leaves its parent's home.
[[gnu::destructor]] void RemovePrivateHome() {
    if (gHome.path && gHome.maker == ::getpid()) orvella_test::RemoveTree(*gHome.path);
}

} // namespace
