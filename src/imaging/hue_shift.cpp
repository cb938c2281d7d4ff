// The hue shift and the selected-colour adjustment: their tables, their
// per-pixel rules and the row-by-row run over a rectangle of the target.
#include "imaging/hue_shift.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "picture/document_windows_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/fix_math.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "utility/color_mix.h"
#include "utility/fixed.h"
#include "utility/pixel.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr short kHueNoMemoryAlert = 11;
constexpr short kHueProgressList = 1, kHueProgressTitle = 252;
constexpr int kHueWaitCursor = 4, kHueArrowCursor = -1;
// The largest table index and entry, 4095. With kHueSteps a power of two it is also all ones in
// binary, so the pixel rules use it as the mask that wraps a hue.
constexpr int kHueTopEntry = kHueSteps - 1;
constexpr int64_t kHueOne = 65536;

// i / 4095 in 16.16.
int64_t HueTableBase(int i) {
    // The result runs slightly low: 4095 gives 65534, not 65536. The table builders therefore set
    // their top entry apart from their loops.
    return (int64_t(i) * 262204) >> 14;
}

int16_t HueHeldEntry(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, 0, kHueTopEntry));
}

// A power curve with exponent `power` (16.16): 0 and 4095 stay, the rest go
// through FixedPower, which gives 0 for bases at its floor.
void HuePowerTable(int32_t power, ColourTable& out) {
    out[0] = 0;
    for (int i = 1; i < kHueTopEntry; ++i) {
        const int64_t p = Utility::FixedPower(int(HueTableBase(i)), power);
        // Adding 32768 before the shift rounds the 16.16 product to the nearest entry.
        out[size_t(i)] = HueHeldEntry((p * kHueTopEntry + 32768) >> 16);
    }
    out[kHueTopEntry] = kHueTopEntry;
}

void HueIdentityTable(ColourTable& out) {
    for (int i = 0; i < kHueSteps; ++i)
        out[size_t(i)] = int16_t(i);
}

// floor(w / 16) modulo 4096.
int HueStepsOf(int64_t w) {
    // Division truncates toward zero, so negatives are biased by 15 to get the floor: -1 and -16
    // both give -1, and -17 gives -2.
    const int64_t steps = w >= 0 ? w / 16 : -((-w + 15) / 16);
    // The remainder keeps the sign of its operand, so a second wrap brings it into 0 to 4095: -1
    // becomes 4095, and a full turn of 65536 becomes 0.
    return int(((steps % kHueSteps) + kHueSteps) % kHueSteps);
}

// Shows the busy cursor and the progress display for the length of a run.
class HueShiftProgress {
public:
    explicit HueShiftProgress(bool shown) : mShown(shown) {
        if (!mShown) return;
        Registered<Picture::IDocumentWindows>::get().set_cursor(kHueWaitCursor);
        std::wstring title;
        (void)GetIndexString(title, kHueProgressList, kHueProgressTitle);
        wk_start(title);
    }
    // Runs on each way out of the row loop, so a cancelled or failed run also closes the display
    // and restores the cursor.
    ~HueShiftProgress() {
        if (!mShown) return;
        wk_done();
        Registered<Picture::IDocumentWindows>::get().set_cursor(kHueArrowCursor);
    }
    HueShiftProgress(const HueShiftProgress&) = delete;
    HueShiftProgress& operator=(const HueShiftProgress&) = delete;

    // Reports the fraction; true when the user asked to stop.
    bool report(float fraction) const { return mShown && wk_fraction(fraction, true); }

private:
    bool mShown;
};

// The row loop both effects share; `change(pixel, weight or null)` is the
// per-pixel rule.
template <class Change>
HueShiftResult RunHueRows(const HueShiftRun& run, const Rect& rect, const Change& change) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A missing database or an empty rectangle counts as success, with no alert or progress
    // display.
    if (run.target.database == nullptr || width <= 0 || height <= 0) return HueShiftResult::done;
    std::vector<uint32_t> row, prior;
    std::vector<uint8_t> weights;
    try {
        row.resize(size_t(width));
        prior.resize(size_t(width));
        weights.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        stop_alert(kHueNoMemoryAlert);
        return HueShiftResult::no_memory;
    }
    // Made only once the buffers exist, so the memory alert comes up without the busy cursor or an
    // open progress display.
    const HueShiftProgress shown(run.progress);
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!tile_store::get_row(run.target.database, y, rect.left, width, row.data()))
            return HueShiftResult::store_failed;
        const uint8_t* m = nullptr;
        if (run.weights != nullptr) {
            // A source that cannot give its first row stops before anything changed.
            if (!run.weights->fill(short(y), rect.left, short(width), row.data(), weights.data()))
                return y == rect.top ? HueShiftResult::stopped : HueShiftResult::store_failed;
            m = weights.data();
        }
        // The copy must be taken before the change below overwrites the row, because the restore
        // blends against the old pixels.
        if (run.restore) prior = row;
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = change(row[size_t(x)], m != nullptr ? m + x : nullptr);
        if (run.restore)
            restore_frisket_mask(&run.target, short(y), rect.left, short(width), row.data(),
                                 prior.data(), Picture::kFrisketColourBlend);
        if (!tile_store::put_row(run.target.database, y, rect.left, width, row.data()))
            return HueShiftResult::store_failed;
        // The row is already written here, so a stop keeps it. With four rows the fractions run
        // 0.25, 0.5, 0.75, 1.0.
        const bool stop = shown.report(float(y + 1 - rect.top) / float(height));
        // The run's own callback is not asked once the progress display has requested the stop. A
        // stop after the last row still reports cancelled.
        if (stop || (run.cancelled && run.cancelled())) return HueShiftResult::cancelled;
    }
    return HueShiftResult::done;
}

} // namespace

int32_t colour_fixed(double x) {
    const double v = std::round(x * 65536.0);
    // Written as a negated comparison so that a NaN also lands here and gives the minimum, before
    // the integer conversion, which is undefined for it.
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

void build_saturation_table(int32_t change, ColourTable& out) {
    if (change == 0) return HueIdentityTable(out);
    if (change > 0) return HuePowerTable(Utility::FixExp(-change), out);
    // Less saturation: a linear factor from 1.0 at 0 down to 0 (grey) at the
    // grey change; changes past it stay grey.
    const int32_t held = std::max(change, kGreySaturationChange);
    // Half the grey change, -45416, gives f = 32768; entry 2048 then becomes 1024 and the top
    // entry 2048.
    const int64_t f = int64_t(std::trunc(double(held - kGreySaturationChange) /
                                         double(-kGreySaturationChange) * 65536.0));
    out[0] = 0;
    for (int i = 1; i < kHueTopEntry; ++i) {
        const int64_t t = HueTableBase(i) * kHueTopEntry;
        out[size_t(i)] = HueHeldEntry(((t * f) / kHueOne + 32768) >> 16);
    }
    // Uses 4095 times f directly, since the table base for 4095 falls short of 1.0.
    out[kHueTopEntry] = HueHeldEntry((kHueTopEntry * f + 32768) >> 16);
}

// Whatever the change, entry 0 stays 0 and entry 4095 stays 4095, so only the values between them
// move.
void build_value_table(int32_t change, ColourTable& out) {
    if (change == 0) return HueIdentityTable(out);
    HuePowerTable(Utility::FixExp(-change), out);
}

int32_t closeness_ratio(int32_t a, int32_t b) {
    if (a <= 0) return b == 0 ? int32_t(kHueOne) : 0;
    // Settles these cases before the division, so FixRatio only sees 0 < a < b.
    if (b <= 0 || a >= b) return int32_t(kHueOne);
    return std::min<int32_t>(FixRatio(int16_t(std::min(a, 32767)), int16_t(std::min(b, 32767))),
                             int32_t(kHueOne));
}

void build_closeness_table(int centre, int32_t feather, int32_t edge, bool circular,
                           WeightTable& out) {
    const int64_t f = feather, rim = (f * edge) / kHueOne;
    // Example: feather 6554 and edge 32768 give full 409, soft 204, inner 205, outer 613 and
    // divisor 408. Distances below 205 weigh 1.0, those beyond 613 weigh 0, and 409 lies halfway
    // down the rim.
    const int64_t full = (f * kHueTopEntry) >> 16;
    const int64_t soft = (rim * kHueTopEntry) >> 16;
    const int64_t inner = full - soft, outer = full + soft;
    // Clearing the low bit makes this exactly twice soft, which is outer - inner, so the ratio
    // reaches 1.0 just at the outer limit.
    const int64_t divisor = ((rim * kHueTopEntry) >> 15) & ~int64_t(1);
    for (int i = 0; i < kHueSteps; ++i) {
        int d = i - centre;
        if (circular) {
            // Takes the shorter way round the circle: centre 10 and index 4090 differ by 4080,
            // which becomes -16.
            d = ((d % kHueSteps) + kHueSteps) % kHueSteps;
            if (d > kHueSteps / 2) d -= kHueSteps;
        }
        const int64_t a = d < 0 ? -int64_t(d) : int64_t(d);
        if (a > outer) {
            out[size_t(i)] = 0;
        } else if (-inner < d && d < inner) {
            out[size_t(i)] = int32_t(kHueOne);
        } else {
            const int64_t r =
                closeness_ratio(int32_t(a - inner), int32_t(std::min<int64_t>(divisor, 32767)));
            const int64_t q = (r * r) / kHueOne;
            const int64_t c = (q * r) / kHueOne;
            // The smooth fall 1 - 3r² + 2r³, flat at both ends of the rim. A ratio of 32768 gives
            // q = 16384 and c = 8192, hence a weight of 32768.
            out[size_t(i)] = int32_t(kHueOne - 3 * q + 2 * c);
        }
    }
}

void HueShiftRule::set(double hueTurns, double saturationChange, double valueChange) {
    // A whole turn is held one unit below 65536, so it shifts by 4095 steps instead of wrapping to
    // none. A quarter turn is 16384, or 1024 steps.
    hue = std::min(colour_fixed(hueTurns), int32_t(65535));
    build_saturation_table(colour_fixed(saturationChange), saturation);
    build_value_table(colour_fixed(valueChange), value);
}

int hue_steps(int32_t hue) {
    return HueStepsOf(hue);
}

int hue_steps(int32_t hue, uint8_t m) {
    // The 127 rounds a non-negative product to the nearest: hue 16384 with m = 128 gives 8224, or
    // 514 steps. A weight of 0 gives no shift.
    return HueStepsOf((int64_t(m) * hue + 127) / 255);
}

uint32_t hue_shift_pixel(const HueShiftRule& rule, uint32_t pixel) {
    short hsv[3];
    Utility::rgb2hsv2(pixel, hsv);
    // The mask wraps the sum round the circle: 4000 + 200 becomes 104.
    hsv[0] = short((hsv[0] + hue_steps(rule.hue)) & kHueTopEntry);
    hsv[1] = rule.saturation[size_t(hsv[1])];
    hsv[2] = rule.value[size_t(hsv[2])];
    return (Utility::hsv2rgb2(hsv) & 0x00FFFFFFu) | (pixel & 0xFF000000u);
}

uint32_t hue_shift_pixel(const HueShiftRule& rule, uint32_t pixel, uint8_t m) {
    short hsv[3];
    Utility::rgb2hsv2(pixel, hsv);
    // Spreads the byte to 0 to 65535, so a full weight is just under 1.0. With the flooring shift
    // below, m = 255 turns a rise of 100 into 99 but keeps a fall of 100 whole; this overload is
    // thus not identical to the unweighted one.
    const int r = m * 257;
    const int s = hsv[1], v = hsv[2];
    hsv[0] = short((hsv[0] + hue_steps(rule.hue, m)) & kHueTopEntry);
    hsv[1] = short(s + (((rule.saturation[size_t(s)] - s) * r) >> 16));
    hsv[2] = short(v + (((rule.value[size_t(v)] - v) * r) >> 16));
    return (Utility::hsv2rgb2(hsv) & 0x00FFFFFFu) | (pixel & 0xFF000000u);
}

void SelectedColourRule::setCloseness(uint32_t colour, const int32_t feather[3],
                                      const int32_t edge[3]) {
    short c[3];
    Utility::rgb2hsv2(colour & 0x00FFFFFFu, c);
    // Only hue is circular; saturation and value have real ends, so distances there must not wrap.
    build_closeness_table(c[0], feather[0], edge[0], true, hue);
    build_closeness_table(c[1], feather[1], edge[1], false, saturation);
    build_closeness_table(c[2], feather[2], edge[2], false, value);
}

int32_t SelectedColourRule::weight(uint32_t pixel) const {
    short c[3];
    Utility::rgb2hsv2(pixel, c);
    const int64_t hs = (int64_t(saturation[size_t(c[1])]) * hue[size_t(c[0])]) / kHueOne;
    // The three closenesses multiply, so a zero in one of them rules the pixel out, and two halves
    // make a quarter. The cap matters because selected_colour_pixel narrows the result to 16 bits,
    // where 65536 would turn into 0.
    return int32_t(std::min<int64_t>((int64_t(value[size_t(c[2])]) * hs) / kHueOne, 65535));
}

uint32_t selected_colour_pixel(const SelectedColourRule& rule, uint32_t pixel, const uint8_t* m) {
    const int32_t k = rule.weight(pixel);
    // Returns the pixel untouched, which spares it the rounding of a trip through hue, saturation
    // and value.
    if (k == 0) return pixel;
    // The weight byte scales the change itself, while the closeness k then sets how far the pixel
    // is mixed toward that result.
    const uint32_t changed = m != nullptr ? hue_shift_pixel(rule.change, pixel, *m)
                                          : hue_shift_pixel(rule.change, pixel);
    return Utility::mix_colors(pixel, changed, static_cast<unsigned short>(k)) |
           (pixel & 0xFF000000u);
}

bool ImageLuminanceRow::fill(short, short, short width, const uint32_t* pixels, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        // The factors add up to 100, so white gives exactly 255 and the sum always fits a byte;
        // pure red gives 76.
        out[x] =
            uint8_t((30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF)) / 100);
    }
    return true;
}

bool MaskByteRow::fill(short, short, short width, const uint32_t* pixels, uint8_t* out) {
    for (int x = 0; x < width; ++x)
        out[x] = uint8_t(pixels[x] >> 24);
    return true;
}

HueShiftResult run_hue_shift(const HueShiftRun& run, const Rect& rect, const HueShiftRule& rule) {
    return RunHueRows(run, rect, [&rule](uint32_t p, const uint8_t* m) {
        // A null weight must take the unweighted overload, as a weight of 255 would not give quite
        // the same pixel.
        return m != nullptr ? hue_shift_pixel(rule, p, *m) : hue_shift_pixel(rule, p);
    });
}

HueShiftResult run_selected_colours(const HueShiftRun& run, const Rect& rect,
                                    const SelectedColourRule& rule) {
    return RunHueRows(run, rect, [&rule](uint32_t p, const uint8_t* m) {
        // The null check is left to selected_colour_pixel, which needs the closeness first.
        return selected_colour_pixel(rule, p, m);
    });
}

} // namespace Zantiq::Orvella::Imaging
