/*
 * Moves colour values between the shared CurrentColor object and the controls that show or edit
 * it. Going out, the active colour is sent as numbered update categories, as pixels for the
 * squares and as short channel texts. Coming in, a slider setter only stores its 16.16 value;
 * rgb_respond later reads all three values and sets the colour, so the setters must run before it.
 * The picker handlers change the main or background colour directly. RGB words hold red in bits 16
 * to 23, while HSV words hold hue in the top byte and leave the lowest byte unused.
 */
#include "color/color_controls.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_host.h"
#include "color/color_neighbours.h"
#include "color/current_color.h"
#include "commands/update_dispatch.h"
#include "palettes/shape_text_bars.h"
#include "selection/paint_bucket.h"
#include "utility/pixel.h"

#include <cstdio>
#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

using Zantiq::Orvella::Color::ColorNeighbours;
using Zantiq::Orvella::Color::CurrentColor;
using Zantiq::Orvella::Color::owners_variability;
using Zantiq::Orvella::Color::OwnersVariability;

namespace {

bool strokePreviewDrawn() {
    return Brush::EngineVariantHost::get().doing_stroke_preview();
}

// Rounds 16.16 to the nearest whole number by adding one half before the shift: 0x7F8000 (127.5)
// gives 128. 0xFF8000 gives 256, which no longer fits a byte, so rgb_respond clamps the result.
int roundedByte(int fixed) { return (fixed + 0x8000) >> 16; }

// The main or background colour of the brush state, as its square shows it.
uint32_t squareColor(bool main) {
    // The colour comes from the brush state, not from CurrentColor. In grey mode the blue byte is
    // replicated first, and a clone_sample brush then converts that result.
    const Brush::ActiveBrush& brush = Brush::ChosenBrush::get().brush();
    uint32_t c = main ? brush.BSR.cur_color : brush.BSR.bkg_color;
    if (is_grayscale_color_mode()) c = compute_gray_color(c);
    if (brush.bdef.clone_sample) c = Utility::rgb2gray(c);
    return c;
}

// Channel c of the active colour as the colour info shows it.
void channelText(int channel, unsigned char* text) {
    CurrentColor& colors = CurrentColor::instance();
    // With no active colour the text is a zero length byte, a valid empty string.
    if (colors.activeRGB == nullptr) {
        text[0] = 0;
        return;
    }
    const short mode = colors.report_rgb;
    // Channels 0, 1 and 2 give shifts 16, 8 and 0, the byte positions in an RGB word. The HSV word
    // keeps its channels one byte higher, hence the extra 8 below.
    const int shift = 16 - 8 * channel;
    char buffer[16] = {};
    if (mode == 0) {
        // Scales 0..255 to a percentage, rounding down: 128 gives 12800 / 255 = 50, shown as "50%
        // ". Padding to four characters gives short values the same length as "100%".
        const int c = int(*colors.activeHSV >> (shift + 8) & 0xFF) * 100 / 255;
        std::snprintf(buffer, sizeof buffer, "%-4s", (std::to_string(c) + "%").c_str());
    } else if (mode == 1) {
        std::snprintf(buffer, sizeof buffer, "%-3d", int(*colors.activeRGB >> shift & 0xFF));
    } else {
        std::snprintf(buffer, sizeof buffer, " %02X", unsigned(*colors.activeRGB >> shift & 0xFF));
    }
    const std::size_t length = std::strlen(buffer);
    // The length goes in front and no terminating zero is copied, so the caller needs room for
    // five bytes: the length and up to four characters.
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, buffer, length);
}

} // namespace

bool is_grayscale_color_mode() { return ColorNeighbours::get().grayscaleColorMode(); }

// The multiplication copies the byte into three places: 0x123456 keeps 0x56 and becomes 0x565656.
// Red and green have no influence.
uint32_t compute_gray_color(uint32_t rgb) { return (rgb & 0xFFu) * 0x010101u; }

uint32_t compute_variable_pixel() {
    uint32_t c = CurrentColor::instance().foreRGB;
    // The foreground colour as the owner's current brush varies it.
    OwnersVariability v = owners_variability();
    if (v.active()) {
        // The variability procedure says which colour space it works in, and the word is converted
        // to match. A result is taken only when the modify call returns true; otherwise c stays as
        // it was, without a round trip through HSV.
        if (v.proc(Brush::kCMPWorksInHSV, &v.asked, nullptr)) {
            uint32_t hsv = Utility::rgb2hsv(c);
            if (v.proc(Brush::kCMPModify, &v.asked, &hsv)) c = Utility::hsv2rgb(hsv);
        } else {
            uint32_t varied = c;
            if (v.proc(Brush::kCMPModify, &v.asked, &varied)) c = varied;
        }
    }
    // These conversions come after the variation, so a varied colour is still shown as grey when
    // either rule applies.
    if (v.asked.brush->bdef.clone_sample) c = Utility::rgb2gray(c);
    if (is_grayscale_color_mode()) c = compute_gray_color(c);
    return c;
}

void compute_color_square(bool main, uint32_t* pixels, int columns, int rows) {
    if (pixels == nullptr || columns <= 0 || rows <= 0) return;
    CurrentColor& colors = CurrentColor::instance();
    // The background square counts as active whenever activeHSV does not point at the foreground,
    // which includes a null pointer.
    const bool active = main ? colors.activeHSV == &colors.foreHSV : colors.activeHSV != &colors.foreHSV;
    const uint32_t colour = squareColor(main);
    for (int y = 0; y < rows; ++y) {
        uint32_t* row = pixels + std::size_t(y) * std::size_t(columns);
        // The active square's second ring is also black, so an active square of 4 by 4 has no
        // colour left and one of 5 by 5 shows a single pixel.
        const bool edge = y == 0 || y == rows - 1 || (active && (y == 1 || y == rows - 2));
        for (int x = 0; x < columns; ++x) {
            const bool frame = edge || x == 0 || x == columns - 1 || (active && (x == 1 || x == columns - 2));
            row[x] = frame ? 0u : colour;
        }
    }
}

void color_squares_update(bool main, bool immediate) {
    if (strokePreviewDrawn()) return;
    if (!main) {
        update_void_dispatcher(137, immediate);
        update_void_dispatcher(4, immediate);
        return;
    }
    update_void_dispatcher(137, immediate);
    update_void_dispatcher(213, immediate);
    update_void_dispatcher(139, immediate);
    CurrentColor& colors = CurrentColor::instance();
    // The plain notifications above go out even with no active colour; only the one carrying a
    // pixel value needs it.
    if (colors.activeRGB == nullptr) return;
    update_pixel_dispatcher(137, *colors.activeRGB, immediate);
    if (Zantiq::Orvella::Selection::get_fill_with_value() == Zantiq::Orvella::Selection::kFillWithColour) update_void_dispatcher(370, false);
}

void color_text_update(bool immediate) {
    CurrentColor& colors = CurrentColor::instance();
    if (colors.activeRGB == nullptr) return;
    const uint32_t rgb = *colors.activeRGB, hsv = *colors.activeHSV;
    update_short_dispatcher(107, short(rgb >> 16 & 0xFF), immediate);
    update_short_dispatcher(104, short(rgb >> 8 & 0xFF), immediate);
    update_short_dispatcher(103, short(rgb & 0xFF), immediate);
    // Hue is divided by 256, so 255 gives 99 and 100 never appears; on a circular scale that would
    // be the same as 0. Saturation and value divide by 255 and do reach 100.
    update_short_dispatcher(105, short((hsv >> 24) * 100 >> 8), immediate);
    update_short_dispatcher(108, short((hsv >> 16 & 0xFF) * 100 / 255), immediate);
    update_short_dispatcher(110, short((hsv >> 8 & 0xFF) * 100 / 255), immediate);
    update_void_dispatcher(364, immediate);
    update_void_dispatcher(365, immediate);
    // The text bar shows the current colour while no text layer is active.
    Zantiq::Orvella::Palettes::TextBar::Instance()->Update();
}

// Stores and announces the slider value without changing the colour. In HSV mode this first slider
// carries hue, and the next two carry saturation and value.
void set_red_fixed(int value) {
    CurrentColor::instance()._red_fixed = value;
    update_fixed_dispatcher(107, value, false);
}
void set_green_fixed(int value) {
    CurrentColor::instance()._green_fixed = value;
    update_fixed_dispatcher(104, value, false);
}
void set_blue_fixed(int value) {
    CurrentColor::instance()._blue_fixed = value;
    update_fixed_dispatcher(103, value, false);
}

void rgb_respond() {
    CurrentColor& colors = CurrentColor::instance();
    // The sliders hold the range 0..255 in 16.16; a value pushed from
    // outside that range is clamped rather than spilling into the next
    // channel's bits.
    auto byteOf = [](int fixed) { return uint32_t(std::clamp(roundedByte(fixed), 0, 255)); };
    const uint32_t first = byteOf(colors._red_fixed), second = byteOf(colors._green_fixed),
                   third = byteOf(colors._blue_fixed);
    // The same three bytes are packed for the current mode. A first slider at 128.0 becomes
    // 0x80000000 as hue, or 0x800000 as red.
    if (colors.isHSVMode())
        colors.set_color_hsv(first << 24 | second << 16 | third << 8, true);
    else
        colors.set_color_rgb(first << 16 | second << 8 | third, true);
    ColorNeighbours::get().colorSelectChanged();
}
void red_changeproc() { rgb_respond(); }
void green_changeproc() { rgb_respond(); }
void blue_changeproc() { rgb_respond(); }

void toggle_color_info_hsv(bool hsv) {
    CurrentColor& colors = CurrentColor::instance();
    // The mode is switched before unpacking, so the slider values are unpacked under the new mode.
    colors._setHSVMode(hsv);
    colors.unpack_rgb_fixed(true);
}

short get_report_rgb() { return CurrentColor::instance().report_rgb; }

bool hsv_square_hit(uint32_t modifiers) {
    short& mode = CurrentColor::instance().report_rgb;
    // A shift-click shows hexadecimal RGB, and keeps it on a second one.
    if (modifiers & 0x0200u)
        mode = 2;
    else
        mode = mode + 1 >= 2 ? 0 : short(mode + 1);
    update_void_dispatcher(137, false);
    update_void_dispatcher(213, false);
    return true;
}

void color_H_text_proc(unsigned char* text) { channelText(0, text); }
void color_S_text_proc(unsigned char* text) { channelText(1, text); }
void color_V_text_proc(unsigned char* text) { channelText(2, text); }

bool choose_local_color(uint32_t initial, uint32_t& result, const std::string& prompt) {
    uint32_t chosen = 0;
    // On a refusal result is left untouched, so callers can preload it. The masks keep the top
    // byte out of both the colour offered and the colour returned.
    if (!ColorNeighbours::get().chooseColor(initial & 0xFFFFFFu, chosen, prompt)) return false;
    result = chosen & 0xFFFFFFu;
    return true;
}

bool cur_color_dblclick() {
    CurrentColor& colors = CurrentColor::instance();
    uint32_t chosen = colors.foreRGB;
    if (!choose_local_color(colors.foreRGB, chosen, std::string())) return false;
    // Accepting the same colour still returns true, but neither sets the colour nor activates it.
    if (chosen != colors.foreRGB) {
        colors.setForeRGB(chosen);
        colors.activateForeColor(true);
    }
    return true;
}

bool bkg_color_dblclick() {
    CurrentColor& colors = CurrentColor::instance();
    uint32_t chosen = colors.backRGB;
    if (!choose_local_color(colors.backRGB, chosen, std::string())) return false;
    if (chosen != colors.backRGB) {
        colors.setBackRGB(chosen);
        colors.activateBackColor(true);
    }
    return true;
}

void preinit_color_picker() {
    CurrentColor& colors = CurrentColor::instance();
    // An active colour that already exists is kept as the active one; the foreground is chosen
    // only when there is none.
    if (colors.activeRGB == nullptr) colors.activateForeColor(false);
    colors.setRGB(0, Zantiq::Orvella::Color::kNoColor);
    colors.setHSV(0);
    Brush::ChosenBrush::get().change(
        [](Brush::ActiveBrush& brush) {
            // The brush state starts with black as the main colour and white as the background.
            brush.BSR.cur_color = 0;
            brush.BSR.bkg_color = 0xFFFFFF;
        },
        false);
}

void init_color_picker() {
    // The reset must come first, so that the change announced next concerns the starting colours
    // and an active colour has been chosen.
    preinit_color_picker();
    CurrentColor::instance().total_rgb_change(Zantiq::Orvella::Color::kActiveColor);
}
