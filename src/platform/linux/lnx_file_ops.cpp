// Deleting folder trees, moving items without replacing others, and the
// freedesktop Trash (files/ and info/<name>.trashinfo) for the Linux layer.
#include "platform/linux/lnx_file_ops.h"
#include "platform/linux/lnx_path_text.h"

#include "platform/linux/lnx_fd_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Zantiq::Orvella::Platform::Linux {

namespace {

// Closes a descriptor when leaving scope.
class FdCloser {
public:
    explicit FdCloser(int fd) : fFd(fd) {}
    ~FdCloser() {
        if (fFd >= 0)
            ::close(fFd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int get() const { return fFd; }
    int release() {
        int fd = fFd;
        fFd = -1;
        return fd;
    }

private:
    int fFd;
};

using Zantiq::Orvella::Platform::Linux::WithoutTrailingSlashes;

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Names of the entries of an open folder, without "." and "..". The
// descriptor stays open. Answers 0 or an errno value.
int ListEntries(int dirFd, std::vector<std::string>& names) {
    int dupFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0)
        return errno;
    DIR* dir = ::fdopendir(dupFd);
    if (dir == nullptr) {
        int e = errno;
        ::close(dupFd);
        return e;
    }
    ::rewinddir(dir);
    errno = 0;
    while (struct dirent* ent = ::readdir(dir)) {
        std::string name = ent->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
        errno = 0;
    }
    int e = errno;
    ::closedir(dir);
    return e;
}

// Deletes everything inside the open folder, never following links.
bool DeleteContents(int dirFd) {
    std::vector<std::string> names;
    if (ListEntries(dirFd, names) != 0)
        return false;
    bool ok = true;
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = false;
                continue;
            }
            FdCloser subCloser(sub);
            if (!DeleteContents(sub))
                ok = false;
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    return ok;
}

// Copies a regular file's bytes and mode into a new file. Answers 0 or errno.
int CopyFile(const std::string& from, const std::string& to, const struct stat& st) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    FdCloser inCloser(in);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    FdCloser outCloser(out);
    std::vector<char> buffer(65536);
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        if (int error = WriteFully(out, buffer.data(), size_t(got)))
            return error;
    }
    ::fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    if (::close(outCloser.release()) != 0)
        return errno;
    return 0;
}

// Copies a file, link or folder tree to a path that does not exist yet.
int CopyTree(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return errno;
    if (S_ISREG(st.st_mode))
        return CopyFile(from, to, st);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size) + 1 > PATH_MAX ? size_t(st.st_size) + 1 : PATH_MAX);
        ssize_t n = ::readlink(from.c_str(), target.data(), target.size() - 1);
        if (n < 0)
            return errno;
        target[size_t(n)] = 0;
        return ::symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
    }
    if (!S_ISDIR(st.st_mode))
        return ENOTSUP;
    if (::mkdir(to.c_str(), 0700) != 0)
        return errno;
    int dirFd = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return errno;
    FdCloser closer(dirFd);
    std::vector<std::string> names;
    if (int e = ListEntries(dirFd, names))
        return e;
    for (const std::string& name : names) {
        if (int e = CopyTree(Join(from, name), Join(to, name)))
            return e;
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    return 0;
}

} // namespace

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = ParentOf(WithoutTrailingSlashes(path));
    if (parent != path && parent != "." && parent != "/" && !MakeFolders(parent, mode))
        return false;
    if (::mkdir(path.c_str(), mode_t(mode)) != 0 && errno != EEXIST)
        return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
    const char* home = ::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

namespace {

// Percent-encodes a path for the Path= key of a .trashinfo record.
std::string EscapePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A folder that the user owns, reached without a link, with files/ and info/
// inside (created when missing).
bool PrepareTrash(const std::string& trash, bool mustBeOwned) {
    if (!MakeFolders(trash, 0700))
        return false;
    struct stat st;
    if (::lstat(trash.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (mustBeOwned && st.st_uid != ::getuid())
        return false;
    return MakeFolders(Join(trash, "files"), 0700) && MakeFolders(Join(trash, "info"), 0700);
}

// The top folder of the file system holding the folder realParent.
std::string TopFolderOf(const std::string& realParent, dev_t device) {
    std::string current = realParent;
    while (current != "/") {
        std::string parent = ParentOf(current);
        struct stat st;
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            return current;
        current = parent;
    }
    return current;
}

// The Trash of the file system whose top folder is topdir: $topdir/.Trash/$uid
// when $topdir/.Trash is a sticky folder (not a link), else $topdir/.Trash-$uid.
std::string TopFolderTrash(const std::string& topdir, dev_t device) {
    std::string uid = std::to_string(::getuid());
    std::string shared = Join(topdir, ".Trash");
    struct stat st;
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
        std::string own = Join(shared, uid);
        struct stat ownSt;
        if (PrepareTrash(own, true) && ::stat(own.c_str(), &ownSt) == 0 && ownSt.st_dev == device)
            return own;
    }
    std::string own = Join(topdir, ".Trash-" + uid);
    if (PrepareTrash(own, true) && ::stat(own.c_str(), &st) == 0 && st.st_dev == device)
        return own;
    return std::string();
}

// Local time as the DeletionDate of a .trashinfo record.
std::string DeletionDate() {
    time_t now = ::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    char text[32];
    ::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

bool DeleteTree(const std::string& path) {
    std::string p = WithoutTrailingSlashes(path);
    if (p.empty() || p == "/")
        return false;
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(p.c_str()) == 0;
    int dirFd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    bool ok;
    {
        FdCloser closer(dirFd);
        ok = DeleteContents(dirFd);
    }
    return ::rmdir(p.c_str()) == 0 && ok;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int e = errno;
    if (e != EINVAL && e != ENOSYS)
        return e;
    // File systems without the flag: refuse an existing destination first.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int MoveItem(const std::string& from, const std::string& to) {
    std::string source = WithoutTrailingSlashes(from);
    std::string target = WithoutTrailingSlashes(to);
    if (source.empty() || target.empty())
        return ENOENT;
    int e = RenameNoReplace(source, target);
    if (e != EXDEV)
        return e;
    // Another file system: copy, then delete the original.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0)
        return EEXIST;
    e = CopyTree(source, target);
    if (e != 0) {
        DeleteTree(target);
        return e;
    }
    return DeleteTree(source) ? 0 : EIO;
}

std::string HomeTrashFolder() {
    const char* dataHome = ::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return Join(dataHome, "Trash");
    std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return Join(home, ".local/share/Trash");
}

bool MoveToTrashFolder(const std::string& path, std::string* trashedName) {
    std::string item = WithoutTrailingSlashes(path);
    if (item.empty())
        return false;
    if (item[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr)
            return false;
        item = Join(cwd, item);
    }
    std::string name = LastComponent(item);
    if (name.empty() || name == "." || name == ".." || item == "/")
        return false;
    struct stat itemSt;
    if (::lstat(item.c_str(), &itemSt) != 0)
        return false;
    char* resolved = ::realpath(ParentOf(item).c_str(), nullptr);
    if (resolved == nullptr)
        return false;
    std::string realParent = resolved;
    ::free(resolved);
    std::string original = Join(realParent, name);

    // The home Trash when it lies on the item's file system, else the Trash
    // at the top of that file system.
    std::string trash = HomeTrashFolder();
    struct stat trashSt;
    bool homeUsable = !trash.empty() && PrepareTrash(trash, false) &&
                      ::stat(Join(trash, "files").c_str(), &trashSt) == 0 && trashSt.st_dev == itemSt.st_dev;
    if (!homeUsable)
        trash = TopFolderTrash(TopFolderOf(realParent, itemSt.st_dev), itemSt.st_dev);
    if (trash.empty())
        return false;
    std::string filesDir = Join(trash, "files");
    std::string infoDir = Join(trash, "info");

    // The item must not be the Trash or lie inside it.
    char* realTrash = ::realpath(trash.c_str(), nullptr);
    if (realTrash != nullptr) {
        std::string t = realTrash;
        ::free(realTrash);
        if (original == t || original.compare(0, t.size() + 1, t + "/") == 0 ||
            t.compare(0, original.size() + 1, original + "/") == 0)
            return false;
    }

    // Reserve a free name by creating its info record exclusively.
    size_t dot = name.find_last_of('.');
    std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    std::string ext = (dot == std::string::npos || dot == 0) ? std::string() : name.substr(dot);
    std::string info = "[Trash Info]\nPath=" + EscapePath(original) + "\nDeletionDate=" + DeletionDate() + "\n";
    for (unsigned attempt = 1; attempt < 100000; ++attempt) {
        std::string candidate = attempt == 1 ? name : stem + "." + std::to_string(attempt) + ext;
        std::string infoPath = Join(infoDir, candidate + ".trashinfo");
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool written = WriteFully(fd, info.data(), info.size()) == 0;
        if (::close(fd) != 0)
            written = false;
        if (!written) {
            ::unlink(infoPath.c_str());
            return false;
        }
        int e = RenameNoReplace(item, Join(filesDir, candidate));
        if (e == 0) {
            if (trashedName != nullptr)
                *trashedName = candidate;
            return true;
        }
        ::unlink(infoPath.c_str());
        if (e != EEXIST)
            return false;
    }
    return false;
}

} // namespace Zantiq::Orvella::Platform::Linux
