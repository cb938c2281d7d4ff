// What the workspace manager needs of the layers above it (the services
// object, the scripts, the brush library's recent brushes, the content
// libraries it commits and the user-interface framework): one registered
// interface whose headless default does nothing and has no framework.
#pragma once

#include "platform/core/registered.h"
#include "platform/services/framework_forward.h"

#include <string>

namespace Zantiq::Orvella::Workspace {

class IWorkspaceHost {
public:
    virtual ~IWorkspaceHost() = default;
    // The loaded user-interface framework, or null (headless default).
    virtual Framework::IUserExperience* experience() { return nullptr; }
    // The quit-time saving of preferences and settings.
    virtual void serializeQuit() {}
    // Saves the recent brushes.
    virtual void saveRecentBrushes() {}
    // Ends running scripts and recording sessions before a copy.
    virtual void terminateScripts() {}
    virtual void killAllSessions() {}
    // Commits every content library's pending changes, in their fixed order.
    virtual void commitLibraryChanges() {}
    // Tells the user why a workspace operation failed. Default: standard error.
    virtual void reportFailure(const std::wstring& text);
};
using WorkspaceHost = Registered<IWorkspaceHost>;

} // namespace Zantiq::Orvella::Workspace
