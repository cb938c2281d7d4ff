// The effects' shared row helpers: conversions between pixels and float working
// values, thresholding, copies, the colour set, preloading and result writing.
#include "effects/effect_utils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <vector>

#include "effects/effects_manager.h"
#include "effects/effects_services.h"
#include "effects/preview_writer.h"
#include "formats/quantizer.h"
#include "picture/database_handle.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/orvella_rip.h"
#include "utility/fixed.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kNoMemoryAlert = 11;

// The rectangle's width and height, or false for none or an empty one.
bool Extent(const Rect* r, int& w, int& h) {
    if (r == nullptr) return false;
    // The row calls take a 16-bit count, so the width is held to one: a span of 40000 wraps to
    // -25536 and is refused as empty.
    w = short(r->right - r->left);
    h = r->bottom - r->top;
    return w > 0 && h > 0;
}

// A template so that both ProgressProc and std::function can be passed, either of them empty. The
// fraction is that of the row's start: four rows report 0, 0.25, 0.5 and 0.75, not 1.
template <class Progress>
void Report(const Progress& progress, int row, const Rect* r, int h) {
    if (progress) progress(float(row - r->top) * (1.0f / float(h)));
}

// A database word holds either a pixel or the bits of a float, and nothing in the word tells
// which. These two reinterpret the bits without converting the number: 1.0f is the word
// 0x3F800000.
float AsFloat(uint32_t word) { return std::bit_cast<float>(word); }
uint32_t AsWord(float f) { return std::bit_cast<uint32_t>(f); }

// A null database counts as a failed read, so callers need only the one test.
bool Get(RIP::IPictureDatabase* db, int row, int column, int n, uint32_t* out) {
    return db != nullptr && db->pb_get(short(row), short(column), short(n), out) == RIP::PixelStatus::done;
}
bool Put(RIP::IPictureDatabase* db, int row, int column, int n, const uint32_t* in) {
    return db != nullptr && db->pb_put(short(row), short(column), short(n), in) == RIP::PixelStatus::done;
}

// Applies `each` to every word of every row of the rectangle in place.
template <class Each>
void InPlace(RIP::IPictureDatabase* db, Rect* r, ProgressProc progress, Each each) {
    int w = 0, h = 0;
    if (db == nullptr || !Extent(r, w, h)) return;
    std::vector<uint32_t> row;
    try {
        row.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        // Short of memory, the rectangle stays as it was, and the caller gets no sign of it
        // because the pass returns nothing.
        return;
    }
    for (int y = r->top; y < r->bottom; ++y) {
        // A row that cannot be read is left unchanged and the pass goes on with the next one.
        if (!Get(db, y, r->left, w, row.data())) continue;
        for (uint32_t& v : row) v = each(v);
        (void)Put(db, y, r->left, w, row.data());
        Report(progress, y, r, h);
    }
}

// Reads a row of floats into `out` (w + 1 entries): the last sample repeated,
// `level` subtracted.
bool ThresholdRow(RIP::IPictureDatabase* db, int y, int left, int w, float level, std::vector<uint32_t>& scratch,
                  std::vector<float>& out) {
    if (!Get(db, y, left, w, scratch.data())) return false;
    for (int x = 0; x < w; ++x) out[size_t(x)] = AsFloat(scratch[size_t(x)]);
    // Gives the last pixel a right-hand neighbour, since Threshold reads the samples at x and x +
    // 1.
    out[size_t(w)] = out[size_t(w) - 1];
    // Puts the threshold at zero, which is what the sign tests in Coverage and CoverageByte rely
    // on.
    for (float& v : out) v -= level;
    return true;
}

float Coverage(float a, float b, float c, float d) {
    const int k = (a > 0 ? 1 : 0) | (b > 0 ? 2 : 0) | (c > 0 ? 4 : 0) | (d > 0 ? 8 : 0);
    // Distance from p's corner to the zero crossing, as a fraction of the side. The cases below
    // pair a corner above zero with one that is not, so the divisor cannot be zero.
    const auto f = [](float p, float q) { return p / (p - q); };
    switch (k) {
    case 0: return 0.0f;
    case 1: return f(a, b) * 0.5f * f(a, c);
    case 2: return f(b, a) * 0.5f * f(b, d);
    case 4: return f(c, a) * 0.5f * f(c, d);
    case 8: return f(d, b) * 0.5f * f(d, c);
    // Two corners sharing a side: the area is a trapezoid, the mean of its two crossing distances.
    case 3: return (f(a, c) + f(b, d)) * 0.5f;
    case 5: return (f(a, b) + f(c, d)) * 0.5f;
    case 10: return (f(b, a) + f(d, c)) * 0.5f;
    case 12: return (f(c, a) + f(d, b)) * 0.5f;
    // Diagonally opposite corners: two separate triangles are added, so the middle of the cell
    // counts as outside.
    case 6: return (f(c, a) * f(c, d) + f(b, a) * f(b, d)) * 0.5f;
    case 9: return (f(d, b) * f(d, c) + f(a, b) * f(a, c)) * 0.5f;
    // Three corners above: the full cell less the triangle at the corner that is not.
    case 7: return 1.0f - f(d, b) * 0.5f * f(d, c);
    case 11: return 1.0f - f(c, a) * 0.5f * f(c, d);
    case 13: return 1.0f - f(b, a) * 0.5f * f(b, d);
    case 14: return 1.0f - f(a, b) * 0.5f * f(a, c);
    default: return 1.0f;
    }
}

// Cells wholly on one side are answered without the area arithmetic. A sample exactly at the
// level, zero by now, counts as below.
uint32_t CoverageByte(float a, float b, float c, float d) {
    const bool none = !(a > 0) && !(b > 0) && !(c > 0) && !(d > 0);
    const bool all = a > 0 && b > 0 && c > 0 && d > 0;
    if (none) return 0;
    if (all) return 255;
    const int n = Utility::trueround(Coverage(a, b, c, d) * 255.0f);
    // The callers' `make` shifts or multiplies this number into pixel channels, so it must fit in
    // a byte.
    return uint32_t(std::clamp(n, 0, 255));
}

// The shared thresholding pass; `make` turns a coverage byte into a pixel.
template <class Make, class Progress>
void Threshold(RIP::IPictureDatabase* db, Rect* r, float level, const Progress& progress, Make make) {
    int w = 0, h = 0;
    if (db == nullptr || !Extent(r, w, h)) return;
    std::vector<float> first, second;
    std::vector<uint32_t> scratch, out;
    try {
        // One entry more than the width, for the repeated sample at the right edge.
        first.resize(size_t(w) + 1);
        second.resize(size_t(w) + 1);
        scratch.resize(size_t(w) + 1);
        out.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!ThresholdRow(db, r->top, r->left, w, level, scratch, first)) return;
    for (int y = r->top; y < r->bottom; ++y) {
        if (y + 1 < r->bottom) {
            // Row y + 1 is read before row y is written back, and is itself overwritten a turn
            // later. That order lets floats be replaced by pixels in the same database without a
            // finished pixel being read as a sample. A failed read ends the pass with the rows
            // above already converted.
            if (!ThresholdRow(db, y + 1, r->left, w, level, scratch, second)) return;
        } else {
            second = first; // the bottom edge repeats itself
        }
        for (int x = 0; x < w; ++x)
            out[size_t(x)] = make(CoverageByte(first[size_t(x)], first[size_t(x) + 1], second[size_t(x)],
                                               second[size_t(x) + 1]));
        (void)Put(db, y, r->left, w, out.data());
        Report(progress, y, r, h);
        // The lower row becomes the upper row of the next turn, which saves reading it again.
        std::swap(first, second);
    }
}

} // namespace

// One mapping is shared through the effects services, so a change to it holds for later fracproc
// calls until it is set again. Main thread only.
ProgressMapping& progress_mapping() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return effects_services().parts.held<ProgressMapping>();
}

// Fits a pass's own 0 to 1 into its share of a longer job: with a stepfactor of 0.25 and an offset
// of 0.5, the pass moves the progress from 0.5 to 0.75.
bool fracproc(float f) {
    const ProgressMapping& m = progress_mapping();
    return wk_fraction(f * m.stepfactor + m.offset, true);
}

// For passes that take a progress function without an answer; the result of wk_fraction is
// dropped, so it cannot stop them.
void fracproc_callback(float f) { (void)fracproc(f); }

// Replaces pixels by float luminance in place: the weights add up to 1 and include the division by
// 255, so white gives 1 and pure red 0.3. The top byte is lost, and the rectangle must be read as
// floats until it is converted back.
void convert_to_luminance(RIP::IPictureDatabase* db, Rect* r, ProgressProc progress) {
    const float wR = 0.3f / 255.0f, wG = 0.59f / 255.0f, wB = 0.11f / 255.0f;
    InPlace(db, r, progress, [&](uint32_t p) {
        const float R = float((p >> 16) & 0xFF), G = float((p >> 8) & 0xFF), B = float(p & 0xFF);
        return AsWord((R * wR + G * wG) + B * wB);
    });
}

void convert_to_pixel(RIP::IPictureDatabase* db, Rect* r, float level, ProgressProc progress) {
    // The multiplication repeats the byte in the three colour channels and leaves the top byte
    // zero: 0x80 becomes 0x00808080.
    Threshold(db, r, level, progress, [](uint32_t n) { return n * 0x010101u; });
}

// Unlike convert_to_pixel, this scales each value by itself, with no level and no look at its
// neighbours, so soft values stay soft.
void convert_to_pixel_classic(RIP::IPictureDatabase* db, Rect* r, ProgressProc progress) {
    InPlace(db, r, progress, [](uint32_t word) {
        float f = AsFloat(word);
        // Held to 0..1: a byte beyond 255 would carry into the next channel.
        f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
        return uint32_t(Utility::trueround(f * 255.0f)) * 0x010101u;
    });
}

void convert_to_masked_pixel(Picture::picture_database& pdb, Rect* r, float level, uint32_t color,
                             const std::function<void(float)>& progress) {
    // Coverage goes into the top byte and the colour into the lower three; the top byte passed in
    // with `color` is dropped.
    Threshold(pdb.get(), r, level, progress, [color](uint32_t n) { return (n << 24) | (color & 0x00FFFFFFu); });
}

// Turns pixels into floats that grow with the squared distance from `color`: an equal colour gives
// 0, and black against white gives 195075 * k, about 3. The result is not held to 0..1.
void convert_to_affinity(Picture::picture_database& pdb, Rect* r, uint32_t color, ProgressProc progress) {
    const int Rc = int((color >> 16) & 0xFF), Gc = int((color >> 8) & 0xFF), Bc = int(color & 0xFF);
    const float k = 1.53787e-5f;
    InPlace(pdb.get(), r, progress, [&](uint32_t p) {
        const int dr = int((p >> 16) & 0xFF) - Rc, dg = int((p >> 8) & 0xFF) - Gc, db = int(p & 0xFF) - Bc;
        return AsWord(float(dr * dr + dg * dg + db * db) * k);
    });
}

void transfer_database(RIP::IPictureDatabase* db, Rect* r, float low, float high, ProgressProc progress) {
    if (!(high != low)) {
        // No range to spread over: a step at `low`, not a division by zero.
        InPlace(db, r, progress, [low](uint32_t word) { return AsWord(AsFloat(word) >= low ? 1.0f : 0.0f); });
        return;
    }
    const float q = 1.0f / (high - low);
    // Spreads low..high over 0..1: with 0.25 and 0.75, q is 2 and 0.5 stays 0.5. If high lies
    // below low, q is negative and the ramp runs the other way. NaN fails both comparisons, so it
    // reaches the last test and becomes 0.
    InPlace(db, r, progress, [low, q](uint32_t word) {
        const float t = (AsFloat(word) - low) * q;
        return AsWord(t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : (std::isnan(t) ? 0.0f : t)));
    });
}

// Multiplies the colours of `src` into `dst`, keeping the top byte of `dst`. The product is
// shifted by 8, not divided by 255: 255 with 128 gives 32640 >> 8 = 127. Rows unreadable in either
// database are skipped.
void overlay_database(Picture::picture_database& dst, Picture::picture_database& src, Rect* r, ProgressProc progress) {
    int w = 0, h = 0;
    RIP::IPictureDatabase *d = dst.get(), *s = src.get();
    if (d == nullptr || s == nullptr || !Extent(r, w, h)) return;
    std::vector<uint32_t> a, b;
    try {
        a.resize(size_t(w));
        b.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int y = r->top; y < r->bottom; ++y) {
        if (!Get(d, y, r->left, w, a.data()) || !Get(s, y, r->left, w, b.data())) continue;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = a[size_t(x)], q = b[size_t(x)];
            uint32_t out = p & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((((p >> shift) & 0xFF) * ((q >> shift) & 0xFF)) >> 8) << shift;
            a[size_t(x)] = out;
        }
        (void)Put(d, y, r->left, w, a.data());
        Report(progress, y, r, h);
    }
}

// A null database is a failure, but an empty rectangle counts as done. The copy stops at the first
// row that fails, and the rows above it stay copied.
bool copy_IPictureDatabase(RIP::IPictureDatabase* src, RIP::IPictureDatabase* dst, Rect* r, ProgressProc progress,
                           bool maskOnly) {
    int w = 0, h = 0;
    if (src == nullptr || dst == nullptr) return false;
    if (!Extent(r, w, h)) return true;
    std::vector<uint32_t> row;
    try {
        row.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = r->top; y < r->bottom; ++y) {
        const bool ok = maskOnly
                            ? src->pb_get_mask(short(y), r->left, short(w), row.data(), 0, false) == RIP::PixelStatus::done &&
                                  dst->pb_put_mask(short(y), r->left, short(w), row.data(), 0, false) ==
                                      RIP::PixelStatus::done
                            : Get(src, y, r->left, w, row.data()) && Put(dst, y, r->left, w, row.data());
        if (!ok) return false;
        Report(progress, y, r, h);
    }
    return true;
}

bool copy_database(Picture::picture_database& src, Picture::picture_database& dst, Rect* r, ProgressProc progress, bool maskOnly) {
    return copy_IPictureDatabase(src.get(), dst.get(), r, progress, maskOnly);
}

bool swap_databases(RIP::IPictureDatabase* a, RIP::IPictureDatabase* b, Rect* r, ProgressProc progress) {
    int w = 0, h = 0;
    if (a == nullptr || b == nullptr) return false;
    if (!Extent(r, w, h)) return true;
    std::vector<uint32_t> one, two;
    try {
        one.resize(size_t(w));
        two.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = r->top; y < r->bottom; ++y) {
        // Both rows are in memory before either is written, so no third database is needed. A
        // failure partway leaves the rows above already swapped.
        if (!Get(a, y, r->left, w, one.data()) || !Get(b, y, r->left, w, two.data())) return false;
        if (!Put(a, y, r->left, w, two.data()) || !Put(b, y, r->left, w, one.data())) return false;
        Report(progress, y, r, h);
    }
    return true;
}

void compute_color_set_database(RIP::IPictureDatabase* db, Rect* r, short count, uint32_t* colors, ProgressProc progress) {
    int w = 0, h = 0;
    if (db == nullptr || colors == nullptr || count <= 0 || !Extent(r, w, h)) return;
    std::vector<uint32_t> row;
    try {
        row.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        stop_alert(kNoMemoryAlert);
        return;
    }
    Formats::ColorQuantizer quantizer(5);
    for (int y = r->top; y < r->bottom; ++y) {
        if (Get(db, y, r->left, w, row.data())) {
            // Drops the top byte, so pixels differing only there count as the same colour.
            for (uint32_t& v : row) v &= 0x00FFFFFFu;
            quantizer.addWords(row.data(), row.size());
        }
        Report(progress, y, r, h);
    }
    const std::vector<Formats::PaletteColor> table = quantizer.medianCut(count);
    // Writes exactly `count` entries, so `colors` must have room for them; where the quantizer
    // found fewer colours, the rest are black. The early returns above leave `colors` untouched.
    for (int k = 0; k < count; ++k) {
        const Formats::PaletteColor c = size_t(k) < table.size() ? table[size_t(k)] : Formats::PaletteColor{0, 0, 0};
        colors[k] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
}

// A rectangle wholly outside the picture comes back inverted, not empty: left 120 and right 150 in
// a width of 100 give 120 and 100, a width of -20.
Rect clip_to_picture(const Rect& r, int width, int height) {
    Rect held = r;
    held.left = int16_t(std::max<int>(r.left, 0));
    held.top = int16_t(std::max<int>(r.top, 0));
    held.right = int16_t(std::min<int>(r.right, width));
    held.bottom = int16_t(std::min<int>(r.bottom, height));
    return held;
}

// True says that the database and picture size are usable, not that the clipped rectangle holds
// pixels: w and h can be zero or negative.
bool open_worked_target(const IEffectArguments& a, const Rect& rect, WorkedTarget& t) {
    t.db = a.targetDatabase();
    t.width = a.width;
    t.height = a.height;
    if (t.db == nullptr || t.width <= 0 || t.height <= 0) return false;
    t.r = clip_to_picture(rect, t.width, t.height);
    t.w = t.r.right - t.r.left;
    t.h = t.r.bottom - t.r.top;
    return true;
}

// `copy` holds the whole picture, at row * width + column, while `worked` has room for the clipped
// rectangle alone. Lack of memory raises the alert; a failed read just returns false.
bool copy_whole_target(const WorkedTarget& t, bool values, short noMemoryAlert, std::vector<uint32_t>& copy,
                       std::vector<uint32_t>& worked) {
    try {
        copy.resize(size_t(t.width) * size_t(t.height));
        worked.resize(size_t(t.w) * size_t(t.h));
    } catch (const std::bad_alloc&) {
        stop_alert(noMemoryAlert);
        return false;
    }
    for (int y = 0; y < t.height; ++y)
        if (!get_pixels_or_values(t.db, values, y, 0, t.width, copy.data() + size_t(y) * size_t(t.width))) return false;
    return true;
}

bool run_stopped(const IEffectArguments& a, int rows, int of) {
    // The progress call comes first, so it is made even when a cancel has already been requested.
    return EffectRowProgress::cancelled(rows, of) || (a.cancel != nullptr && a.cancel->requested());
}

bool get_pixels_or_values(RIP::IPictureDatabase* db, bool values, int row, int column, int count, uint32_t* run) {
    if (!values) return tile_store::get_row(db, row, column, count, run);
    // Words that the mask read does not write then come back as 0, not as leftovers from an
    // earlier row.
    std::fill(run, run + count, 0u);
    return db->pb_get_mask(short(row), short(column), short(count), run, 0, false) == RIP::PixelStatus::done;
}

bool put_pixels_or_values(RIP::IPictureDatabase* db, bool values, int row, int column, int count, const uint32_t* run) {
    return values ? db->pb_put_mask(short(row), short(column), short(count), run, 0, false) == RIP::PixelStatus::done
                  : tile_store::put_row(db, row, column, count, run);
}

// Runs `change` on one row at a time: it edits `row` in place, and its false ends the run
// unwritten for that row. `row` must hold a row's width of words, and so must `saved` when
// maskBySelection is set. Stopping leaves the rows already written as they are.
bool change_rows_within_selection(const IEffectArguments& a, RIP::IPictureDatabase* db, const Rect& r,
                                  bool maskBySelection, uint32_t* row, uint32_t* saved,
                                  const std::function<bool(int y)>& change) {
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(db, y, r.left, width, row)) return false;
        // Has to be taken before `change` runs, as the selection mask is restored from the
        // untouched pixels.
        if (maskBySelection) std::copy(row, row + width, saved);
        if (!change(y)) return false;
        if (maskBySelection)
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(y), short(r.left), short(width), row, saved,
                                 Picture::kFrisketColourBlend);
        if (!tile_store::put_row(db, y, r.left, width, row)) return false;
        if (EffectRowProgress::cancelled(y + 1 - r.top, r.bottom - r.top)) return false;
        if (a.cancel != nullptr && a.cancel->requested()) return false;
    }
    return true;
}

bool put_worked_rect(const IEffectArguments& a, RIP::IPictureDatabase* db, bool values, const Rect& r,
                     bool maskBySelection, bool transparent, uint32_t* worked, uint32_t* whole) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const Picture::FrisketBlendMode mode = transparent ? Picture::kFrisketFullBlend : Picture::kFrisketColourBlend;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = worked + size_t(y) * size_t(w);
        // `worked` counts from the rectangle's corner but `whole` from the picture's: with a width
        // of 100, left 10 and top 5, the first row of `worked` matches whole[510]. So `whole` must
        // be laid out as copy_whole_target fills it.
        if (maskBySelection)
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(r.top + y), r.left, short(w), row,
                                 whole + size_t(r.top + y) * size_t(a.width) + size_t(r.left), mode);
        if (!put_pixels_or_values(db, values, r.top + y, r.left, w, row)) return false;
    }
    return true;
}

bool preloadDatabase(RIP::IPictureDatabase* db) {
    if (db == nullptr || !tile_store::live(db)) return false;
    const int down = tile_store::tiles_down(db), across = tile_store::tiles_across(db);
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
            if (db->load_tile(short(column), short(row), true, false, false) == nullptr) return false;
    return true;
}

bool createAndPreloadDatabase(RIP::IPictureDatabase** out, short width, short height) {
    if (out == nullptr) return false;
    *out = RIP::IRIP::CreatePictureDatabase(width, height, 0xFF000000u, RIP::tile_data_type(0), 0.0, 0.0);
    if (*out == nullptr || !tile_store::live(*out)) {
        stop_alert(kNoMemoryAlert);
        return false;
    }
    // On this failure *out still holds the new database, so a false answer does not mean that *out
    // is null.
    if (!preloadDatabase(*out)) {
        stop_alert(kNoMemoryAlert);
        return false;
    }
    return true;
}

void copyResult(RIP::IPictureDatabase* result, IEffectArguments* args, uint32_t*& previewRow, Rect* r, bool restoreMask,
                ProgressProc progress, float step) {
    int w = 0, h = 0;
    if (result == nullptr || !tile_store::live(result) || args == nullptr || args->database == nullptr ||
        !Extent(r, w, h))
        return;
    std::vector<uint32_t> row, untouched;
    try {
        row.resize(size_t(w));
        untouched.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return;
    }
    float total = 0.0f;
    for (int y = r->top; y < r->bottom; ++y) {
        if (!Get(result, y, r->left, w, row.data())) continue;
        if (restoreMask) {
            // The target row still holds its old pixels here, because row y is written only
            // further down.
            if (!Get(args->database, y, r->left, w, untouched.data())) continue;
            restore_frisket_mask(args->originH, args->originV, args->isCanvas, short(y), r->left, short(w),
                                 row.data(), untouched.data(), Picture::kFrisketColourBlend);
        }
        if (previewRow != nullptr) {
            std::copy(row.begin(), row.end(), previewRow);
            // previewRow is the caller's own pointer and moves on with each row, so it does not
            // point at the start of the preview afterwards.
            previewRow += preview_write_next_scan(previewRow, short(w));
        } else {
            (void)Put(args->database, y, r->left, w, row.data());
            if (progress) {
                total += step;
                progress(total);
            }
        }
    }
}

EffectRowProgress::EffectRowProgress(short title, short list) {
    constexpr int kBusyCursor = 4;
    Registered<Picture::IDocumentWindows>::get().set_cursor(kBusyCursor);
    std::wstring text;
    (void)GetIndexString(text, list, title);
    wk_start(text);
}

// Closes what the constructor opened with wk_start, so the object has to live as long as the rows
// are being worked.
EffectRowProgress::~EffectRowProgress() { wk_done(); }

bool EffectRowProgress::cancelled(int finished, int rows) {
    // Passes the share of rows before the current one, in 65536ths: row 1 of 4 gives 0 and row 4
    // gives 49152. The LL keeps the product from overflowing an int on large counts; `rows` must
    // not be 0.
    return wk_fraction(int((finished - 1) * 65536LL / rows), true);
}

} // namespace Zantiq::Orvella::Effects
