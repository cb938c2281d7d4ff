// Folder listing for the file objects and the content walkers, and the
// whole-item file-manager operations, over the Linux file layer.
#include "platform/file/file_iterator.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/lnx_file_ops.h"

namespace Zantiq::Orvella::Platform {

namespace {

// Longest full path handed out, terminator included.
constexpr size_t kMaxPathBytes = PATH_MAX;

} // namespace

FileIterator* FileIterator::Create(const TKvoStringUTF8& folder) { return new (std::nothrow) FileIterator(folder); }

FileIterator::FileIterator(const TKvoStringUTF8& folder) : mFolder(folder) { Init(); }

FileIterator::~FileIterator() { Dispose(); }

void FileIterator::Init() {}

void FileIterator::Dispose() {}

bool FileIterator::More() { return mMore; }

TKvoStringUTF8 FileIterator::First() {
    mIndex = 0;
    mEntries.clear();
    mFolderBytes.clear();
    if (mFolder.IsEmpty()) {
        mMore = false;
        return TKvoStringUTF8();
    }
    std::string folder = mFolder.StrGet();
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) {
        mMore = false;
        return TKvoStringUTF8();
    }
    // Entries are handed out as full paths.
    if (folder[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) {
            mMore = false;
            return TKvoStringUTF8();
        }
        folder = std::string(cwd) + "/" + folder;
    }
    if (folder.back() != '/')
        folder += '/';
    mFolderBytes = folder;

    if (DIR* dir = ::opendir(folder.c_str())) {
        errno = 0;
        while (struct dirent* ent = ::readdir(dir)) {
            std::string name = ent->d_name;
            if (name != "." && name != "..")
                mEntries.push_back(std::move(name));
            errno = 0;
        }
        if (errno != 0)
            mEntries.clear();
        ::closedir(dir);
    }
    // Name order, as a catalog enumeration gives it, independent of the
    // order the file system happens to store entries in.
    std::sort(mEntries.begin(), mEntries.end());
    if (mEntries.empty()) {
        mMore = false;
        return TKvoStringUTF8();
    }
    return SkipNonMatching();
}

TKvoStringUTF8 FileIterator::Next() { return SkipNonMatching(); }

TKvoStringUTF8 FileIterator::SkipNonMatching() {
    if (mEntries.empty()) {
        mMore = false;
        return TKvoStringUTF8();
    }
    if (mIndex >= mEntries.size()) {
        mMore = false;
        return TKvoStringUTF8();
    }
    std::string path = mFolderBytes + mEntries[mIndex++];
    // An entry deleted since the listing, or one whose path is too long or not
    // valid UTF-8, is passed over with an empty path.
    struct stat st;
    TKvoStringUTF8 answer;
    if (path.size() + 1 <= kMaxPathBytes && ::lstat(path.c_str(), &st) == 0) {
        answer.FromUTF8(path.c_str());
        if (!answer.IsEmpty())
            mMore = true;
    }
    return answer;
}

} // namespace Zantiq::Orvella::Platform

namespace NSFileManagerInterface {

bool DeleteRecursively(const TKvoStringUTF8& path) {
    return Zantiq::Orvella::Platform::Linux::DeleteTree(path.StrGet());
}

bool Move(const TKvoStringUTF8& from, const TKvoStringUTF8& to) {
    std::string source = from.StrGet();
    std::string target = to.StrGet();
    return Zantiq::Orvella::Platform::Linux::MoveItem(source, target) == 0;
}

} // namespace NSFileManagerInterface

bool MoveToTrash(const TKvoStringUTF8& path) {
    return Zantiq::Orvella::Platform::Linux::MoveToTrashFolder(path.StrGet());
}
