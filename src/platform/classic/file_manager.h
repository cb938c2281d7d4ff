// The classic File Manager's references to file-system objects (FSRef) and the
// few calls the older layer makes on them: paths to and from references,
// finding the user's special folders, and the catalog helpers (parent, node
// ID, permissions, type and creator codes). On Linux a reference holds the
// object's resolved absolute path.
#pragma once

#include "platform/classic/mac_types.h"

// Longest path a reference holds, counting its terminating NUL; the longer
// paths of Linux cannot be made into references.
constexpr size_t kFSRefPathCapacity = 1024;

// Names an existing object by its resolved absolute POSIX path (UTF-8,
// NUL-terminated, no "." or ".." components, no symbolic links). A reference
// whose bytes are all zero names nothing.
struct FSRef {
    UInt8 hidden[kFSRefPathCapacity];
};

// Status codes of these calls that mac_types.h does not name.
enum : OSErr {
    pathTooLongErr = -2110, // the path does not fit the buffer or reference
};

// Domains and folder types FSFindFolder answers.
enum : short {
    kOnAppropriateDisk = -32767,
    kUserDomain = -32763,
};
constexpr OSType kTemporaryFolderType = FourCC("temp");
constexpr OSType kApplicationSupportFolderType = FourCC("asup");
constexpr OSType kPreferencesFolderType = FourCC("pref");
constexpr OSType kCachedDataFolderType = FourCC("cach");

// The reference of the object at path (UTF-8; relative paths start at the
// working folder; links are followed). On failure ref is zero-filled.
// isDirectory, when not null, receives whether the object is a folder.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

// Writes the reference's path (no trailing "/" except for "/" itself) with its
// NUL into path. fnfErr when the object no longer exists, pathTooLongErr when
// maxPathSize bytes do not hold it.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

// The reference of one of the user's special folders, made when create is set
// and it is missing. The temporary folder is private to the user:
// $XDG_RUNTIME_DIR when it is an absolute, real folder owned by the user with
// no access for others; otherwise "orvella-<uid>" under $TMPDIR (absolute) or
// /tmp, made with mode 0700 and accepted only when it is a real folder owned
// by the user (its mode is then narrowed to 0700). Application support,
// preferences and caches are $XDG_DATA_HOME, $XDG_CONFIG_HOME and
// $XDG_CACHE_HOME (when absolute), else ~/.local/share, ~/.config, ~/.cache.
// Other domains and types give fnfErr, as does a missing folder without create.
OSErr FSFindFolder(short vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

// The permission block of FSGetUserPrivilegesPermissions.
struct FSPermissionInfo {
    UInt32 userID;
    UInt32 groupID;
    UInt8 reserved1;
    UInt8 userAccess; // kioACAccess* bits of the calling user
    UInt16 mode;      // POSIX mode bits (type and permissions)
    UInt32 reserved2;
};

// Bits of the user-privileges byte and of userAccess.
enum : UInt8 {
    kioACUserNoSeeFolderMask = 0x01,
    kioACUserNoSeeFilesMask = 0x02,
    kioACUserNoMakeChangesMask = 0x04,
    kioACUserNotOwnerMask = 0x80,
    kioACAccessUserSearchMask = 0x01,
    kioACAccessUserReadMask = 0x02,
    kioACAccessUserWriteMask = 0x04,
    kioACAccessOwnerMask = 0x80,
};

// Node ID of the root folder "/".
constexpr unsigned kFSRootNodeID = 2;

// True when ref still names an existing object.
bool FSRefValid(const FSRef* ref);

// The reference of ref's parent folder. paramErr for a null parent; for "/"
// (node ID 2) parent is zero-filled. ref and parent may be the same.
OSStatus FSGetParentRef(const FSRef* ref, FSRef* parent);

// The node ID (low 32 bits of the inode number, 2 for "/") and whether ref is
// a folder; either output may be null and neither is written on failure.
OSStatus FSGetNodeID(const FSRef* ref, unsigned* nodeID, char* isDirectory);

// The user-privileges byte (kioACUser* bits) and the permission block
// (FSPermissionInfo); either output may be null.
OSStatus FSGetUserPrivilegesPermissions(const FSRef* ref, char* userPrivileges, void* permissions);

// Sets a file's type and creator codes, a code of 0 leaving that code as it
// is; notAFileErr for a folder. After a change the parent folder's
// modification date moves on by at least one second.
OSStatus FSChangeCreatorType(const FSRef* ref, unsigned creator, unsigned type);
