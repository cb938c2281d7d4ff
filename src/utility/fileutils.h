// Path-based file and folder routines of the older layer: existence, size,
// copying, deleting, renaming, folder creation, File Manager references and
// paths, the install and user content folders, and the temporary files that
// are deleted when the program ends. Paths are full POSIX paths; folder paths
// end with "/".
#pragma once

#include <string>
#include <vector>

#include "platform/classic/file_manager.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

class IKvoFile;

namespace Zantiq::Orvella::Utility {

bool FileExists(const TKvoStringUTF8& path);
// The size in bytes; 0 when the file does not exist or cannot be opened.
unsigned long GetFileSize(const TKvoStringUTF8& path);
// True when the path names nothing, its permissions cannot be read, or its
// owner-write bit is clear.
bool IsFileReadOnly(const TKvoStringUTF8& path);
// A code of 0 leaves that code unchanged; the platform status.
OSStatus SetCreatorAndFiletype(const TKvoStringUTF8& path, unsigned creator, unsigned type);
// Deletes the file (or moves it to the Trash); true when it is gone
// afterwards, false when it did not exist.
bool DeleteFile(const TKvoStringUTF8& path, bool toTrash);
// The same for a folder and everything in it.
bool DeleteFolder(const TKvoStringUTF8& path, bool toTrash);
bool CopyFile(const TKvoStringUTF8& source, const TKvoStringUTF8& destination);
bool CopyFolder(const TKvoStringUTF8& source, const TKvoStringUTF8& destination);
// Makes the folder when it is missing; true when it exists afterwards.
bool CreateFolder(const TKvoStringUTF8& path);
// Renames the item's last component; true when it existed and was renamed.
bool RenameFile(const TKvoStringUTF8& path, const TKvoStringUTF8& newName);

// The user's private temporary folder with its trailing "/"; empty when it
// cannot be found (the next call tries again).
const TKvoStringUTF8& GetTempFolderPath();
// Forgets the folder found, so that the next use looks for it again (in the
// environment of a test, for instance).
void ForgetTempFolderPath();
// A new, empty file "Orvl_<n>.tmp" in the temporary folder, readable and
// writable by the user only, deleted at normal exit; empty when none can be
// made.
TKvoStringUTF8 GetTempFilePath();

// The user's content folder's full path followed by name; empty while no
// content folder is known.
TKvoStringUTF8 GetUserFolderFile(const TKvoStringUTF8& name);

// The folder holding the program: with inBundle the folder of the executable,
// without it the folder holding the application, which on Linux is the same.
// False for a null out or when the folder could not be found by this call.
bool GetInstallFolderFSRef(FSRef* out, bool inBundle);

// out = the reference's path, with "/" appended for a folder.
bool GetPathFromFSRef(TKvoStringUTF8& out, const FSRef* ref);
// out = the reference's path, "/", name, and "/" again when trailing.
bool GetPathFromFSRef(TKvoStringUTF8& out, const FSRef* ref, const TKvoStringUTF8& name,
                      bool trailing);
// The reference of name inside parent; fnfErr when parent's path cannot be
// made, else the status of FSPathMakeRef (child is unusable on failure).
OSStatus FSMakeFSRefChild(const FSRef* parent, const TKvoStringUTF8& name, FSRef* child);

// The platform calls of the same names, taking and giving the string class.
OSStatus FSRefMakePath(const FSRef* ref, TKvoStringUTF8& out);
OSStatus FSPathMakeRef(const TKvoStringUTF8& path, FSRef* ref, unsigned char* isDirectory);
OSStatus FSFindFolder_Safe(short domain, unsigned int type, unsigned char create, FSRef* ref);

// The temporary files made by GetTempFilePath; each one still there is
// deleted when the holder is destroyed (the program-wide holder at exit).
class TmpFileHolder {
public:
    TmpFileHolder() = default;
    ~TmpFileHolder();
    TmpFileHolder(const TmpFileHolder&) = delete;
    TmpFileHolder& operator=(const TmpFileHolder&) = delete;

    void Add(const TKvoStringUTF8& path);
    size_t Count() const { return mPaths.size(); }

private:
    std::vector<std::string> mPaths; // UTF-8
};

// What the file routines need of the content library: the file object set on
// the user's content folder. The content library registers its own at
// start-up; tests register theirs.
// Waiting for: the nozzle makers (from a group, from a movie) and the stroke preview's blank canvas, the only users of a file named in the user's folder.
class IUserContentFolder {
public:
    virtual ~IUserContentFolder() = default;
    // Null while the folder is not known (always, by default).
    virtual const IKvoFile* UserContentFolder() const { return nullptr; }
};
using UserContentFolderSlot = Registered<IUserContentFolder>;

} // namespace Zantiq::Orvella::Utility
