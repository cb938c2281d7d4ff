// Listing the entries of one folder as full paths, and the whole-item
// operations handed to the platform's file manager: deleting a folder tree,
// moving an item and moving it to the Trash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Platform {

// Walks the direct entries of a folder (files, sub-folders and invisible
// entries, never "." or ".."): the path from First, then while More answers
// true use the path and take the next from Next. An entry whose path cannot be
// made comes back as an empty path while More stays true; callers skip it.
class FileIterator {
public:
    // A new iterator on the folder; the caller deletes it.
    static FileIterator* Create(const TKvoStringUTF8& folder);

    explicit FileIterator(const TKvoStringUTF8& folder);
    virtual ~FileIterator();
    FileIterator(const FileIterator&) = delete;
    FileIterator& operator=(const FileIterator&) = delete;

    // Lists the folder anew and answers the first entry's full path; an empty
    // path with More false when the folder is missing, unreadable or empty.
    virtual TKvoStringUTF8 First();
    // The next entry's full path; an empty path with More false at the end.
    virtual TKvoStringUTF8 Next();
    virtual bool More();

protected:
    // Platform set-up and clean-up hooks; nothing to do on this platform.
    void Init();
    void Dispose();
    TKvoStringUTF8 SkipNonMatching();

private:
    TKvoStringUTF8 mFolder;
    bool mMore = true;
    uint64_t mIndex = 0;
    std::string mFolderBytes;          // the folder as UTF-8, as listed by First
    std::vector<std::string> mEntries; // entry names in listing order
};

} // namespace Zantiq::Orvella::Platform

// The platform file manager's whole-item operations; true on success.
namespace NSFileManagerInterface {
// Deletes the item at the path, a folder together with everything in it.
bool DeleteRecursively(const TKvoStringUTF8& path);
// Moves (renames) the item at from to the path to; an existing item at to is
// never replaced.
bool Move(const TKvoStringUTF8& from, const TKvoStringUTF8& to);
} // namespace NSFileManagerInterface

// Moves the item at the path (a trailing "/" is ignored) into the user's
// Trash; true on success. The item is never deleted.
bool MoveToTrash(const TKvoStringUTF8& path);
