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

// A save's temporary file, while it is written, is marked unfinished and
// held locked by its writer. Once a save stopped midway (the program killed,
// the machine off) its temporary keeps the mark but nobody holds the lock:
// the next save there removes it.
//
// Marks an open temporary file as being written for as long as `fd` stays
// open (on a file system without extended attributes, only locked).
void MarkUnfinished(int fd);
// The file is whole: the mark goes (the lock goes when `fd` closes).
void MarkFinished(int fd);
// Removes the file at `path` when it is a regular file marked unfinished
// (or, with `marked_or_not`, whatever its mark) that no writer holds; true
// when it went. Nothing else is touched.
bool RemoveIfAbandoned(const std::string& path, bool marked_or_not = false);
// Removes the temporaries of replacements (".orvella-save-*") into `folder`
// ("" for the working folder, else ending in '/') that saves stopped midway
// left behind; those still being written stay.
void RemoveAbandonedReplacements(const std::string& folder);

// An unnamed file for scratch bytes in the folder ("" for the working
// folder): gone when its descriptor closes. The descriptor, or -1 with errno.
int OpenScratchFile(const std::string& folder);

} // namespace Zantiq::Orvella::Platform::Linux
