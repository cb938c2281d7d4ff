// What the channel edits (feather, invert, clear, New From and Auto Select)
// ask of the program around them: running a dialog layout, showing a
// warning, the current main colour and committing a layer to an image
// layer. Headless: every dialog is cancelled, warnings go to the alert
// presenter, the main colour is the tools' active colour and no layer is
// committed.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::CanvasEdit {

class IChannelEditHost {
public:
    virtual ~IChannelEditHost() = default;
    // Runs the dialog of that layout modally over data sources the caller
    // keeps while it runs: 1 when the user confirmed it.
    virtual int run_dialog(const std::wstring& /*layout*/) { return 0; }
    // Shows a finished text as a warning with one button.
    virtual void show_warning(const std::wstring& text);
    // The main (foreground) colour, red in bits 16 to 23.
    virtual uint32_t main_colour();
    // Turns the current layer, which is not an image layer (or is a
    // reference layer), into one; `ask` lets the user refuse. True when the
    // canvas's current layer is now an image layer.
    virtual bool commit_layer(Picture::canvas* /*c*/, Picture::cruiser* /*layer*/, bool /*ask*/) { return false; }
};
using ChannelEditHost = Registered<IChannelEditHost>;

} // namespace Zantiq::Orvella::CanvasEdit
