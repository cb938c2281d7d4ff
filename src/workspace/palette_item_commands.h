// The commands of a custom palette button's context menu: capture or choose
// its icon, rename it, delete it, show it as text, icon or wide icon, and
// the palettes' icon size. Each acts on the button whose menu was opened
// last and does nothing when that button is gone.
#pragma once

#include "platform/core/registered.h"
#include "workspace/custom_palettes.h"

#include <string>

namespace Zantiq::Orvella::Workspace {

// What the item commands need of the document and the file dialogs, which
// the program registers. Headless default: nothing to capture or choose.
class IPaletteItemServices {
public:
    virtual ~IPaletteItemServices() = default;
    // Whether Capture Icon has something to take: a document with a
    // selection, and a tool other than the rectangular selection.
    virtual bool canCaptureIcon() { return false; }
    // The selection of the document in front as a size by size icon, its
    // transparency kept; false when there is none.
    virtual bool captureIcon(ImageBuffer& /*icon*/, int /*size*/) { return false; }
    // Asks for a picture file (JPEG, PNG or any) from the custom palette
    // icons' remembered folder, which the choice updates; empty when cancelled.
    virtual std::wstring askIconFile(const std::wstring& /*title*/) { return {}; }
};
using PaletteItemServices = Registered<IPaletteItemServices>;

// The largest side of an icon read from a file.
inline constexpr unsigned long kLargestFileIcon = 128;

// Switches one button to a view mode (0 text, 1 icon, 2 wide icon): the
// mode is stored in its command, and the buttons right of it in its row
// move to make room or close up.
void setCustomPaletteItemMode(CustomPalettes::CustomItem& item, Workspace::CustomPalButtonMode mode);
// The button's caption and tool tip become the name.
void renameCustomPaletteItem(CustomPalettes::CustomItem& item, const std::wstring& name);
// Reads a PNG or JPEG file into the button's icon, at most 128 pixels on
// its longer side, and shows the button as an icon. A file that is no such
// picture, or too large, leaves the icon empty. False when it was not read.
bool setCustomPaletteItemIconFromFile(CustomPalettes::CustomItem& item, const std::wstring& path);

// Attaches the context menu's rows ("MenuCustomPal|...") to their handlers.
void AttachCustomPaletteItemCommands();

} // namespace Zantiq::Orvella::Workspace
