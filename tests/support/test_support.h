// What the tests of every area share: an environment variable set for a
// scope, a scratch folder removed with everything in it, a global locale with
// a comma for the decimal separator, a lowered file-size limit, the number of
// an ended process, the heap memory in use, and guards that put registered
// interfaces back however a test ends.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace orvella_test {

// The source tree's test data folder (tests/data) and resources folder. The
// build writes them into a generated file, so that no compile command names
// the source folder and clones in other folders share the compiler cache.
const char* test_data_dir();
const char* resources_dir();
// A file or folder below them: test_data_path("script/strokes/a.txt").
std::string test_data_path(const std::string& relative);
std::string resource_path(const std::string& relative);

// Sets (or, with a null value, unsets) an environment variable for the life
// of the object and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// A fresh private folder under the system's temporary folder (made with
// mkdtemp), removed with everything in it, read-only parts included; at exit
// when the process that made it ends without destroying it (a death test's
// child that calls exit).
class ScratchFolder {
public:
    // prefix names the folder ("<prefix>XXXXXX"); throws when none can be made.
    explicit ScratchFolder(const char* prefix = "orvella_test_");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }
    // Makes a folder below this one (and its parents); answers its path.
    std::string folder(const std::string& name) const;
    // Writes a file below the folder, making its folders; answers its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The whole content of a file ("" when it cannot be read).
    static std::string read(const std::string& path);

private:
    std::string mPath;
};

// Removes a folder with everything in it, read-only parts included (nothing
// when it does not exist).
void RemoveTree(const std::string& path);

// Every path below a folder with its bytes ("/" for a folder), to compare
// two folders file for file.
inline std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        out[entry.path().lexically_relative(folder).generic_string()] =
            entry.is_directory() ? "/" : ScratchFolder::read(entry.path().string());
    return out;
}

// What is below a folder, to compare before and after: each entry's path
// (relative), whether it is a folder, its size and its modification time. A
// test that must not write somewhere compares snapshots, since permissions do
// not stop a test running as root.
struct TreeEntry {
    bool folder = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const TreeEntry&) const = default;
};
using TreeSnapshot = std::map<std::string, TreeEntry>;
TreeSnapshot SnapshotTree(const std::string& folder);
// Takes the write permissions off a folder and everything below it, or gives
// the owner's back.
void SetTreeWritable(const std::string& folder, bool writable);

// A scratch folder made XDG_CONFIG_HOME for the whole test program, so that
// no test can write into the user's real preferences: made on the first call
// (from a static initialiser, before the libraries' static objects), removed
// by RemoveGuardConfigHome and again at exit. Answers its path ("" when none
// could be made).
const std::string& GuardConfigHome(const char* prefix);
void RemoveGuardConfigHome();

// A process number that no process has any more: a child's, once it ended.
int EndedProcessId();

// The bytes of heap memory allocated and not yet freed (AddressSanitizer's
// count in a sanitized build, else malloc's), so that a test can see what a
// reader holds at a given moment, whatever allocates it.
size_t HeapBytesInUse();

// A locale like the classic one whose numbers use a comma for the decimal
// separator and a full stop between groups of three digits, for char and
// wchar_t, as a user's regional settings would.
std::locale CommaDecimalLocale();

// Makes a locale the global C++ locale for the life of the object.
class ScopedGlobalLocale {
public:
    explicit ScopedGlobalLocale(const std::locale& locale) : mOld(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(mOld); }
    ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
    ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

private:
    std::locale mOld;
};

// Lowers the process's file-size limit (RLIMIT_FSIZE) for the life of the
// object; writes beyond it fail with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    // Whether the limit could be lowered.
    bool active() const { return mActive; }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
    bool mActive = false;
};

// Registers `value` through a registration function (a host, services or
// neighbour slot) for the life of the guard, and registers `restore` when the
// scope ends, also when a failed assertion leaves the test early. The slots
// have no getter; `restore` is what the slot held before: null by default,
// or the fake a fixture registered.
template <class T> class ScopedRegistration {
public:
    ScopedRegistration(void (*reg)(T), std::type_identity_t<T> value, std::type_identity_t<T> restore = T{})
        : mReg(reg), mRestore(restore) {
        mReg(value);
    }
    ~ScopedRegistration() { mReg(mRestore); }
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    void (*mReg)(T);
    T mRestore;
};

// Sets a slot whose set() returns the implementation registered before (a
// Registered<Interface>) for the life of the guard, and puts that one back.
template <class Slot> class ScopedSlot {
public:
    using Pointer = decltype(Slot::set(nullptr));
    explicit ScopedSlot(Pointer value) : mBefore(Slot::set(value)) {}
    ~ScopedSlot() { Slot::set(mBefore); }
    ScopedSlot(const ScopedSlot&) = delete;
    ScopedSlot& operator=(const ScopedSlot&) = delete;

private:
    Pointer mBefore;
};

// Lends an owner's part (a slot whose lend() returns the part lent before)
// for the life of the guard, and puts that one back.
template <class Slot> class ScopedLoan {
public:
    using Pointer = decltype(std::declval<Slot&>().lend(nullptr));
    ScopedLoan(Slot& slot, Pointer value) : mSlot(slot), mBefore(slot.lend(value)) {}
    ~ScopedLoan() { mSlot.lend(mBefore); }
    ScopedLoan(const ScopedLoan&) = delete;
    ScopedLoan& operator=(const ScopedLoan&) = delete;

private:
    Slot& mSlot;
    Pointer mBefore;
};

// Runs a function when the scope ends, however it ends; for slots set in
// another form than one registration function of one argument.
template <class F> class AtScopeExit {
public:
    explicit AtScopeExit(F f) : mF(std::move(f)) {}
    ~AtScopeExit() { mF(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    F mF;
};

} // namespace orvella_test
