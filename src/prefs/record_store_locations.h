// Where the record stores of the current workspace live: the workspace folder
// and the default file names of the settings and presets files. The content
// library framework answers these at run time by registering its own object;
// until then a default keeps one workspace in the user's data folder.
#pragma once

#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Prefs {

// Content types whose default file names the stores ask for.
enum : int {
    kSettingsContentType = 1,
    kSeparationsContentType = 2,
    kPresetsContentType = 17,
};

// The content library framework registers its answers; the default ones are:
// - the workspace folder is $XDG_DATA_HOME/Orvella/Content/Default/ (or
//   ~/.local/share/... when XDG_DATA_HOME is unset, empty or relative), made
//   on demand, readable by the user only;
// - the settings and presets file names are entries 7 and 77 (76 for
//   platform type 1) of string list 3 when the string table has them, else
//   "Orvella Settings.sqlite" and "Orvella Presets.sqlite";
// - the printing devices of the separations are "Orvella Separations.sqlite",
//   a store that comes with the program.
class IWorkspaceContent {
public:
    virtual ~IWorkspaceContent() = default;
    // The folder of the current workspace, ending with "/"; empty when there
    // is none.
    virtual TKvoStringUTF8 GetUserFolderPath();
    // The default file name of a content type on a platform type (0 here);
    // empty when the type has none.
    virtual TKvoStringUTF8 GetDefaultFileName(int contentType, int platformType);
};
using WorkspaceContentSlot = Registered<IWorkspaceContent>;

// The object the stores ask; never null.
inline IWorkspaceContent* WorkspaceContent() { return &WorkspaceContentSlot::get(); }

} // namespace Zantiq::Orvella::Prefs
