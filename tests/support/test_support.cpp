// The shared test helpers: environment, scratch folders, locales and limits.
#include "support/test_support.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

// The build defines ORVELLA_TEST_ASAN when the test programs link the
// AddressSanitizer runtime (their own code is not instrumented).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(ORVELLA_TEST_ASAN)
#define ORVELLA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ORVELLA_TEST_ASAN)
#define ORVELLA_TEST_ASAN 1
#endif
#ifdef ORVELLA_TEST_ASAN
// GCC ships no header of the allocator's interface; its runtime has the
// function all the same.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

namespace orvella_test {

std::string test_data_path(const std::string& relative) {
    return std::string(test_data_dir()) + "/" + relative;
}

std::string resource_path(const std::string& relative) {
    return std::string(resources_dir()) + "/" + relative;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name) {
    // The old value is copied here, before the variable changes, since a later setenv may
    // invalidate the pointer getenv gave. An unset variable leaves mOld empty, which differs from
    // one set to "".
    if (const char* old = std::getenv(name)) mOld = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

// An empty mOld unsets the variable again instead of leaving it set to "". Two objects for one
// name must end in reverse order, as nested scopes do, or the outer value is lost.
ScopedEnv::~ScopedEnv() {
    if (mOld)
        ::setenv(mName.c_str(), mOld->c_str(), 1);
    else
        ::unsetenv(mName.c_str());
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    // Tests take permissions away; everything below is made removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, ignored);
         !ignored && it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A code of its own for the entry: the loop stops once `ignored` is set, and one entry
        // that can't be changed must not end the walk.
        std::error_code each;
        // Links are passed over because permissions() follows them and would change a folder
        // outside the tree. A real folder gets its rights back before the iterator moves on and
        // tries to open it.
        if (it->is_directory(each) && !it->is_symlink(each))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, each);
    }
    ignored.clear();
    // The walk doesn't visit its own root, yet the root needs write permission too before its
    // entries can be deleted.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

namespace {

// The scratch folders not yet removed, each with the process that made it. A
// process that ends without destroying its folders (a death test's child
// calling exit) removes its own at exit; a child made by fork leaves its
// parent's alone.
struct LiveFolders {
    std::mutex mutex;
    std::map<std::string, pid_t> made;
};

LiveFolders& Live() {
    static auto* const live = new LiveFolders; // outlives every static object
    return *live;
}

// Runs with the lock held, which is fine because RemoveTree doesn't take it. A forked child
// inherits the map but has another process number, so its parent's entries don't match.
void RemoveLiveFoldersAtExit() {
    LiveFolders& live = Live();
    const std::lock_guard<std::mutex> lock(live.mutex);
    for (const auto& [path, maker] : live.made)
        if (maker == ::getpid()) RemoveTree(path);
    live.made.clear();
}

} // namespace

ScratchFolder::ScratchFolder(const char* prefix) {
    // mkdtemp overwrites the six X in place, so the buffer must be writable; afterwards it holds
    // the folder's real path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    LiveFolders& live = Live();
    const std::lock_guard<std::mutex> lock(live.mutex);
    // The static registers the handler once, with the first folder, however many follow.
    static const bool registered = std::atexit(RemoveLiveFoldersAtExit) == 0;
    (void)registered;
    live.made[mPath] = ::getpid();
}

ScratchFolder::~ScratchFolder() {
    {
        // The entry goes first, so the exit handler won't take the folder up again, and the inner
        // block releases the lock before the slower removal starts.
        LiveFolders& live = Live();
        const std::lock_guard<std::mutex> lock(live.mutex);
        live.made.erase(mPath);
    }
    RemoveTree(mPath);
}

std::string ScratchFolder::folder(const std::string& name) const {
    const std::filesystem::path made = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(made);
    return made.string();
}

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned. A file already there is replaced.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

std::string ScratchFolder::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TreeSnapshot SnapshotTree(const std::string& folder) {
    TreeSnapshot entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        TreeEntry& kept = entries[std::filesystem::relative(entry.path(), folder).string()];
        kept.folder = entry.is_directory();
        // A size is asked of non-folders alone, as file_size() of a directory gives no portable
        // answer.
        kept.size = kept.folder ? 0 : entry.file_size();
        kept.modified = entry.last_write_time();
    }
    return entries;
}

void SetTreeWritable(const std::string& folder, bool writable) {
    using std::filesystem::perms;
    // The two directions aren't mirror images: a file of mode 0664 becomes 0444 when locked and
    // 0644 when unlocked.
    const perms write = writable ? perms::owner_write : perms::owner_write | perms::group_write | perms::others_write;
    const auto option = writable ? std::filesystem::perm_options::add : std::filesystem::perm_options::remove;
    // The recursive iterator doesn't list the folder it starts from, so that one is changed
    // separately.
    std::filesystem::permissions(folder, write, option);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_symlink()) std::filesystem::permissions(entry.path(), write, option);
}

namespace {

std::string& GuardFolderPath() {
    static auto* const path = new std::string; // outlives every static object
    return *path;
}

} // namespace

const std::string& GuardConfigHome(const char* prefix) {
    std::string& folder = GuardFolderPath();
    // The path doubles as the "already made" mark: later calls return it and disregard their
    // prefix, while a failed mkdtemp leaves it empty and the next call tries again.
    if (folder.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data())) {
            folder = pattern;
            ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
            std::atexit(RemoveGuardConfigHome);
        }
    }
    return folder;
}

// The path is kept after removal, so the repeat at exit finds nothing and its error is dropped.
void RemoveGuardConfigHome() {
    const std::string& folder = GuardFolderPath();
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

namespace {

template <typename CharT>
class CommaPunct : public std::numpunct<CharT> {
protected:
    CharT do_decimal_point() const override { return CharT(','); }
    CharT do_thousands_sep() const override { return CharT('.'); }
    // The last group size repeats, so 1234567 is written 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

int EndedProcessId() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing the child inherited. The waitpid below
    // then reaps it, without which its number would stay taken.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return int(child);
}

std::locale CommaDecimalLocale() {
    // The two facets have separate ids, so the second is added beside the first. The locale owns
    // both and deletes them.
    return std::locale(std::locale(std::locale::classic(), new CommaPunct<wchar_t>),
                       new CommaPunct<char>);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &mOld) != 0) return;
    // The signal is ignored before the limit drops, so no write in between can end the process.
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = mOld;
    // The soft limit alone is lowered; with the hard one untouched, the old value can be put back
    // without privileges.
    lowered.rlim_cur = bytes;
    mActive = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    if (mActive) ::setrlimit(RLIMIT_FSIZE, &mOld);
    if (mOldHandler != SIG_ERR) std::signal(SIGXFSZ, mOldHandler);
}

size_t HeapBytesInUse() {
#ifdef ORVELLA_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd, not in uordblks, so both are
    // needed.
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace orvella_test
