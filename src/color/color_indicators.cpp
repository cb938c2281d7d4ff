/*
 * Paints colour swatches into pixel blocks held in handles, and positions the markers on the hue
 * ring, hue strip and saturation-value triangle. The fill procedures act only on kFillCompute,
 * check the block through blockOf and hand back the status they were given. The marker procedures
 * take the active HSV word, split off the channels they need and move the indicator within its
 * bounds. The triangle's drawing and its marker both use triangleRowWidth, so a change to the
 * shape must stay in that one function to keep the marker over the matching colour.
 */
#include "color/color_indicators.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "color/color_controls.h"
#include "color/current_color.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/memory.h"
#include "utility/pixel.h"
#include "utility/random.h"

#include <algorithm>
#include <cstring>

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

using Zantiq::Orvella::Color::CurrentColor;
using Zantiq::Orvella::Color::standard_variability;

namespace {

// The rows of a pixel block; false for an empty block or one whose rows do
// not fit in its handle (a header that is not to be trusted).
struct PixelBlock {
    // Points into the handle's own memory and owns nothing, so it must not be used after the
    // handle is resized or disposed of. Rows follow one another without padding.
    uint32_t* pixels = nullptr;
    int rows = 0, columns = 0;
    uint32_t* row(int y) const { return pixels + std::size_t(y) * std::size_t(columns); }
};

bool blockOf(Handle handle, PixelBlock& block) {
    if (handle == nullptr || *handle == nullptr) return false;
    const Size size = GetHandleSize(handle);
    if (size < Size(4 * sizeof(int16_t))) return false;
    // The block starts with four 16-bit numbers, top, left, bottom and right, and the pixels
    // follow directly. A header of 0, 0, 16, 24 means 16 rows of 24 pixels and needs 8 + 16 * 24 *
    // 4 = 1544 bytes.
    int16_t header[4];
    std::memcpy(header, *handle, sizeof header);
    const long rows = long(header[2]) - header[0], columns = long(header[3]) - header[1];
    if (rows <= 0 || columns <= 0) return false;
    if (Size(sizeof header) + Size(rows) * Size(columns) * Size(sizeof(uint32_t)) > size)
        return false;
    block.pixels = reinterpret_cast<uint32_t*>(*handle + sizeof header);
    block.rows = int(rows), block.columns = int(columns);
    return true;
}

bool variabilityOn() {
    const Brush::color_modify_proc proc =
        Brush::ChosenBrush::get().color_variability();
    // A brush without a variability procedure counts as having variability off.
    return proc && proc(Brush::kCMPIsActive, nullptr, nullptr);
}

// Drawing a swatch leaves painting's random sequence where it was.
class KeptRandomSequence {
public:
    KeptRandomSequence() : mSeed(Utility::seed), mGoing(Utility::random_going) {}
    // Restoring in the destructor covers every way out of the scope that draws the swatch.
    ~KeptRandomSequence() { Utility::seed = mSeed, Utility::random_going = mGoing; }
    KeptRandomSequence(const KeptRandomSequence&) = delete;
    KeptRandomSequence& operator=(const KeptRandomSequence&) = delete;

private:
    int mSeed;
    bool mGoing;
};

uint32_t flatColour() {
    const uint32_t c = Brush::ChosenBrush::get().brush().BSR.cur_color;
    return is_grayscale_color_mode() ? compute_gray_color(c) : c;
}

int16_t drawSquare(bool main, Handle handle, int16_t status, bool* redraw) {
    if (status != kFillCompute) return status;
    PixelBlock block;
    if (blockOf(handle, block)) {
        CurrentColor& colors = CurrentColor::instance();
        const bool active =
            main ? colors.activeHSV == &colors.foreHSV : colors.activeHSV != &colors.foreHSV;
        const Brush::ActiveBrush& brush = Brush::ChosenBrush::get().brush();
        uint32_t colour = main ? brush.BSR.cur_color : brush.BSR.bkg_color;
        if (is_grayscale_color_mode()) colour = compute_gray_color(colour);
        if (brush.bdef.clone_sample) colour = Utility::rgb2gray(colour);
        // Only the main square shows variability; the background square is always one flat colour.
        const bool varied = main && variabilityOn();
        KeptRandomSequence kept;
        const int last = block.columns - 1;
        for (int y = 0; y < block.rows; ++y) {
            uint32_t* row = block.row(y);
            // Full frame rows are filled in one go, so no varied colour is computed for them.
            if (y == 0 || y == block.rows - 1 || (active && (y == 1 || y == block.rows - 2))) {
                std::fill(row, row + block.columns, 0u);
                continue;
            }
            for (int x = 0; x <= last; ++x) {
                const bool frame = x == 0 || x == last || (active && (x == 1 || x == last - 1));
                // The variation is computed afresh for each inner pixel, so the square shows a
                // spread of possible colours. compute_variable_pixel starts from the foreground of
                // CurrentColor and applies the grey rules itself, so colour is not used in that
                // case.
                row[x] = frame ? 0u : varied ? compute_variable_pixel() : colour;
            }
        }
    }
    // The flag is cleared even when the block was rejected and nothing was drawn, but not when the
    // status was something other than kFillCompute.
    if (redraw) *redraw = false;
    return status;
}

// The active colour's HSV word.
uint32_t activeHsv() {
    const CurrentColor& colors = CurrentColor::instance();
    // Before any colour has been activated, the foreground stands in, so the markers and the
    // triangle still have a hue to use.
    return colors.activeHSV ? *colors.activeHSV : colors.foreHSV;
}

} // namespace

int16_t compute_flat_color(Handle handle, const Rect*, int16_t status, bool*) {
    if (status != kFillCompute) return status;
    PixelBlock block;
    if (!blockOf(handle, block)) return status;
    std::fill(block.pixels, block.pixels + std::size_t(block.rows) * std::size_t(block.columns),
              flatColour());
    return status;
}

int16_t compute_variable_color(Handle handle, const Rect*, int16_t status, bool*) {
    if (status != kFillCompute) return status;
    PixelBlock block;
    if (!blockOf(handle, block)) return status;
    uint32_t* end = block.pixels + std::size_t(block.rows) * std::size_t(block.columns);
    // Without variability one colour serves the whole block, and the random sequence need not be
    // kept.
    if (!variabilityOn()) {
        std::fill(block.pixels, end, flatColour());
        return status;
    }
    KeptRandomSequence kept;
    for (uint32_t* p = block.pixels; p != end; ++p)
        *p = compute_variable_pixel();
    return status;
}

int16_t compute_cur_color(Handle handle, const Rect*, int16_t status, bool* redraw) {
    return drawSquare(true, handle, status, redraw);
}

int16_t compute_bkg_color(Handle handle, const Rect*, int16_t status, bool* redraw) {
    return drawSquare(false, handle, status, redraw);
}

namespace Zantiq::Orvella::Color {

namespace {

// The triangle's width at a row: nothing at the top and bottom rows, the
// picture's width in the middle row.
int triangleRowWidth(int row, int width, int height) {
    // The width grows linearly to the middle row and shrinks again. With width 101 and height 9,
    // half is 4: row 2 gives 100 * 2 / 4 = 50, row 4 gives 100, row 6 gives 50 and row 8 gives 0.
    // Heights of 1 and 2 make half zero, and returning early avoids dividing by it.
    const int half = (height - 1) / 2;
    if (half <= 0) return 0;
    return row <= half ? (width - 1) * row / half : (width - 1) * (height - row - 1) / half;
}

int roundFixed(int64_t value) {
    // Takes 64 bits because the callers pass products of a 16.16 factor; halves round upwards, so
    // -1.5 becomes -1.
    return int((value + 0x8000) >> 16);
}

} // namespace

void ColorIndicator::moveTo(int newLeft, int newTop) {
    // The size must be read before left and top change, since right and bottom are rebuilt from
    // it.
    const uint16_t width = uint16_t(right - left), height = uint16_t(bottom - top);
    left = uint16_t(newLeft), top = uint16_t(newTop);
    right = uint16_t(left + width), bottom = uint16_t(top + height);
}

void place_ring_indicator(ColorIndicator& indicator, uint32_t hue) {
    const Rect& b = indicator.bounds;
    // Turns the hue into an angle that runs against it, shifted by a quarter turn. Hue 0 gives
    // 192, three quarters of a turn, which is the bottom of the ring; 64 is at the left, 128 at
    // the top and 192 at the right.
    const int64_t turn = int64_t(uint32_t(-int32_t(hue & 0xFF) - 64) & 0xFF);
    // Scales 256 steps to about two pi radians in 16.16, the unit FracCos and FracSin take. Their
    // 2.30 results are shifted down by 14 to become 16.16 as well.
    const Fixed angle = Fixed(turn * 256 * 411776 / 65536);
    const int64_t cosine = FracCos(angle) >> 14, sine = FracSin(angle) >> 14;
    // The marker's path lies nine pixels inside the bounds on each axis. The 64-bit types matter,
    // as the product of two 16.16 numbers below does not fit in 32 bits.
    const int64_t rx = int64_t((b.right - b.left) / 2) * 65536 - 9 * 65536;
    const int64_t ry = int64_t((b.bottom - b.top) / 2) * 65536 - 9 * 65536;
    const int dx = roundFixed(cosine * rx / 65536), dy = roundFixed(sine * ry / 65536);
    const int width = indicator.right - indicator.left, height = indicator.bottom - indicator.top;
    // dy is subtracted because screen rows count downwards while the sine grows upwards.
    indicator.moveTo((b.left + b.right) / 2 + dx - 1 - width / 2,
                     (b.top + b.bottom) / 2 - dy - height / 2);
}

void place_hue_picker_indicator(ColorIndicator& indicator, uint32_t hue) {
    const Rect& b = indicator.bounds;
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    const int width = indicator.right - indicator.left, height = indicator.bottom - indicator.top;
    hue &= 0xFF;
    // A strip wider than it is tall runs left to right; otherwise, square included, it runs top to
    // bottom. Dividing by 256 keeps the centre short of the far end: with a width of 200, hue 128
    // lands at 100 and 255 at 199.
    if (bw > bh)
        indicator.moveTo(b.left + (bw * int(hue) >> 8) - width / 2, b.bottom - 4);
    else
        indicator.moveTo(b.left + bw / 2 - width / 2 - 1,
                         b.top + (bh * int(hue) >> 8) - height / 2);
}

void place_triangle_indicator(ColorIndicator& indicator, const TrianglePicture& picture,
                              uint32_t saturation, uint32_t value) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return;
    const int g = picture.height;
    // Value runs from full at the top row to zero at the bottom. With height 101 and value 51,
    // below is 0.8 and the row is 80. With width 201 that row is 200 * 20 / 50 = 80 wide, so full
    // saturation puts x at 80.
    const int64_t below = 65536 - FixRatio(int16_t(value & 0xFF), 255);
    const int row = roundFixed(int64_t(g - 1) * below);
    const int x = roundFixed(int64_t(triangleRowWidth(row, picture.width, g)) *
                             FixRatio(int16_t(saturation & 0xFF), 255));
    const int width = indicator.right - indicator.left, height = indicator.bottom - indicator.top;
    indicator.moveTo(indicator.bounds.left + x - width / 2,
                     indicator.bounds.top + row - height / 2);
}

void color_ring_ind_proc(ColorIndicator& indicator) {
    place_ring_indicator(indicator, activeHsv() >> 24);
}

void hue_picker_ind_proc(ColorIndicator& indicator) {
    place_hue_picker_indicator(indicator, activeHsv() >> 24);
}

void triangle_ind_proc(ColorIndicator& indicator, const TrianglePicture& picture) {
    const uint32_t hsv = activeHsv();
    place_triangle_indicator(indicator, picture, hsv >> 16 & 0xFF, hsv >> 8 & 0xFF);
}

bool triangle_calc(const TrianglePicture& picture) {
    // False means there was no picture to draw into and no pixel was changed.
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return false;
    const uint32_t hue = activeHsv() >> 24;
    const int g = picture.height;
    for (int i = 0; i < g; ++i) {
        // n is the last column drawn, not a count: the loop below includes it, so the tip rows
        // still get one pixel. Pixels to the right of it keep what they held.
        const int n = std::min(triangleRowWidth(i, picture.width, g), picture.width - 1);
        // A one-row picture is all top row: full value.
        const uint32_t value = g > 1 ? uint32_t(((g - i) * 255 - 255) / (g - 1)) : 255u;
        uint32_t* row = picture.pixels + std::size_t(i) * std::size_t(picture.width);
        for (int j = 0; j <= n; ++j) {
            // Saturation spans 0 to 255 across every row longer than one pixel, whatever its
            // length: with n = 4, column 1 gets 63 and column 4 gets 255. A single-pixel row gets
            // 0, which also avoids dividing by zero.
            const uint32_t saturation = n > 0 ? uint32_t(j * 255 / n) : 0u;
            row[j] = Utility::hsv2rgb(hue << 24 | saturation << 16 | value << 8) & 0xFFFFFFu;
        }
    }
    return true;
}

} // namespace Zantiq::Orvella::Color
