// The colour-range tables and the per-pixel rule, the pass that writes the
// mask values into a selection, a channel or a picture's own mask bytes, and
// the tinted preview.
#include "masks/colour_range.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "masks/channel_list.h"
#include "masks/row_buffer.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/image/image_buffer.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "rip/picture_database.h"
#include "utility/color_mix.h"
#include "utility/pixel.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Masks {

namespace {

bool InBounds(float value, float high) { return value >= 0.0f && value <= high; }

// The 16.16 ratio of two 16-bit values, as the fall-off reads it.
int32_t RatioOf(int numerator, int denominator) {
    // The denominator must not be 0 after narrowing; fill_membership_table tests its band first. 5
    // of 20 gives 16384, a quarter.
    return int32_t((int64_t(int16_t(numerator)) * 65536) / int16_t(denominator));
}

uint8_t PixelMask(uint32_t pixel) { return uint8_t(pixel >> 24); }

} // namespace

bool colour_select_params_valid(const ColourSelectArguments& a) {
    return InBounds(a.h_range, 1.0f) && InBounds(a.h_feather, 2.0f) && InBounds(a.s_range, 1.0f) &&
           InBounds(a.s_feather, 2.0f) && InBounds(a.v_range, 1.0f) && InBounds(a.v_feather, 2.0f);
}

int32_t colour_range_fixed(float value) {
    if (std::isnan(value)) return 0;
    // Adding 0.5 before the truncating cast rounds positive values to the nearest step: 0.25 gives
    // 16384 and 1.0 gives 65536. The limits are tested before the cast, as converting a double
    // beyond the range of int32_t is undefined.
    const double scaled = double(value) * 65536.0 + 0.5;
    if (scaled >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

// The smooth step 1 - 3t^2 + 2t^3 in 16.16, falling from 65536 at t = 0 to 0 at t = 65536, the
// range it is called with. At t = 32768, t2 is 16384 and t3 is 8192, which gives 32768.
int feather_function(int t) {
    const double x = t;
    const int64_t t2 = int64_t(x * x / 65536.0);
    const int64_t t3 = int64_t(x * double(t2) / 65536.0);
    return int(65536 - 3 * t2 + 2 * t3);
}

// The feather alone sets the extent, and the range sets how much of it becomes the soft band.
// Feather 0.5 and range 0.25 (32768 and 16384) give an extent of 2047 and p = 8192, hence a half
// band of 511. Within the bounds of colour_select_params_valid the results fit 16 bits.
ComponentWidths component_widths(int32_t feather_fixed, int32_t range_fixed) {
    ComponentWidths w;
    w.extent = int16_t((uint32_t(feather_fixed) * 4095u) >> 16);
    const int64_t p = int64_t(double(feather_fixed) * double(range_fixed) / 65536.0);
    w.half_band = int16_t(int32_t(p * 4095) >> 16);
    return w;
}

void fill_membership_table(int32_t* table, int c0, ComponentWidths widths, bool wraps) {
    // The fall-off runs from core to outer, centred on the extent. An extent of 2047 with a half
    // band of 511 gives outer 2558, core 1536 and band 1022; a component 2047 away has the ratio
    // 511 / 1022, or 32768, and so half membership.
    const int16_t outer = int16_t(widths.extent + widths.half_band);
    const int16_t core = int16_t(widths.extent - widths.half_band);
    const int band = 2 * widths.half_band;
    for (int i = 0; i < kComponentSteps; ++i) {
        int d;
        if (wraps) {
            // The component is a circle of 4096 steps, so the shorter way round counts: c0 = 10
            // and i = 4090 give k = 4080 and d = -16. Of the three tables just the hue's is filled
            // this way.
            const int k = (i - c0) & 0xFFF;
            d = k <= 2048 ? k : k - 4096;
        } else {
            d = int16_t(i - c0);
        }
        // The tests run from the outside, then the core, and the empty band is caught before
        // RatioOf would divide by it.
        int32_t entry;
        if (d > outer || d < -outer)
            entry = 0;
        else if (-core < d && d < core)
            entry = kFullMembership;
        else if (band == 0)
            entry = kFullMembership; // a hard edge keeps the distance E itself inside
        else
            entry = feather_function(RatioOf(std::abs(d) - core, band));
        table[i] = entry;
    }
}

// ---------------------------------------------------------------- the tables

void ColourRangeTables::set_fixed_copies() {
    fixed_h_feather = colour_range_fixed(params.h_feather);
    fixed_h_range = colour_range_fixed(params.h_range);
    fixed_s_feather = colour_range_fixed(params.s_feather);
    fixed_s_range = colour_range_fixed(params.s_range);
    fixed_v_feather = colour_range_fixed(params.v_feather);
    fixed_v_range = colour_range_fixed(params.v_range);
}

void ColourRangeTables::set_params(const ColourSelectArguments& args) {
    // Leaves the tables as they were; they, and the inversion that mask_value applies, follow at
    // the next recompute.
    params = args;
    set_fixed_copies();
}

bool ColourRangeTables::alloc_scc_tables() {
    if (has_tables()) return true;
    hue_table_.reset(new (std::nothrow) int32_t[kComponentSteps]);
    sat_table_.reset(new (std::nothrow) int32_t[kComponentSteps]);
    val_table_.reset(new (std::nothrow) int32_t[kComponentSteps]);
    // A partial set is released before the failure is reported. The zeros written after success
    // stand for no membership until the tables are computed.
    if (!hue_table_ || !sat_table_ || !val_table_) {
        dispose_scc_tables();
        return false;
    }
    std::fill_n(hue_table_.get(), kComponentSteps, 0);
    std::fill_n(sat_table_.get(), kComponentSteps, 0);
    std::fill_n(val_table_.get(), kComponentSteps, 0);
    return true;
}

void ColourRangeTables::dispose_scc_tables() {
    hue_table_.reset();
    sat_table_.reset();
    val_table_.reset();
}

void ColourRangeTables::calc_scc_tables(unsigned colour, short hue_extent, short hue_half_band, short sat_extent,
                                        short sat_half_band, short val_extent, short val_half_band) {
    if (!has_tables()) return;
    short hsv[3] = {0, 0, 0};
    Utility::rgb2hsv2(colour & 0x00FFFFFFu, hsv);
    fill_membership_table(hue_table_.get(), hsv[0], ComponentWidths{hue_extent, hue_half_band}, true);
    fill_membership_table(sat_table_.get(), hsv[1], ComponentWidths{sat_extent, sat_half_band}, false);
    fill_membership_table(val_table_.get(), hsv[2], ComponentWidths{val_extent, val_half_band}, false);
}

void ColourRangeTables::scm_change_proc() {
    // The widths come from the fixed copies, not from the float parameters, so set_fixed_copies
    // has to run first after a change; recompute keeps that order.
    const ComponentWidths h = component_widths(fixed_h_feather, fixed_h_range);
    const ComponentWidths s = component_widths(fixed_s_feather, fixed_s_range);
    const ComponentWidths v = component_widths(fixed_v_feather, fixed_v_range);
    calc_scc_tables(params.colour, h.extent, h.half_band, s.extent, s.half_band, v.extent, v.half_band);
}

bool ColourRangeTables::recompute() {
    if (!has_tables()) return false;
    set_fixed_copies();
    // Copied together with the tables, so editing params.inverted alone does not change what
    // mask_value returns.
    tables_inverted = params.inverted;
    scm_change_proc();
    return true;
}

bool ColourRangeTables::recompute_if_valid() {
    // Parameters out of bounds leave the previous tables in use.
    if (!colour_select_params_valid(params)) return false;
    return recompute();
}

uint8_t ColourRangeTables::mask_value(uint32_t pixel, bool on_layer) const {
    short hsv[3] = {0, 0, 0};
    Utility::rgb2hsv2(pixel, hsv);
    // The three memberships multiply as 16.16 fractions, so one component at 0 brings the product
    // to 0. Doubles carry it, as 65536 * 65536 overflows 32 bits. The tables must have been
    // allocated; that is not tested here.
    const int64_t a = int64_t(double(hue_table_[size_t(hsv[0] & 0xFFF)]) * sat_table_[size_t(hsv[1] & 0xFFF)] / 65536.0);
    const int64_t b = int64_t(double(a) * val_table_[size_t(hsv[2] & 0xFFF)] / 65536.0);
    // Without inversion a matching colour gets a low value and a distant one a high value.
    // Memberships of 65536, 32768 and 65536 give b = 32768, x = 32768 and m = 128.
    const int64_t x = tables_inverted ? b : kFullMembership - b;
    // The clamp to 65535 keeps a full 65536 from becoming 256, which would wrap to 0 in a byte.
    int m = int(std::clamp<int64_t>(x, 0, 65535) >> 8);
    // On a layer the result does not go below the pixel's own mask byte.
    if (on_layer) m = std::max<int>(m, PixelMask(pixel));
    return uint8_t(m);
}

void ColourRangeTables::mask_row(const uint32_t* pixels, uint8_t* values, int count, bool on_layer) const {
    for (int x = 0; x < count; ++x) values[x] = mask_value(pixels[x], on_layer);
}

// ---------------------------------------------------------------- applying

namespace {

enum class Destination { selection_at_layer, channel, own_mask };

bool ChannelIsCurrent(Picture::canvas* c) {
    const mask_entry* e = c != nullptr ? c->current_mask : nullptr;
    return e != nullptr && e->mask != nullptr && e->mask->database.valid() &&
           (e->type == mask_channel || e->type == mask_layer_channel || e->type == mask_layer_mask);
}

bool ReadRow(Picture::picture* p, int row, int column, int count, uint32_t* dst) {
    return bool(Picture::PaintSurface::get().read_row(p->pixel_db.get(), row, column, count, dst));
}

bool WriteRow(Picture::picture* p, int row, int column, int count, const uint32_t* src) {
    return bool(Picture::PaintSurface::get().write_row(p->pixel_db.get(), row, column, count, src));
}

void ReplaceMaskBytes(uint32_t* row, const uint8_t* values, int count) {
    for (int x = 0; x < count; ++x) row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(values[x]) << 24;
}

} // namespace

bool selcm_rect(const ColourRangeTables& tables, Picture::canvas* c, Picture::picture* target, const Rect& area, bool to_selection) {
    if (c == nullptr || target == nullptr || !tables.has_tables()) return false;
    const int width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top) return true;
    std::vector<uint32_t> words, canvas_row;
    std::vector<uint8_t> values;
    // The buffers come before the cursor and the progress display, so this return has nothing to
    // close.
    if (!sized_row(words, width) || !sized_row(values, width) || !sized_row(canvas_row, width)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    const bool on_layer = target != c;
    // own_mask remains in two cases: a selection asked for on the canvas itself, and a channel
    // asked for when none is current.
    Destination where = Destination::own_mask;
    if (to_selection && on_layer)
        where = Destination::selection_at_layer;
    else if (!to_selection && ChannelIsCurrent(c))
        where = Destination::channel;
    RIP::IPictureDatabase* channel_db = where == Destination::channel ? c->current_mask->mask->database.get() : nullptr;
    // `area` is in the target's coordinates and the offset carries it to the canvas. A layer at v
    // = 100, h = 40 puts its row 5 on canvas row 105, starting at column 40 + area.left.
    const int dv = on_layer ? target->v : 0, dh = on_layer ? target->h : 0;

    Registered<Picture::IDocumentWindows>::get().set_cursor(4);
    wk_start(std::string("Colour Select Dialog|Progress"));
    float progress = 0.0f;
    const float step = 1.0f / float(area.bottom - area.top);
    bool ok = true;
    for (int r = area.top; r < area.bottom; ++r) {
        if (ReadRow(target, r, area.left, width, words.data())) {
            tables.mask_row(words.data(), values.data(), width, on_layer);
            switch (where) {
            case Destination::selection_at_layer:
                // The canvas row is read first because just its mask bytes change and its colours
                // must be written back as they were.
                if (ReadRow(c, dv + r, dh + area.left, width, canvas_row.data())) {
                    ReplaceMaskBytes(canvas_row.data(), values.data(), width);
                    // The write stands before `&& ok` so that an earlier failed row does not skip
                    // it; the pass goes on and reports the failure at the end.
                    ok = WriteRow(c, dv + r, dh + area.left, width, canvas_row.data()) && ok;
                } else {
                    ok = false;
                }
                break;
            case Destination::channel:
                // The pixels are used up by now, so the buffer is reused to carry the values in
                // the top byte.
                for (int x = 0; x < width; ++x) words[size_t(x)] = uint32_t(values[size_t(x)]) << 24;
                ok = channel_db->pb_put_mask(short(dv + r), short(dh + area.left), short(width), words.data(), 3,
                                             false) == RIP::PixelStatus::done &&
                     ok;
                break;
            case Destination::own_mask:
                ReplaceMaskBytes(words.data(), values.data(), width);
                ok = WriteRow(target, r, area.left, width, words.data()) && ok;
                break;
            }
        } else {
            ok = false;
        }
        progress += step;
        if (wk_fraction(progress, true) || aborted) {
            // `ok` is not cleared here, so a caller tells a stopped pass by `aborted`.
            aborted = true;
            // Without undo (suspended) there is no entry of ours to take
            // back, and undoing would take an older, unrelated step.
            if (!c->undo_suspended) Picture::undo(true, true);
            break;
        }
    }
    // Reached after a stop as well, so the progress display started above is ended.
    wk_done();
    return ok;
}

// ---------------------------------------------------------------- preview

bool draw_colour_range_preview(const ColourRangeTables& tables, Picture::picture* source, const Rect& area, bool on_layer,
                               uint32_t mask_colour, bool plain, int box, Zantiq::Orvella::Platform::ImageBuffer& out) {
    if (source == nullptr || !tables.has_tables() || box <= 0) return false;
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    if (aw <= 0 || ah <= 0) return false;
    // The whole area, scaled down (never up) to fit the box.
    const double scale = std::min(1.0, std::min(double(box) / aw, double(box) / ah));
    // At least one pixel each way: an area 1000 wide and 2 high in a box of 100 scales by 0.1, and
    // the height of 0.2 becomes 1 instead of 0.
    const int w = std::max(1, int(aw * scale)), h = std::max(1, int(ah * scale));
    std::vector<uint32_t> row, picked;
    std::vector<uint8_t> values;
    if (!sized_row(row, aw) || !sized_row(picked, w) || !sized_row(values, w)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    if (out.width != unsigned(w) || out.height != unsigned(h) || out.pixels == nullptr) out.makeBlankPicture(w, h);
    if (out.pixels == nullptr) return false;
    for (int y = 0; y < h; ++y) {
        // Picks one source row without blending: with ah = 200 and h = 50, y = 49 reads 196 rows
        // below the top, still inside the area. Columns are picked the same way.
        const int sy = area.top + int(int64_t(y) * ah / h);
        if (!ReadRow(source, sy, area.left, aw, row.data())) std::fill(row.begin(), row.end(), 0xFFFFFFFFu);
        for (int x = 0; x < w; ++x) picked[size_t(x)] = row[size_t(int64_t(x) * aw / w)];
        tables.mask_row(picked.data(), values.data(), w, on_layer);
        unsigned int* dst = out.pixels + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            uint32_t p = picked[size_t(x)] & 0x00FFFFFFu;
            // 257 stretches a byte to 16 bits (257 * 255 = 65535), so the weight runs from 65535
            // at value 0 down to 0 at value 255. With `plain` the pixels stay untinted.
            if (!plain)
                p = Utility::mix_colors(p, mask_colour, uint16_t(65535 - 257 * values[size_t(x)]));
            // Picture layout (red in bits 16-23) to the image layout (red in 0-7).
            dst[x] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
    return true;
}

} // namespace Zantiq::Orvella::Masks
