/*
 * Thin entry points to colour conversion, the colour picker and the display mode, plus a pass that
 * runs the chosen brush's colour variability over an array of pixels in place.
 */
#include "color/color_services.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "color/color_controls.h"
#include "color/current_color.h"
#include "utility/pixel.h"

namespace Zantiq::Orvella::Color {

uint32_t ColorServices::hsv2rgb(uint32_t hsv) { return ::Zantiq::Orvella::Utility::hsv2rgb(hsv); }

uint32_t ColorServices::rgb2hsv(uint32_t rgb) { return ::Zantiq::Orvella::Utility::rgb2hsv(rgb); }

uint32_t ColorServices::rgb2gray(uint32_t rgb, bool alreadyGrey) {
    return alreadyGrey ? compute_gray_color(rgb) : ::Zantiq::Orvella::Utility::rgb2gray(rgb) & 0xFFFFFFu;
}

bool ColorServices::chooseColorDialog(uint32_t& colour) {
    // The picker writes to a separate variable, so a cancelled choice leaves the caller's colour
    // as it was.
    uint32_t chosen = 0;
    if (!choose_local_color(colour, chosen, std::string())) return false;
    colour = chosen & 0xFFFFFFu;
    return true;
}

void ColorServices::process_by_standard_modifying_proc(uint32_t* words, int count) {
    const Brush::color_modify_proc proc =
        Brush::ChosenBrush::get().color_variability();
    // The procedure is first asked whether it is active; if not, no word is touched.
    if (proc == nullptr || words == nullptr || !proc(Brush::kCMPIsActive, nullptr, nullptr)) return;
    for (int i = 0; i < count; ++i) {
        if (proc(Brush::kCMPWorksInHSV, nullptr, nullptr)) {
            uint32_t hsv = ::Zantiq::Orvella::Utility::rgb2hsv(words[i]);
            // Written back only when the procedure reports a change, so other words keep their
            // exact bits instead of going through HSV and back.
            if (proc(Brush::kCMPModify, nullptr, &hsv)) words[i] = ::Zantiq::Orvella::Utility::hsv2rgb(hsv);
        } else {
            uint32_t copy = words[i];
            if (proc(Brush::kCMPModify, nullptr, &copy)) words[i] = copy;
        }
    }
}

bool ColorServices::isHSVMode() { return CurrentColor::instance().isHSVMode(); }

} // namespace Zantiq::Orvella::Color
