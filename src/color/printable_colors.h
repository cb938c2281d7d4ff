// Printable-colours mode: while it is on, the colours the brush paints with
// are brought to what the printing device's separation prints (the colour
// management's, reached through IColorNeighbours). The brush engine runs the
// check on its state through the colour host it registers (IEngineColourHost).
#pragma once

#include "brush/engine/brush_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Color {

class PrintableColors {
public:
    static PrintableColors& instance();
    bool on() const { return mOn; }
    // Switches the mode; turning it on sets the separation up first and,
    // when that fails, shows stop alert 11 and leaves the mode off. Asking
    // for the state the mode is already in changes nothing.
    void set(bool on);
    // The colour word as the mode shows it (unchanged while off).
    uint32_t check(uint32_t rgb) const;

    PrintableColors(const PrintableColors&) = delete;
    PrintableColors& operator=(const PrintableColors&) = delete;

private:
    PrintableColors() = default;
    bool mOn = false;
};

// Installs the brush engine's check.
void attach_printable_color_check();
// From now on the colour controls hear when the brush's colour variability
// changes (CurrentColor::onColorVarialityChanged).
void tell_colour_variability_changes();

} // namespace Zantiq::Orvella::Color

// While printable colours are on, the word becomes its printable equivalent.
void printable_color_check(uint32_t* rgb);
// The brush state's main and background colour words, checked.
void printable_color_check(Zantiq::Orvella::Brush::brush_state_record* state);
void set_printable_colors_check(int16_t on);
