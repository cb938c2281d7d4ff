/*
 * Switches a mode that replaces colours by their printable equivalents, and applies it to the
 * brush. PrintableColors holds the one flag; set() brings the separation up or down around it and
 * rewrites the brush's two colours, while check() converts a single word. The free functions wrap
 * these for a colour word or a brush state. The brush engine gets the same check through a static
 * host object, which must be registered by one of the two functions near the end before the engine
 * can use it.
 */
#include "color/printable_colors.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "color/color_controls.h"
#include "color/color_neighbours.h"
#include "color/current_color.h"
#include "commands/update_dispatch.h"
#include "resources/alerts.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Color {

namespace {
constexpr short kStopNoSeparation = 11;
constexpr short kPrintableOnlyCategory = 281;
} // namespace

PrintableColors& PrintableColors::instance() {
    static PrintableColors colors;
    return colors;
}

uint32_t PrintableColors::check(uint32_t rgb) const {
    if (!mOn) return rgb;
    // The mask byte stays; the device sees the colour alone.
    return (rgb & 0xFF000000u) |
           (ColorNeighbours::get().printableColor(rgb & 0xFFFFFFu) & 0xFFFFFFu);
}

void PrintableColors::set(bool on) {
    CurrentColor& colors = CurrentColor::instance();
    // When the mode is already as asked, only the two refresh calls at the end run.
    if (on != mOn) {
        if (mOn) {
            ColorNeighbours::get().separationTerminate();
            // Cleared before the brush is changed, so a check made during the change passes
            // colours through.
            mOn = false;
            // The brush paints with the unconverted colours again.
            Brush::ChosenBrush::get().change(
                [&colors](Brush::ActiveBrush& brush) {
                    // activeRGB may be null; the foreground colour then stands in.
                    brush.BSR.cur_color = colors.activeRGB ? *colors.activeRGB : colors.foreRGB;
                    brush.BSR.bkg_color = colors.backRGB;
                },
                false);
        } else {
            // The flag is set only once the setup has succeeded, so check() does not ask for a
            // conversion without a separation. A failure returns before the refresh calls.
            if (!ColorNeighbours::get().separationSetup()) {
                stop_alert(kStopNoSeparation);
                return;
            }
            mOn = true;
            // mOn has to be true by now, because the check returns at once while the mode is off.
            Brush::ChosenBrush::get().change([](Brush::ActiveBrush& brush) { printable_color_check(&brush.BSR); }, false);
        }
    }
    // The first argument is true when the foreground is the active colour or none is active.
    color_squares_update(colors.activeHSV == &colors.foreHSV || colors.activeHSV == nullptr, false);
    update_bool_dispatcher(kPrintableOnlyCategory, mOn, false);
}

namespace {
// The engine's colour host: the check on the brush's state, and the colour
// controls told when the brush's colour variability changed (once the
// engine paints with the current colours).
class PrintableColourHost : public Brush::IEngineColourHost {
public:
    void printable_color_check(Brush::brush_state_record* state) override {
        ::printable_color_check(state);
    }
    // Silent until tell_colour_variability_changes() sets the flag; the host may be registered
    // earlier just for the colour check.
    void color_variability_changed() override {
        if (notifies) CurrentColor::onColorVarialityChanged();
    }
    bool notifies = false;
};

PrintableColourHost& colourHost() {
    static PrintableColourHost host;
    return host;
}
} // namespace

// The host is a static object, so the registered pointer stays valid after this returns.
void attach_printable_color_check() {
    Brush::EngineColourHost::set(&colourHost());
}

// Registers the host itself too, so it works with or without an earlier
// attach_printable_color_check(). Nothing here clears the flag again.
void tell_colour_variability_changes() {
    colourHost().notifies = true;
    Brush::EngineColourHost::set(&colourHost());
}

} // namespace Zantiq::Orvella::Color

using Zantiq::Orvella::Color::PrintableColors;

void printable_color_check(uint32_t* rgb) {
    if (rgb) *rgb = PrintableColors::instance().check(*rgb);
}

// Does nothing for a null state or while the mode is off; otherwise both colours are converted in
// place and the unconverted ones are not kept in the state.
void printable_color_check(Brush::brush_state_record* state) {
    if (state == nullptr || !PrintableColors::instance().on()) return;
    state->cur_color = PrintableColors::instance().check(state->cur_color);
    state->bkg_color = PrintableColors::instance().check(state->bkg_color);
}

void set_printable_colors_check(int16_t on) {
    PrintableColors::instance().set(on != 0);
}
