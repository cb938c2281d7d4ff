// How the Linux layer stores a path in a File Manager reference, shared by the
// reference calls and the catalog helpers.
#pragma once

#include <string>

#include "platform/classic/file_manager.h"

namespace Zantiq::Orvella::Platform::Linux {

// The path a reference holds; false for a null, empty or malformed reference.
bool PathFromFSRef(const FSRef* ref, std::string& out);

// Stores an already resolved absolute path in ref (zero-filled first);
// pathTooLongErr, with ref left zero, when it does not fit.
OSStatus FSRefFromResolvedPath(const std::string& path, FSRef* ref);

} // namespace Zantiq::Orvella::Platform::Linux
