// Whole-item file-system operations of the Linux layer: deleting a folder tree,
// moving without replacing, and moving to the freedesktop Trash. Paths are
// plain UTF-8 byte strings and are handed to system calls only, never a shell.
#pragma once

#include <string>

namespace Zantiq::Orvella::Platform::Linux {

// Deletes the item at path; a folder together with everything in it. Symbolic
// links are removed themselves and never followed. True on success.
bool DeleteTree(const std::string& path);

// Renames from to to, failing with EEXIST instead of replacing an existing
// item. Answers 0 or an errno value.
int RenameNoReplace(const std::string& from, const std::string& to);

// Moves the item at from to the path to (which must not exist). Across file
// systems the item is copied and the original deleted. Answers 0 or an errno.
int MoveItem(const std::string& from, const std::string& to);

// Creates every missing folder of path with the given mode; true when the
// path is a folder afterwards.
bool MakeFolders(const std::string& path, unsigned mode);

// The user's home folder ($HOME, else the password entry); empty when unknown.
std::string HomeFolder();

// The home Trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when
// XDG_DATA_HOME is unset, empty or relative. Empty when no home is known.
std::string HomeTrashFolder();

// Moves the item at path into the freedesktop Trash (the home Trash, or the
// Trash at the top of the item's own file system when it lies on another one),
// writing its .trashinfo record. The item is never deleted. When it succeeds
// and trashedName is not null, it receives the name the item got in files/.
bool MoveToTrashFolder(const std::string& path, std::string* trashedName = nullptr);

} // namespace Zantiq::Orvella::Platform::Linux
