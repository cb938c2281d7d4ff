// Replacing a file's contents so that a failed write never loses the old
// file: the bytes go to a new file in the same folder, which then takes the
// old file's place in one rename.
#pragma once

#include <cstddef>
#include <string>

namespace Zantiq::Orvella::Platform::Linux {

// Writes bytes to path (UTF-8) through a temporary file in the same folder,
// keeping the permission bits of the file it replaces. Answers 0, or an errno
// value with the old file and its folder unchanged.
int ReplaceFileContents(const std::string& path, const void* data, std::size_t size);
int ReplaceFileContents(const std::string& path, const std::string& bytes);

// The same, written piece by piece: open() makes the temporary file beside
// the target (with the permission bits the target will keep), the caller
// writes through fd(), and commit() syncs it and renames it over the target.
// Destroyed or abandoned before commit(), the temporary file is removed and
// the target is as it was.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { abandon(); }
    // 0, or an errno value.
    int open(const std::string& path);
    int fd() const { return mFd; }
    // The target's folder ("" for the working folder, else ending in '/').
    const std::string& folder() const { return mFolder; }
    // 0, or an errno value with the temporary file removed.
    int commit();
    void abandon();

private:
    int mFd = -1;
    std::string mPath, mTemporary, mFolder;
};

// An unnamed file for scratch bytes in the folder ("" for the working
// folder): gone when its descriptor closes. The descriptor, or -1 with errno.
int OpenScratchFile(const std::string& folder);

} // namespace Zantiq::Orvella::Platform::Linux
