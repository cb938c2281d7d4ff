#include "fileio/save_pipeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fileio/file_progress.h"
#include "picture/canvas.h"
#include "platform/linux/lnx_replace_file.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::FileIO {

namespace {

constexpr int kMostTries = 999;
constexpr unsigned kMostBaseExtra = 101;

std::string indexString(short index, const char* fallback) {
    TKvoStringUTF8 text;
    if (GetIndexString(text, 4000, index) && !text.IsEmpty() && text.GetUTF8()) return text.GetUTF8();
    return fallback;
}

std::string temporaryInfix() { return indexString(1, "-tmp"); }
std::string backupSuffix() { return indexString(2, "-backup"); }

// The name split at its last "." (none: no ending).
void splitName(const std::string& name, std::string& base, std::string& ending) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        base = name;
        ending.clear();
    } else {
        base = name.substr(0, dot);
        ending = name.substr(dot);
    }
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The UTF-8 text cut into characters.
std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        n = std::min(n, utf8.size() - i);
        out.push_back(utf8.substr(i, n));
        i += n;
    }
    return out;
}

std::string errnoText(int error) { return std::strerror(error); }

bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

std::string shorten_file_name(const std::string& utf8, unsigned most) {
    const std::vector<std::string> chars = characters(utf8);
    if (chars.size() <= most || most <= 3) return utf8;
    const unsigned tail = (most - 3) / 2;
    const unsigned head = most - 3 - tail;
    std::string out;
    for (unsigned i = 0; i < head; ++i) out += chars[i];
    out += "...";
    for (size_t i = chars.size() - tail; i < chars.size(); ++i) out += chars[i];
    return out;
}

std::string temporary_file_name(const std::string& file_name, int n) {
    std::string base, ending;
    splitName(file_name, base, ending);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    std::string candidate = base + temporaryInfix() + digits;
    const unsigned most = kMostBaseExtra + unsigned(characters(ending).size());
    if (characters(candidate).size() > most) candidate = shorten_file_name(candidate, most);
    return candidate + ending;
}

std::string backup_file_name(const std::string& file_name, int n) {
    std::string base, ending;
    splitName(file_name, base, ending);
    std::string name = base + backupSuffix();
    if (n > 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "_%03d", n);
        name += digits;
    }
    return name + ending;
}

uint64_t expected_native_size(Picture::canvas* c) {
    // Every plane stored uncoded, with its record headers, and a margin for
    // the records; coded files are smaller.
    uint64_t bytes = (uint64_t(4) * uint64_t(c->width) + 4) * uint64_t(c->height) + 4096;
    for (Utility::queue* link = c->children.next; link != &c->children; link = link->next) {
        const Picture::cruiser* item = Picture::cruiser::FromLink(link);
        bytes += (uint64_t(4) * uint64_t(std::max(item->bounds.right - item->bounds.left, 0)) + 4) *
                     uint64_t(std::max(item->bounds.bottom - item->bounds.top, 0)) + 2048;
    }
    return bytes;
}

SaveOutcome write_out_file(Picture::canvas* c, const std::string& path, const SaveRequest& request) {
    SaveOutcome out;
    if (c == nullptr) {
        out.error = "there is no document to save";
        return out;
    }
    const FileType* type = file_types().by_number(request.type);
    if (type == nullptr || !type->write) {
        out.error = "documents cannot be saved in file type " + std::to_string(request.type);
        return out;
    }
    std::string folder, name;
    splitPath(path, folder, name);
    if (name.empty()) {
        out.error = "cannot save as " + path + ": it names no file";
        return out;
    }
    struct stat old;
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        out.error = "cannot save as " + path + ": it is not a regular file";
        return out;
    }

    // What an earlier save of this document left when it was stopped midway
    // goes first: its temporary names in their order, up to the first free
    // one (a file of such a name that no save marked stays), and the
    // writers' temporaries beside them. A save still writing holds its
    // temporary locked, and it stays.
    for (int n = 1; n <= kMostTries; ++n) {
        const std::string left = join(folder, temporary_file_name(name, n));
        if (!exists(left)) break;
        (void)Platform::Linux::RemoveIfAbandoned(left);
    }
    Platform::Linux::RemoveAbandonedReplacements(folder + "/");

    // A free temporary name, made at once so that nothing else takes it, and
    // held locked until it has replaced the old file or is removed.
    std::string temporary;
    int held = -1;
    for (int n = 1; n <= kMostTries && temporary.empty(); ++n) {
        const std::string candidate = join(folder, temporary_file_name(name, n));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replacing ? (old.st_mode & 07777) : 0666);
        if (fd >= 0) {
            Platform::Linux::MarkUnfinished(fd);
            held = fd;
            temporary = candidate;
        } else if (errno != EEXIST) {
            out.error = "cannot save in " + folder + ": " + errnoText(errno);
            return out;
        }
    }
    if (temporary.empty()) {
        out.status = kSaveFailed;
        out.error = "cannot save as " + path + ": every temporary name beside it is taken";
        return out;
    }
    struct Held {
        int fd;
        ~Held() {
            if (fd >= 0) ::close(fd);
        }
    } lock{held};
    auto abandon = [&](const std::string& why) {
        ::unlink(temporary.c_str());
        out.status = kSaveFailed;
        out.error = why;
        return out;
    };

    // Coded native files take about a third of their raw size.
    if (request.type == kNativeFileType) {
        struct statvfs volume;
        if (::statvfs(folder.c_str(), &volume) == 0) {
            const uint64_t room = uint64_t(volume.f_bavail) * uint64_t(volume.f_frsize);
            const uint64_t needed = expected_native_size(c) / 3;
            if (needed > room)
                return abandon("not enough free space to save " + path + " (" + std::to_string(needed >> 10) +
                               " KB needed, " + std::to_string(room >> 10) + " KB free)");
        }
    }
    std::string why;
    // Long saves show their progress (the writer tells how far it came).
    TKvoStringUTF8 shown;
    shown.FromUTF8(name.c_str());
    FileProgress progress(L"Saving " + static_cast<std::wstring>(shown));
    if (!type->write(c, temporary, why)) return abandon("the document could not be saved as " + path + ": " + why);
    if (!syncFile(temporary))
        return abandon("the document could not be saved as " + path + ": the new file could not be flushed to disk");

    // The new file replaces the old one in one step; the old one is kept
    // first under the backup name when asked.
    if (replacing && request.keep_backup) {
        std::string backup;
        for (int n = 0; n <= kMostTries; ++n) {
            backup = join(folder, backup_file_name(name, n));
            if (!exists(backup) || ::unlink(backup.c_str()) == 0) break;
        }
        if (::link(path.c_str(), backup.c_str()) != 0) {
            // Without hard links the old file moves to the backup name first.
            if (::rename(path.c_str(), backup.c_str()) != 0)
                return abandon("the old " + path + " could not be kept as " + backup + ": " + errnoText(errno));
        }
        out.backup = backup;
    }
    Platform::Linux::MarkFinished(held);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        out.status = kSaveFailed;
        out.error = "the document was written to " + temporary + " but could not replace " + path + ": " +
                    errnoText(errno);
        return out;
    }
    syncFolder(folder);
    out.status = kSaved;
    return out;
}

} // namespace Zantiq::Orvella::FileIO
