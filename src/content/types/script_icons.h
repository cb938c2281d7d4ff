// The pictures and menu commands of recorded scripts: what a script's icon
// is made from (the document's thumbnail, the program's default script icon),
// the script palette's "new library" and "custom icon" commands, and the
// kept command that plays a script from a custom palette.
#pragma once

#include "content/library_item.h"
#include "content/types/script_item.h"
#include "content/types/typed_libraries.h"
#include "platform/core/registered.h"
#include "platform/image/image_forward.h"

#include <string>

namespace Zantiq::Orvella::Content {

class Script;

// The main window's document as the script items see it.
class IScriptPictureHost {
public:
    virtual ~IScriptPictureHost() = default;
    // The document as a thumbnail `size` pixels on its longer side; false
    // without a document or thumbnail.
    virtual bool documentThumbnail(Platform::ImageBuffer& /*image*/, int /*size*/) { return false; }
};
inline IScriptPictureHost& ScriptPictureHost() { return Registered<IScriptPictureHost>::get(); }

// The player of the script session layer, for the kept play commands.
class IScriptPlayer {
public:
    virtual ~IScriptPlayer() = default;
    // Plays the current script; false when it could not start.
    virtual bool playCurrentScript() { return false; }
};
inline IScriptPlayer& ScriptPlayer() { return Registered<IScriptPlayer>::get(); }

// The resource path of the program's default script icon.
inline constexpr const char* kDefaultScriptIconResource = "Framework/Images/Scripts/Default_ScriptIcon.png";

// The script palette's "New Library": proposes a name from
// "LibraryNames|NewScriptLibrary", runs "Libraries/New Library" and makes the
// library (seeded with a copy of the current library's selected script).
// True when a library was made.
bool NewScriptLibrary();
// The script palette's "Set Custom Icon": the selected script of the current
// library gets a picture the user picks; true when one was picked.
bool SetCustomIconOfSelectedScript();

// The kept command of a script: makes its library current, selects the
// script (which makes it the current script) and plays it. Text form
// "script|<library key>|<item key>".
class PlayScriptCommand : public SelectItemCommand<ScriptLibraryTraits> {
public:
    using SelectItemCommand::SelectItemCommand;
    bool Run() override { return SelectItemCommand::Run() && ScriptPlayer().playCurrentScript(); }
};

} // namespace Zantiq::Orvella::Content
