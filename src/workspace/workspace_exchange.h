// Importing and exporting workspaces as archives, and the Workspace menu's
// Import, Export and Delete commands: the pieces that decide names and what
// of an imported workspace is kept (the manager's operations themselves are
// members of CWorkspaceManager, defined in workspace_exchange.cpp).
#pragma once

#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Workspace {

// The workspace name an archive file gives: its file name up to its last
// "." ("a.b.pws" gives "a.b", a name without "." is taken whole).
TKvoStringUTF8 ArchiveWorkspaceName(const TKvoStringUTF8& archivePath);

// The first of base, base1, base2 ... base998 that names no workspace (not
// even apart from letter case, and nothing else in the folder either) and is
// a usable folder name; empty when none is.
TKvoStringUTF8 FreeImportName(const TKvoStringUTF8& base, const std::vector<TKvoStringUTF8>& existing,
                              const std::string& workspacesFolder);

// Whether the user-interface state of an unpacked workspace ("Workspace.xml"
// with its "Framework" folder) is this product's: false when the file exists
// but does not read as a document of root "document", key "Root" and this
// product's version. A folder without the file has nothing to check: true.
bool KeepsInterfaceState(const std::string& folder, const std::string& productVersion);

// This product's version as "Workspace.xml" records it.
std::string ProductVersion();

} // namespace Zantiq::Orvella::Workspace
