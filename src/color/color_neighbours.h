// What the current colours tell or ask of the areas around them that are not
// part of the program yet: the shapes property bar, the selected text layer,
// the gradient ramp, the channels (grayscale colour mode), the open
// semi-modal dialog, the print separation and the system colour picker. Each area registers its
// own implementation; the headless default has none of them but the text
// (which stands below the colours): nothing else to tell, grayscale mode
// off, no print separation (printable colours cannot be switched on) and a
// picker that nobody answers (cancelled).
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Color {

class IColorNeighbours {
public:
    virtual ~IColorNeighbours() = default;
    // The shapes property bar's main and background colours.
    virtual void shapesMainColor(uint32_t /*rgb*/) {}
    virtual void shapesBackgroundColor(uint32_t /*rgb*/) {}
    // The selected text layer takes the main colour (each change a whole
    // one: no caller tells where a drag of the colour ends), and the text
    // bar's swatch shows the text's colour, else the main colour.
    virtual void textColorChange(uint32_t rgb, bool immediate);
    // The gradient ramp, which reads both colours.
    virtual void gradientRampUpdate() {}
    // The current document edits a channel or mask of kind 2, 3 or 4.
    virtual bool grayscaleColorMode() { return false; }
    // The open semi-modal dialog hears that the colour sliders changed.
    virtual void colorSelectChanged() {}
    // The framework's panel-state question about a panel ("Panel|Color"):
    // true disables the panel's view commands.
    virtual bool panelStateQuery(const std::string& /*panel*/) { return false; }
    // The colour management's print separation: set up the current
    // printing device's separation (false when it cannot be), end it, and
    // bring a colour (0x00RRGGBB) to what that device prints.
    virtual bool separationSetup() { return false; }
    virtual void separationTerminate() {}
    virtual uint32_t printableColor(uint32_t rgb) { return rgb; }
    // The system colour picker from `initial` (0x00RRGGBB): true with the
    // chosen colour in `chosen` when the user accepted.
    virtual bool chooseColor(uint32_t /*initial*/, uint32_t& /*chosen*/,
                             const std::string& /*prompt*/) {
        return false;
    }
};
using ColorNeighbours = Registered<IColorNeighbours>;

} // namespace Zantiq::Orvella::Color
