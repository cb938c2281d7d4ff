// Folder archives over libzip: packing a folder's contents, and unpacking
// an archive from outside only after every entry has been checked.
#include "platform/file/compression.h"
#include "platform/strings/kvo_string_bytes.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace Platform = Zantiq::Orvella::Platform;

namespace fs = std::filesystem;

namespace Compression {
namespace {

// The smallest ZIP file: an end-of-central-directory record of no entries.
// libzip writes no file for an archive without entries, so an empty folder
// is packed into this.
constexpr unsigned char kEmptyArchive[22] = {'P', 'K', 5, 6};
constexpr std::size_t kComponentBytes = 255;
constexpr std::size_t kCopyBytes = 64 * 1024;

std::string withExtension(const TKvoStringUTF8& path, const char* extension) {
    std::string out = Platform::Utf8Bytes(path);
    if (extension != nullptr && *extension != '\0') out += std::string(".") + extension;
    return out;
}

int failed(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return -1;
}

std::string named(const std::string& name) { return "\"" + name + "\""; }

// A size as a person reads it, rounded up: "3 MB", or "12 KB" below a megabyte.
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKilo = 1024, kMega = kKilo * 1024;
    if (bytes >= kMega) return std::to_string(bytes / kMega + (bytes % kMega != 0)) + " MB";
    return std::to_string(bytes / kKilo + (bytes % kKilo != 0)) + " KB";
}

// What an entry of `size` bytes takes on the disk: whole blocks, one at least.
std::uint64_t diskBytes(std::uint64_t size) {
    return std::max<std::uint64_t>(1, size / kDiskBlockBytes + (size % kDiskBlockBytes != 0)) * kDiskBlockBytes;
}

// What an archive of `archiveBytes` may take on the disk for its ratio.
std::uint64_t ratioBound(const Limits& limits, std::uint64_t archiveBytes) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    if (limits.maxRatio != 0 && archiveBytes > kMost / limits.maxRatio) return kMost;
    return std::max(limits.ratioFloorBytes, archiveBytes * limits.maxRatio);
}

bool diskFree(const std::string& parent, std::uint64_t& bytes) {
    struct statvfs info {};
    if (::statvfs(parent.c_str(), &info) != 0) return false;
    bytes = std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
    return true;
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct FdCloser {
    explicit FdCloser(int f) : fd(f) {}
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int fd;
};

// One entry as it will be unpacked: its path inside the folder, without a
// trailing "/" for folders.
struct Entry {
    zip_uint64_t index = 0;
    std::string path;
    bool folder = false;
    zip_uint64_t size = 0;
};

// Checks every entry of the archive of `archiveBytes` and lists them in the
// archive's order with what they take on the disk (`disk`); false, with the
// reason, at the first entry that cannot be unpacked.
bool checkEntries(zip_t* archive, const Limits& limits, std::uint64_t archiveBytes, std::vector<Entry>& entries,
                  std::uint64_t& disk, std::string& error) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) return (error = "the archive's entries cannot be read"), false;
    if (std::uint64_t(count) > limits.maxEntries)
        return (error = "the archive holds " + std::to_string(count) + " entries, more than the " +
                        std::to_string(limits.maxEntries) + " an archive may hold"),
               false;
    std::set<std::string> files;
    std::set<std::string> parents;
    std::set<std::string> seen;
    disk = 0;
    const std::uint64_t forRatio = ratioBound(limits, archiveBytes);
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, i, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0 || st.name == nullptr)
            return (error = "entry " + std::to_string(i + 1) + " of the archive cannot be read"), false;
        const std::string name = st.name;
        if (name.size() > limits.maxNameBytes)
            return (error = "the entry name " + named(name.substr(0, 64) + "...") + " is too long"), false;
        if (const std::string problem = EntryNameProblem(name); !problem.empty())
            return (error = "the entry " + named(name) + " " + problem), false;
        Entry entry;
        entry.index = i;
        entry.folder = name.back() == '/';
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16) & S_IFMT;
            if (mode == S_IFLNK) return (error = "the entry " + named(name) + " is a link"), false;
            if (mode == S_IFDIR) entry.folder = true;
            else if (mode != 0 && mode != S_IFREG)
                return (error = "the entry " + named(name) + " is no plain file or folder"), false;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE)
            return (error = "the entry " + named(name) + " is encrypted"), false;
        if (!entry.folder) {
            if ((st.valid & ZIP_STAT_COMP_METHOD) == 0 || !zip_compression_method_supported(st.comp_method, 0))
                return (error = "the entry " + named(name) + " is packed in a way that cannot be read"), false;
            if ((st.valid & ZIP_STAT_SIZE) == 0)
                return (error = "the entry " + named(name) + " does not say its size"), false;
            entry.size = st.size;
        }
        // Each size is checked before it is added, so the sum cannot wrap.
        if (entry.size > limits.maxTotalBytes || (disk += diskBytes(entry.size)) > limits.maxTotalBytes)
            return (error = "it would unpack to more than " + sizeText(limits.maxTotalBytes) +
                            ", the most such an archive may take on the disk"),
                   false;
        if (disk > forRatio)
            return (error = "it would unpack to more than " + sizeText(forRatio) + ", over " +
                            std::to_string(limits.maxRatio) + " times its own size of " + sizeText(archiveBytes) +
                            ", which no archive of real files does"),
                   false;
        entry.path = name;
        while (!entry.path.empty() && entry.path.back() == '/') entry.path.pop_back();
        if (entry.path.empty()) return (error = "the archive holds an entry without a name"), false;
        // Two entries on one path: the second would replace the first.
        if (!seen.insert(entry.path).second)
            return (error = "the archive holds " + named(entry.path) + " twice"), false;
        for (std::size_t at = entry.path.find('/'); at != std::string::npos; at = entry.path.find('/', at + 1))
            parents.insert(entry.path.substr(0, at));
        if (!entry.folder) files.insert(entry.path);
        entries.push_back(std::move(entry));
    }
    // A file where another entry needs a folder.
    for (const std::string& parent : parents)
        if (files.count(parent))
            return (error = "the archive holds " + named(parent) + " both as a file and as a folder"), false;
    return true;
}

// Makes the folders of path below root, each a real folder (never a link);
// made holds the folders this unpack made already.
bool makeFolders(const std::string& root, const std::string& path, std::set<std::string>& made, std::string& error) {
    std::string at = root;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        at += '/';
        at.append(path, from, end - from);
        if (made.insert(path.substr(0, end)).second && ::mkdir(at.c_str(), 0755) != 0) {
            struct stat info;
            if (errno != EEXIST || ::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return (error = "the folder " + named(path.substr(0, end)) + " cannot be made: " +
                                std::strerror(errno)),
                       false;
        }
        from = end + 1;
    }
    return true;
}

bool writeEntry(zip_t* archive, const Entry& entry, const std::string& root, std::uint64_t& written,
                const Limits& limits, std::set<std::string>& made, std::string& error) {
    const std::size_t slash = entry.path.rfind('/');
    if (slash != std::string::npos && !makeFolders(root, entry.path.substr(0, slash), made, error)) return false;
    const std::string target = root + "/" + entry.path;
    const FdCloser out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) return (error = named(entry.path) + " cannot be written: " + std::strerror(errno)), false;
    zip_file_t* in = zip_fopen_index(archive, entry.index, 0);
    if (in == nullptr) return (error = named(entry.path) + " cannot be read: " + zip_strerror(archive)), false;
    std::vector<char> buffer(kCopyBytes);
    std::uint64_t got = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            error = named(entry.path) + " cannot be read: " + zip_file_strerror(in);
            break;
        }
        if (n == 0) break;
        got += std::uint64_t(n);
        written += std::uint64_t(n);
        // More than the entry declared, or than the whole archive may hold.
        if (got > entry.size || written > limits.maxTotalBytes) {
            ok = false;
            error = named(entry.path) + " holds more than its archive says";
            break;
        }
        for (zip_int64_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = named(entry.path) + " cannot be written: " + std::strerror(errno);
                zip_fclose(in);
                return false;
            }
            done += w;
        }
    }
    if (zip_fclose(in) != 0 && ok) {
        ok = false;
        error = named(entry.path) + " is damaged in the archive";
    }
    if (ok && got != entry.size) {
        ok = false;
        error = named(entry.path) + " is shorter than its archive says";
    }
    return ok;
}

int unpack(zip_t* archive, std::uint64_t archiveBytes, const std::string& root, std::string* error,
           const Limits& limits) {
    std::string why;
    std::vector<Entry> entries;
    std::uint64_t disk = 0;
    if (!checkEntries(archive, limits, archiveBytes, entries, disk, why)) return failed(error, why);
    struct stat info;
    if (::lstat(root.c_str(), &info) == 0) return failed(error, named(root) + " exists already");
    std::string parent = fs::path(root).parent_path().string();
    if (parent.empty()) parent = ".";
    std::uint64_t free = 0;
    if ((limits.freeSpace ? limits.freeSpace : diskFree)(parent, free) &&
        (free < limits.keepFreeBytes || disk > free - limits.keepFreeBytes))
        return failed(error, "it needs " + sizeText(disk) + " on the disk, and the disk has " + sizeText(free) +
                                 " free, of which " + sizeText(limits.keepFreeBytes) + " must stay free");
    if (::mkdir(root.c_str(), 0755) != 0) return failed(error, named(root) + " cannot be made: " + std::strerror(errno));
    std::uint64_t written = 0;
    std::set<std::string> made;
    for (const Entry& entry : entries) {
        const bool ok = entry.folder ? makeFolders(root, entry.path, made, why)
                                     : writeEntry(archive, entry, root, written, limits, made, why);
        if (!ok) {
            std::error_code ignored;
            fs::remove_all(root, ignored);
            return failed(error, why);
        }
    }
    return 0;
}

std::string zipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Writes bytes to path through a file beside it.
bool writeWhole(const std::string& path, const void* data, std::size_t size, std::string& error) {
    const std::string part = path + ".part";
    const FdCloser out(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    bool ok = out.fd >= 0 && ::write(out.fd, data, size) == ssize_t(size);
    if (ok) ok = ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = named(path) + " cannot be written: " + std::strerror(errno);
        ::unlink(part.c_str());
    }
    return ok;
}

} // namespace

std::string EntryNameProblem(const std::string& name) {
    if (name.empty()) return "has no name";
    if (name.front() == '/') return "is an absolute path";
    if (name.find('\\') != std::string::npos) return "holds a backslash";
    if (name.find('\0') != std::string::npos) return "holds a NUL byte";
    const std::size_t end = name.back() == '/' ? name.size() - 1 : name.size();
    std::size_t from = 0;
    while (from <= end) {
        std::size_t at = name.find('/', from);
        if (at == std::string::npos || at > end) at = end;
        const std::string part = name.substr(from, at - from);
        if (part.empty()) return "has an empty path component";
        if (part == "..") return "leaves the folder";
        if (part == ".") return "has a \".\" path component";
        if (part.size() > kComponentBytes) return "has a path component longer than a file name may be";
        from = at + 1;
    }
    return {};
}

int Compress(const TKvoStringUTF8& source, const TKvoStringUTF8& destination, const char* extension,
             std::string* error, int* skipped) {
    if (skipped != nullptr) *skipped = 0;
    const fs::path folder(Platform::Utf8Bytes(source));
    const std::string target = withExtension(destination, extension);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec)))
        return failed(error, named(folder.string()) + " is no folder");
    if (target.empty()) return failed(error, "no archive file was named");
    // The archive itself, when it is saved into the folder it packs (only
    // then is each file compared with it).
    const fs::path self = fs::weakly_canonical(fs::path(target), ec);
    const fs::path packed = fs::weakly_canonical(folder, ec);
    const std::string selfText = self.string(), packedText = packed.string() + "/";
    const bool savedInside = selfText.compare(0, packedText.size(), packedText) == 0;
    struct Item {
        std::string name;
        fs::path path;
        bool folder;
    };
    std::vector<Item> items;
    int left = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) return failed(error, named(folder.string()) + " cannot be read: " + ec.message());
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return failed(error, named(folder.string()) + " cannot be read: " + ec.message());
        const fs::file_status status = it->symlink_status(ec);
        // Named by the path alone: a link is never followed to name an entry.
        const std::string name = it->path().lexically_relative(folder).generic_string();
        if (ec || name.empty()) return failed(error, named(it->path().string()) + " cannot be read");
        if (fs::is_directory(status)) {
            items.push_back({name + "/", it->path(), true});
        } else if (fs::is_regular_file(status)) {
            if (!savedInside || fs::weakly_canonical(it->path(), ec) != self) items.push_back({name, it->path(), false});
        } else {
            ++left; // a link, pipe or device: nothing an archive may carry back
        }
    }
    if (skipped != nullptr) *skipped = left;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    std::string why;
    if (items.empty()) return writeWhole(target, kEmptyArchive, sizeof kEmptyArchive, why) ? 0 : failed(error, why);
    int code = 0;
    ZipHandle archive(zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) return failed(error, named(target) + " cannot be written: " + zipError(code));
    for (const Item& item : items) {
        zip_int64_t index = -1;
        if (item.folder) {
            index = zip_dir_add(archive.get(), item.name.c_str(), ZIP_FL_ENC_GUESS);
        } else if (zip_source_t* data = zip_source_file(archive.get(), item.path.c_str(), 0, -1)) {
            index = zip_file_add(archive.get(), item.name.c_str(), data, ZIP_FL_ENC_GUESS);
            if (index < 0) zip_source_free(data);
        }
        // Every entry carries its file's or folder's own time, so packing the
        // same folder twice gives the same bytes.
        struct stat info {};
        if (index >= 0 && item.folder && ::stat(item.path.c_str(), &info) == 0)
            (void)zip_file_set_mtime(archive.get(), zip_uint64_t(index), info.st_mtime, 0);
        const zip_uint32_t mode = item.folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        if (index < 0 || zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                          mode << 16) != 0)
            return failed(error, named(item.name) + " cannot be packed: " + zip_strerror(archive.get()));
    }
    // The files are read, and the archive written beside and moved into place, here.
    if (zip_close(archive.get()) != 0)
        return failed(error, named(target) + " cannot be written: " + zip_strerror(archive.get()));
    (void)archive.release();
    ::chmod(target.c_str(), 0644);
    return 0;
}

int Decompress(const TKvoStringUTF8& archive, const char* extension, const TKvoStringUTF8& destination,
               std::string* error, const Limits& limits) {
    const std::string path = withExtension(archive, extension);
    struct stat info;
    // Only a regular file: a pipe or device could hold the import for ever.
    if (::stat(path.c_str(), &info) != 0) return failed(error, named(path) + " cannot be read: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failed(error, named(path) + " is no regular file");
    const std::uint64_t archiveBytes = std::uint64_t(info.st_size);
    int code = 0;
    ZipHandle opened(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!opened) return failed(error, named(path) + " is no archive that can be read: " + zipError(code));
    return unpack(opened.get(), archiveBytes, Platform::Utf8Bytes(destination), error, limits);
}

int DecompressBytes(const void* data, std::size_t size, const TKvoStringUTF8& destination, std::string* error,
                    const Limits& limits) {
    zip_error_t why;
    zip_error_init(&why);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &why);
    ZipHandle opened(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &why) : nullptr);
    if (!opened) {
        const std::string text = zip_error_strerror(&why);
        if (source != nullptr) zip_source_free(source);
        zip_error_fini(&why);
        return failed(error, "no archive that can be read: " + text);
    }
    zip_error_fini(&why);
    return unpack(opened.get(), size, Platform::Utf8Bytes(destination), error, limits);
}

} // namespace Compression
