// Making another workspace current: the old workspace's state is saved and
// its content closed, the new one is opened with the start-up steps, and the
// user interface is rebuilt on it. A step that cannot open the new workspace
// stops the switch, tells the user why and opens the old workspace again.
#pragma once

#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

#include <string>

namespace Zantiq::Orvella::Workspace {

// What a switch asks of the layers above the workspace manager, in the
// order the switch asks it. Headless default: nothing to close or rebuild.
class IWorkspaceSwitchHost {
public:
    virtual ~IWorkspaceSwitchHost() = default;
    // Stroke previews held and the progress shown, until endSwitch.
    virtual void beginSwitch(const std::wstring& /*title*/) {}
    virtual void progress(float /*fraction*/) {}
    // The string substitutions and the category name overrides emptied.
    virtual void clearSubstitutions() {}
    // The modal menu state left and the framework's items unloaded.
    virtual void unloadInterface() {}
    // The old workspace's brush library, content libraries and preference
    // sets finalised: each writes what it holds.
    virtual void closeContent() {}
    // After the content folders moved: the colour mixer and the performance
    // settings follow the new workspace.
    virtual void contentReopened() {}
    // The brush library and its selector opened; false when no library
    // could be (the step has said why).
    virtual bool openBrushLibrary() { return true; }
    // The shortcut key table loaded and the clone crosshair turned on.
    virtual void loadShortcuts() {}
    // Whether the colour mixer loads the brush (start-up leaves it on).
    virtual bool mixerBrushLoading() { return true; }
    // Recording restarted, the recent brushes read, the framework's items
    // loaded and the modal menu state entered again.
    virtual void reloadInterface() {}
    // The docking margins measured again and the Layers palette rebuilt.
    virtual void adjustDocking() {}
    // The palette-layout menu, colour management and the tablet state.
    virtual void rebuildMenus() {}
    // The brush search data of the current workspace's libraries.
    virtual void rebuildBrushSearch() {}
    // The progress taken down, previews and panels brought up to date.
    virtual void endSwitch() {}
};
using WorkspaceSwitchHost = Registered<IWorkspaceSwitchHost>;

// Why a workspace cannot be switched to, checked before anything is
// touched; empty when it can. The name must be a usable folder name and,
// when its folder exists, a folder.
std::wstring SwitchProblem(const TKvoStringUTF8& workspacesFolder, const TKvoStringUTF8& name);

} // namespace Zantiq::Orvella::Workspace
