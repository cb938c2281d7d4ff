// The classic colour palette's swatch fill procedures and the placement of
// its indicators: the flat and variable main-colour swatches, the main and
// background squares drawn into a pixel block, the hue ring, the hue strip
// and the saturation-value triangle with the picture it shows for a hue.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>

// ---- fill procedures ----
// A pixel block is a handle to four 16-bit numbers (top, left, bottom,
// right) followed by the block's rows of 32-bit pixels. Each procedure acts
// only for status 2 and answers the status; a block whose rows would not fit
// in its handle is left untouched.
constexpr int16_t kFillCompute = 2;
int16_t compute_flat_color(Handle block, const Rect* area, int16_t status, bool* redraw);
int16_t compute_variable_color(Handle block, const Rect* area, int16_t status, bool* redraw);
int16_t compute_cur_color(Handle block, const Rect* area, int16_t status, bool* redraw);
int16_t compute_bkg_color(Handle block, const Rect* area, int16_t status, bool* redraw);

namespace Zantiq::Orvella::Color {

// An indicator over a picture object: the object's bounds and the mark's
// rectangle, whose width and height a placement keeps.
struct ColorIndicator {
    Rect bounds{};
    uint16_t top = 0, left = 0, bottom = 0, right = 0;
    void moveTo(int newLeft, int newTop);
};

// The pixels of the triangle picture, row after row.
struct TrianglePicture {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// Hue (0-255) on the ring that runs 9 pixels inside the bounds; hue 0 lies
// straight below the centre.
void place_ring_indicator(ColorIndicator& indicator, uint32_t hue);
// Hue along the strip (horizontal when wider than high).
void place_hue_picker_indicator(ColorIndicator& indicator, uint32_t hue);
// Saturation and value (0-255) in the triangle picture; left where it is
// without a picture.
void place_triangle_indicator(ColorIndicator& indicator, const TrianglePicture& picture,
                              uint32_t saturation, uint32_t value);
// The procedures as the palette calls them, from the active colour.
void color_ring_ind_proc(ColorIndicator& indicator);
void hue_picker_ind_proc(ColorIndicator& indicator);
void triangle_ind_proc(ColorIndicator& indicator, const TrianglePicture& picture);
// Fills the triangle with the colours of the active hue; false without a
// picture.
bool triangle_calc(const TrianglePicture& picture);

} // namespace Zantiq::Orvella::Color
