// The magic wand: sampling into the bit cube, building the map cube, the
// colour search over the picture and the writing of the selection mask.
#include "masks/magic_wand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "masks/wand_scripts.h"
#include "masks/wand_settings.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "selection/merge_floater.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_undo.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kWandUndoCode = 252;
constexpr short kWandMemoryAlert = 11;
constexpr int kBusyCursor = 4, kWandArrowCursor = -1;

// Vectors sized within the wand's memory limit, without throwing.
template <class T> bool wand_sized(std::vector<T>& v, size_t count, T value = T{}) {
    // The request is compared in bytes, so the same limit allows a quarter as many 32-bit colours
    // as mask bytes. Past it, the vector is left as it was.
    if (count * sizeof(T) > wand_memory_limit()) return false;
    try {
        v.assign(count, value);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Callers chain these calls with && and use the buffers only when all of them succeeded.
    return true;
}

// The canvas is itself a picture, so the cast compares the same base address. A picture other than
// the canvas is handled as a layer, with its own position and transparency.
bool wand_on_layer(const Picture::canvas* c, const Picture::picture* pic) { return pic != static_cast<const Picture::picture*>(c); }

// The colour the wand tests: a layer's pixels over white, the canvas's as
// they are (its top byte is the selection).
inline uint32_t test_colour(uint32_t pixel, bool layer) {
    // The canvas's selection byte is stripped, so a wand selection already in place does not alter
    // the colour looked up in the cube.
    return layer ? composite_over_white(pixel) : (pixel & 0x00FFFFFFu);
}

bool wand_read_row(Picture::picture* pic, int row, int column, int count, uint32_t* dst) {
    return tile_store::get_row(pic->pixel_db.get(), row, column, count, dst);
}

void sample_pixel(Picture::picture* pic, bool layer, int h, int v) {
    uint32_t px = 0;
    // The inner max keeps the upper bound from dropping below the lower one when the picture is
    // empty, which std::clamp does not allow.
    h = std::clamp(h, 0, std::max(0, pic->width - 1));
    v = std::clamp(v, 0, std::max(0, pic->height - 1));
    // A row that cannot be read adds no colour; the sample keeps what it had.
    if (!wand_read_row(pic, v, h, 1, &px)) return;
    add_to_set(test_colour(px, layer));
}

void sample_cross(Picture::picture* pic, int h, int v) {
    // With no main canvas the picture counts as a layer, and its pixels are composited over white.
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const bool layer = c == nullptr || wand_on_layer(c, pic);
    sample_pixel(pic, layer, h, v);
    const int d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& o : d) {
        // The neighbours are taken around the unclamped point and dropped when outside. In a
        // picture 100 wide, a point at h = 105 samples column 99 as its centre and none of the
        // four around it.
        const int x = h + o[0], y = v + o[1];
        if (x >= 0 && x < pic->width && y >= 0 && y < pic->height) sample_pixel(pic, layer, x, y);
    }
}

// Dilates a bit cube along sat or val (no wrap): every set cell also sets the
// cells up to `w` away that exist. Rows of 8 bytes (one hue row each).
void dilate_axis(const uint8_t* src, uint8_t* dst, int w, int cells, int stride, int other, int other_stride) {
    for (int o = 0; o < other; ++o) {
        for (int i = 0; i < cells; ++i) {
            // Strides are in bytes and address one 8-byte hue row. The source is read again for
            // neighbouring cells after this output is written, so src and dst must be different
            // buffers.
            uint8_t* out = dst + size_t(o) * size_t(other_stride) + size_t(i) * size_t(stride);
            std::memset(out, 0, 8);
            // The range is cut at both ends instead of wrapping. With w = 4, cell 1 of 64 gathers
            // cells 0 to 5, and a w of at least the cell count gathers the whole line.
            for (int k = std::max(0, i - w); k <= std::min(cells - 1, i + w); ++k)
                OR_bytes(src + size_t(o) * size_t(other_stride) + size_t(k) * size_t(stride), out, 8);
        }
    }
}

// The 8.8 trilinear membership of a pixel's colour between its cell and the
// next cell up on each axis (hue wrapping, sat and val repeating at the end).
int interpolated_membership(const uint8_t* cells, uint32_t colour) {
    // The colour arrives as hue, saturation and value in the three low bytes, from high to low.
    const int hb = int((colour >> 16) & 0xFF), sb = int((colour >> 8) & 0xFF), vb = int(colour & 0xFF);
    const int h0 = hue_trunc_table[hb], s0 = sat_trunc_table[sb], v0 = val_trunc_table[vb];
    // Hue is circular, so cell 63 blends with cell 0. Saturation and value have real ends, where
    // the last cell blends with itself and the fraction has no effect.
    const int h1 = (h0 + 1) & 63, s1 = s0 == 63 ? s0 : s0 + 1, v1 = v0 == 31 ? v0 : v0 + 1;
    // The low bits dropped by the coarser cells become a fraction of 256: hue and saturation step
    // by 64, value by 32. A hue byte ending in binary 10 gives 128, halfway to the next cell.
    const int fh = (hb & 3) << 6, fs = (sb & 3) << 6, fv = (vb & 7) << 5;
    auto cell = [cells](int h, int s, int v) { return int(cells[h + 64 * v + 2048 * s]); };
    auto along_hue = [&](int s, int v) {
        // Intermediate values stay scaled by 256 so the three blends do not each lose precision.
        // Between memberships 0 and 255 at fraction 128 the blend is 32640.
        const int a = cell(h0, s, v), b = cell(h1, s, v);
        return 256 * a + ((256 * b - 256 * a) * fh >> 8);
    };
    auto along_val = [&](int s) {
        const int xl = along_hue(s, v0), xu = along_hue(s, v1);
        return xl + ((xu - xl) * fv >> 8);
    };
    const int yl = along_val(s0), yu = along_val(s1);
    const int z = yl + ((yu - yl) * fs >> 8);
    // Adding 128 rounds to nearest when the scale is removed: 32640 becomes 32768 and gives 128,
    // while the largest value, 65280, still gives 255.
    return (z + 128) >> 8;
}

bool wand_feathered() {
    const magic_wand_state& w = wand_state();
    // A decay of 255 turns the smoothing of its axis off in build_map_cube, so one lower value is
    // enough to make the lookup interpolate.
    return !(w.hue_decay == 255 && w.sat_decay == 255 && w.val_decay == 255);
}

// The new mask byte for a pixel of colour `colour` under the style.
inline uint8_t wand_mask_value(const uint8_t* cells, uint32_t colour, bool feather, int16_t style) {
    const int m = feather ? interpolated_membership(cells, colour) : int(cells[cube_cell(colour)]);
    // In the mask 0 is fully selected and 255 not selected. A full member (m = 255) becomes 0 for
    // replace and add, but 255 for subtract, which takes the pixel out of the selection.
    return uint8_t(style == 2 ? m : 255 - m);
}

// The search's working set: per pixel of the picture, bit 0 "passes the
// colour test", bit 1 "marked", bit 2 "tested"; rows tested lazily.
class SearchSet {
public:
    // The limit must already lie inside the picture: the other methods index the bits and rows
    // with it unchecked. The set keeps the picture pointer, so the picture has to outlive the
    // search.
    bool allocate(Picture::picture* pic, bool layer, const Rect& limit) {
        pic_ = pic;
        layer_ = layer;
        limit_ = limit;
        width_ = pic->width;
        // Zeroed pages from the system: only the rows the search reaches are
        // ever touched.
        const size_t count = size_t(pic->width) * size_t(pic->height);
        if (count > wand_memory_limit()) return false;
        // At least one byte is requested because calloc may return null for zero bytes, which
        // would be taken for a lack of memory.
        bits_.reset(static_cast<uint8_t*>(std::calloc(std::max<size_t>(count, 1), 1)));
        return bits_ != nullptr && wand_sized(row_tested_, size_t(pic->height), uint8_t(0)) &&
               wand_sized(row_, size_t(pic->width), 0u);
    }

    // Tests every pixel of the row inside the limit (once).
    void test_row(int y) {
        // Testing a row twice would overwrite its bytes and lose the marks set since, so the flag
        // protects the marks as well as saving work.
        if (row_tested_[size_t(y)]) return;
        // The flag is set before the read. A row that fails to read is not tried again, and its
        // pixels stay 0, which counts as failing the colour test.
        row_tested_[size_t(y)] = 1;
        const int count = limit_.right - limit_.left;
        if (count <= 0) return;
        uint8_t* bits = bits_.get() + size_t(y) * size_t(width_);
        if (!wand_read_row(pic_, y, limit_.left, count, row_.data())) return;
        const uint8_t* cells = wand_state().map_cube->cells;
        for (int i = 0; i < count; ++i)
            bits[limit_.left + i] = cells[cube_cell(test_colour(row_[size_t(i)], layer_))] != 0 ? 1 : 0;
    }
    // The value must be exactly 1: a marked pixel holds 3 and is closed again, which is what makes
    // the fill end. An untested row reads as 0, so test_row has to come first.
    bool open(int x, int y) const { return bits_.get()[size_t(y) * size_t(width_) + size_t(x)] == 1; }
    void mark(int x, int y) { bits_.get()[size_t(y) * size_t(width_) + size_t(x)] |= 2; }
    bool marked(int x, int y) const { return (bits_.get()[size_t(y) * size_t(width_) + size_t(x)] & 2) != 0; }

    // Marks the pixels 4-connected to the seed that pass the test; grows
    // `found` to them. False when the span stack could not grow (what was
    // found up to then stays marked).
    bool connected(int sx, int sy, Rect& found) {
        struct Seed {
            int x, y;
        };
        std::vector<Seed> stack;
        // Right and bottom are exclusive, so the box starts as the single seed pixel. It stays
        // that way, with nothing marked, when the seed fails the test. The seed must lie inside
        // the limit.
        found = Rect{int16_t(sy), int16_t(sx), int16_t(sy + 1), int16_t(sx + 1)};
        test_row(sy);
        if (!open(sx, sy)) return true;
        try {
            stack.push_back({sx, sy});
            while (!stack.empty()) {
                const Seed s = stack.back();
                stack.pop_back();
                // The same run can be pushed from the row above and the row below; once one entry
                // has filled it, the other is dropped here.
                if (!open(s.x, s.y)) continue;
                // The popped pixel may be anywhere in its run, so the run is extended both ways up
                // to the limit before it is marked.
                int l = s.x, r = s.x;
                while (l - 1 >= limit_.left && open(l - 1, s.y)) --l;
                while (r + 1 < limit_.right && open(r + 1, s.y)) ++r;
                for (int x = l; x <= r; ++x) mark(x, s.y);
                found.left = int16_t(std::min<int>(found.left, l));
                found.right = int16_t(std::max<int>(found.right, r + 1));
                found.top = int16_t(std::min<int>(found.top, s.y));
                found.bottom = int16_t(std::max<int>(found.bottom, s.y + 1));
                for (int ny : {s.y - 1, s.y + 1}) {
                    if (ny < limit_.top || ny >= limit_.bottom) continue;
                    // The neighbouring row must be tested before open can say anything about it.
                    // This is how rows are read only as the region reaches them.
                    test_row(ny);
                    for (int x = l; x <= r; ++x) {
                        if (!open(x, ny)) continue;
                        // One entry per run is enough, since popping it extends the run beyond l
                        // and r. With a span of 10 to 20 and open runs 12 to 15 and 18 to 25 next
                        // to it, 12 and 18 are pushed, and the second later fills to 25.
                        stack.push_back({x, ny});
                        while (x + 1 <= r && open(x + 1, ny)) ++x;
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Marks every pixel of the limit that passes the test.
    void every(Rect& found) {
        for (int y = limit_.top; y < limit_.bottom; ++y) {
            // The row is tested whole before its marks are written; 3 is the passing bit together
            // with the marked bit.
            test_row(y);
            uint8_t* bits = bits_.get() + size_t(y) * size_t(width_);
            for (int x = limit_.left; x < limit_.right; ++x)
                if (bits[x] == 1) bits[x] = 3;
        }
        // The box is the whole limit, however few pixels passed; write_mask skips the rows without
        // marks.
        found = limit_;
    }

    // Writes the new mask values of the marked pixels into the canvas's
    // selection (a layer's at its position), combined with what is there:
    // add keeps the more selected value, subtract the less selected.
    bool write_mask(Picture::canvas* c, const Rect& found) {
        const magic_wand_state& w = wand_state();
        const bool feather = wand_feathered();
        const int dh = layer_ ? pic_->h : 0, dv = layer_ ? pic_->v : 0;
        // The columns stay in picture coordinates and are cut to what the canvas covers. For a
        // layer at h = -30 on a canvas 200 wide, columns 30 to 229 remain.
        const int left = std::max<int>(found.left, -dh), right = std::min<int>(found.right, c->width - dh);
        if (right <= left) return true;
        const int count = right - left;
        std::vector<uint8_t> mask;
        if (!wand_sized(mask, size_t(count), uint8_t(0))) return false;
        bool ok = true;
        for (int y = found.top; y < found.bottom; ++y) {
            const int cy = y + dv;
            // A row of the layer above or below the canvas has no selection to write to.
            if (cy < 0 || cy >= c->height) continue;
            const uint8_t* bits = bits_.get() + size_t(y) * size_t(width_);
            bool any = false;
            // Rows without a mark are left alone, which saves reading and writing them.
            for (int x = left; x < right && !any; ++x) any = (bits[x] & 2) != 0;
            if (!any) continue;
            // The existing mask row is loaded first, so the unmarked pixels between marked ones
            // are written back unchanged. A failing row is skipped and reported in the result
            // while the others are still written.
            if (!wand_read_row(pic_, y, left, count, row_.data()) ||
                !Selection::get_mask_row(c, cy, left + dh, count, mask.data())) {
                ok = false;
                continue;
            }
            for (int i = 0; i < count; ++i) {
                if ((bits[left + i] & 2) == 0) continue;
                const uint8_t v = wand_mask_value(w.map_cube->cells, test_colour(row_[size_t(i)], layer_), feather,
                                             w.wand_sel_style);
                uint8_t& old = mask[size_t(i)];
                // Lower is more selected, so add takes the minimum and subtract the maximum. An
                // old value of 100 with a new 40 becomes 40 under add; under subtract a membership
                // of 180 raises it to 180.
                old = w.wand_sel_style == 2 ? std::max(old, v) : (w.wand_sel_style == 1 ? std::min(old, v) : v);
            }
            if (!Selection::put_mask_row(c, cy, left + dh, count, mask.data())) ok = false;
        }
        return ok;
    }

private:
    Picture::picture* pic_ = nullptr;
    bool layer_ = false;
    Rect limit_{};
    int width_ = 0;
    // The bits come from calloc, so they must go back through free and not delete.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> bits_;
    std::vector<uint8_t> row_tested_;
    // One row of pixels, shared by test_row and write_mask; its contents last only until the next
    // read.
    std::vector<uint32_t> row_;
};

// The running box of 7 cells along one line of the cube (ends repeated).
void box_blur_line(uint8_t* p, int stride, int count, std::vector<int>& line) {
    // Three extra cells at each end let the window of seven run past the line. The copy also
    // allows the results to be written in place, as the sums no longer read p.
    line.assign(size_t(count + 6), 0);
    for (int i = 0; i < 3; ++i) {
        line[size_t(i)] = p[0];
        line[size_t(count + 3 + i)] = p[size_t(count - 1) * size_t(stride)];
    }
    for (int i = 0; i < count; ++i) line[size_t(i + 3)] = p[size_t(i) * size_t(stride)];
    int sum = 0;
    for (int i = 0; i < 7; ++i) sum += line[size_t(i)];
    for (int i = 0; i < count; ++i) {
        // At this point the sum covers cells i - 3 to i + 3. A lone 255 in the middle of a line of
        // zeros turns into 36 over seven cells; at cell 0 its repeats count too, giving 4 * 255 /
        // 7 = 145 there.
        p[size_t(i) * size_t(stride)] = uint8_t(sum / 7);
        // After the last cell there is no further value to bring in, and the check keeps the index
        // inside the padded line.
        if (i + 7 < count + 6) sum += line[size_t(i + 7)] - line[size_t(i)];
    }
}

void blur_map_cube(uint8_t* cells) {
    // Three passes, along hue, saturation and value, each working on the result of the one before,
    // together average a box of 7 by 7 by 7 cells. The scratch line is shared to avoid allocating
    // for each one.
    std::vector<int> line;
    for (int s = 0; s < 64; ++s)
        for (int v = 0; v < 32; ++v) box_blur_line(cells + 2048 * s + 64 * v, 1, 64, line);
    for (int v = 0; v < 32; ++v)
        for (int h = 0; h < 64; ++h) box_blur_line(cells + 64 * v + h, 2048, 64, line);
    for (int s = 0; s < 64; ++s)
        for (int h = 0; h < 64; ++h) box_blur_line(cells + 2048 * s + h, 64, 32, line);
}

void wand_cursor(int number) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(number);
}

} // namespace

magic_wand_state& wand_state() {
    // Created on first use and kept for the life of the process; the functions here all work on
    // this one object.
    static magic_wand_state state;
    return state;
}

void add_to_set(uint32_t pixel) {
    magic_wand_state& w = wand_state();
    if (w.sample_cube == nullptr) return;
    const int cell = cube_cell(pixel);
    // Bits run from the highest down: cell 10 is byte 1, mask 32. The hue rotation and the
    // expansion in build_map_cube rely on this order.
    w.sample_cube->cells[cell >> 3] |= uint8_t(128 >> (cell & 7));
    // The map was built from the earlier sample, so c_in_set must rebuild it before its next
    // lookup.
    w.map_cube_valid = 0;
}

bool wand_new_sample(Picture::picture* pic, int h, int v) {
    magic_wand_state& w = wand_state();
    if (w.sample_cube == nullptr || pic == nullptr || h < 0 || v < 0 || h >= pic->width || v >= pic->height)
        return false;
    std::memset(w.sample_cube->cells, 0, size_t(w.sample_cube->byte_count));
    // The Point takes v before h.
    w.seed_point = Point{int16_t(v), int16_t(h)};
    w.sample_cube->seed_h = h;
    w.sample_cube->seed_v = v;
    w.sample_cube->polarity = 1;
    // The tolerance is copied with the sample, and build_map_cube reads it from there. A new
    // tolerance therefore takes effect with the next new sample, while the decays are read from
    // the state at each build.
    w.sample_cube->bleed_hue = w.hue_bleed;
    w.sample_cube->bleed_sat = w.sat_bleed;
    w.sample_cube->bleed_val = w.val_bleed;
    w.map_cube_valid = 0;
    sample_cross(pic, h, v);
    return true;
}

void wand_sample_more(Picture::picture* pic, int h, int v) {
    if (pic == nullptr || wand_state().sample_cube == nullptr || pic->width <= 0 || pic->height <= 0) return;
    // The seed and the bleeds stay those of the press; a drag only widens the set of colours.
    sample_cross(pic, h, v);
}

bool build_map_cube() {
    magic_wand_state& w = wand_state();
    // The flag is cleared first and set again only at the end, so each early return leaves the map
    // marked as not valid.
    w.map_cube_valid = 0;
    if (w.map_cube == nullptr) return false;
    uint8_t* map = w.map_cube->cells;
    std::memset(map, 0, size_t(w.map_cube->byte_count));
    if (w.sample_cube == nullptr) return false;
    constexpr int kBitBytes = kCubeCells / 8;
    std::vector<uint8_t> a, b;
    if (!wand_sized(a, size_t(kBitBytes), uint8_t(0)) || !wand_sized(b, size_t(kBitBytes), uint8_t(0))) return false;
    std::memcpy(a.data(), w.sample_cube->cells, size_t(kBitBytes));
    // Guards the divisions below against a zero or negative maximum.
    const int max_bleed = std::max<int>(1, w.max_bleed);
    // The bleeds are scaled to cells of their axis. With a bleed of 4 and a maximum of 64, hue and
    // saturation spread by 4 cells, but value, with half as many cells, by 2.
    const int wh = w.sample_cube->bleed_hue * 64 / max_bleed;
    const int ws = w.sample_cube->bleed_sat * 64 / max_bleed;
    const int wv = w.sample_cube->bleed_val * 32 / max_bleed;
    // Hue: every rotation of each 64-cell row from -wh to wh, wrapping.
    if (wh > 0) {
        for (int row = 0; row < kBitBytes / 8; ++row) {
            uint64_t bits = 0;
            // The first hue cell goes into the top bit, so a right shift moves the set towards
            // higher hues, and bits leaving one end return at the other.
            for (int i = 0; i < 8; ++i) bits = bits << 8 | a[size_t(row) * 8 + size_t(i)];
            uint64_t out = bits;
            // Turning by up to 32 both ways already reaches all 64 cells. The cap also keeps the
            // shift by 64 - k from becoming negative.
            for (int k = 1; k <= std::min(wh, 32); ++k)
                out |= (bits >> k | bits << (64 - k)) | (bits << k | bits >> (64 - k));
            for (int i = 7; i >= 0; --i, out >>= 8) a[size_t(row) * 8 + size_t(i)] = uint8_t(out);
        }
    }
    if (ws > 0) {
        // A value row is 8 bytes and a saturation plane 32 of them, 256 bytes; the two strides
        // change places for the value pass. After each swap the current result is in a again.
        dilate_axis(a.data(), b.data(), ws, 64, 256, 32, 8);
        a.swap(b);
    }
    if (wv > 0) {
        dilate_axis(a.data(), b.data(), wv, 32, 8, 64, 256);
        a.swap(b);
    }
    // Smoothing needs graded memberships, so the bits are first widened to bytes of 0 or 255.
    for (int i = 0; i < kCubeCells; ++i) map[i] = (a[size_t(i >> 3)] & (128 >> (i & 7))) ? 255 : 0;
    if (w.hue_decay < 255)
        for (int s = 0; s < 64; ++s)
            for (int v = 0; v < 32; ++v) radioactive_smooth_row(map + 2048 * s + 64 * v, 1, 64, 0, w.hue_decay);
    if (w.sat_decay < 255)
        for (int v = 0; v < 32; ++v)
            for (int h = 0; h < 64; ++h) radioactive_smooth_row(map + 64 * v + h, 2048, 64, 0, w.sat_decay);
    if (w.val_decay < 255)
        for (int s = 0; s < 64; ++s)
            for (int h = 0; h < 64; ++h) radioactive_smooth_row(map + 2048 * s + h, 64, 32, 0, w.val_decay);
    w.map_cube_valid = 1;
    return true;
}

bool c_in_set(uint32_t pixel) {
    magic_wand_state& w = wand_state();
    if (w.map_cube == nullptr) return false;
    // The cube is rebuilt only when a new colour or the edge smoothing has made it out of date, so
    // repeated lookups stay cheap.
    if (!w.map_cube_valid && !build_map_cube()) return false;
    return w.map_cube->cells[cube_cell(pixel)] != 0;
}

void map_cube_to_mask(uint32_t* pixel) {
    magic_wand_state& w = wand_state();
    if (pixel == nullptr || w.map_cube == nullptr) return;
    // The map is used as it stands, without a check of its valid flag, so the caller must have
    // built it.
    const uint8_t m = wand_mask_value(w.map_cube->cells, *pixel, wand_feathered(), w.wand_sel_style);
    *pixel = (*pixel & 0x00FFFFFFu) | uint32_t(m) << 24;
}

Picture::picture* get_picture(Picture::canvas* c) {
    if (c == nullptr) c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    // Without a floating item the canvas itself is the picture to sample.
    if (!Selection::is_floating(c)) return c;
    Picture::cruiser* item = c->selected_cruiser;
    if (item->kind == Picture::kCruiserImage) {
        // A floating selection goes into the layer that holds it first; a
        // plain layer is left as it is.
        (void)Selection::drop_floater_on_layer(c, item, false);
        // Dropping the floater can change the current item, so it is read again before being used.
        item = c->selected_cruiser;
        if (item == nullptr) return c;
    } else if (item->kind != Picture::kCruiserWaterColor && item->kind != Picture::kCruiserLiquidInk) {
        return nullptr;
    }
    auto* l = dynamic_cast<Picture::layer*>(item);
    // The search needs pixels and a real area, so an empty layer is refused here.
    if (l == nullptr || l->pixel_db.get() == nullptr || l->width <= 0 || l->height <= 0) return nullptr;
    return l;
}

void antialias_mask_edge(Picture::canvas* c, Rect r) {
    magic_wand_state& w = wand_state();
    if (c == nullptr || w.map_cube == nullptr) return;
    wand_cursor(kBusyCursor);
    r.top = int16_t(std::max<int>(r.top, 0));
    r.left = int16_t(std::max<int>(r.left, 0));
    r.bottom = int16_t(std::min<int>(r.bottom, c->height));
    r.right = int16_t(std::min<int>(r.right, c->width));
    const int width = r.right - r.left;
    // A fresh build is needed because the blur works in place; blurring an already blurred cube
    // would soften it further.
    if (build_map_cube() && width > 0 && r.bottom > r.top) {
        blur_map_cube(w.map_cube->cells);
        const bool feather = wand_feathered();
        // Previous, current and next rows as they were, padded by one 255.
        std::vector<uint8_t> prev, cur, next, out;
        std::vector<uint32_t> colours;
        if (wand_sized(prev, size_t(width + 2), uint8_t(255)) && wand_sized(cur, size_t(width + 2), uint8_t(255)) &&
            wand_sized(next, size_t(width + 2), uint8_t(255)) && wand_sized(out, size_t(width), uint8_t(0)) &&
            wand_sized(colours, size_t(width), 0u)) {
            auto load = [&](int y, std::vector<uint8_t>& row) {
                // Rows outside the rectangle, rows that fail to read and the padding columns count
                // as unselected, so selected pixels along the rectangle's border are treated as
                // edge.
                std::fill(row.begin(), row.end(), uint8_t(255));
                if (y >= r.top && y < r.bottom && !Selection::get_mask_row(c, y, r.left, width, row.data() + 1))
                    std::fill(row.begin(), row.end(), uint8_t(255));
            };
            load(r.top, cur);
            for (int y = r.top; y < r.bottom; ++y) {
                load(y + 1, next);
                bool edge_row = false;
                for (int i = 0; i < width; ++i) {
                    const uint8_t here = cur[size_t(i + 1)];
                    out[size_t(i)] = here;
                    // Pixels not selected at all are left alone: the smoothing softens the
                    // selection from inside and does not make it larger.
                    if (here == 255) continue;
                    const uint8_t around[8] = {prev[size_t(i)],     prev[size_t(i + 1)], prev[size_t(i + 2)],
                                               cur[size_t(i)],      cur[size_t(i + 2)],  next[size_t(i)],
                                               next[size_t(i + 1)], next[size_t(i + 2)]};
                    bool edge = false;
                    unsigned sum = 0;
                    for (uint8_t a : around) {
                        edge = edge || a == 255;
                        sum += a;
                    }
                    if (!edge) continue;
                    if (!edge_row) {
                        // Colours are read once per row, and only when it has an edge pixel. On
                        // failure edge_row stays false, so the row is not written and keeps its
                        // old mask.
                        if (!wand_read_row(c, y, r.left, width, colours.data())) break;
                        edge_row = true;
                    }
                    const uint8_t m = wand_mask_value(w.map_cube->cells, colours[size_t(i)] & 0x00FFFFFFu, feather,
                                                 w.wand_sel_style);
                    // The pixel's own old value is replaced by the one from the blurred cube and
                    // averaged with its eight neighbours. Three neighbours at 255, five at 0 and a
                    // new value of 0 give 765 / 9 = 85.
                    out[size_t(i)] = uint8_t((sum + m) / 9u);
                }
                if (edge_row) (void)Selection::put_mask_row(c, y, r.left, width, out.data());
                // The buffers move up one row with their original values, as the results went to
                // out. Each row is thus smoothed from unsmoothed neighbours, and the oldest buffer
                // is refilled by the next load.
                prev.swap(cur);
                cur.swap(next);
            }
        }
        c->Invalidate(r);
    }
    // The next colour test rebuilds the cube unblurred.
    w.map_cube_valid = 0;
    wand_cursor(kWandArrowCursor);
}

wand_outcome wand_search_and_select(Picture::canvas* c, Picture::picture* pic, bool contiguous) {
    magic_wand_state& w = wand_state();
    // Both flags are set before any early return, so they describe this call and not the previous
    // one.
    w.seed_fill_done = true;
    w.fill_incomplete = false;
    if (c == nullptr || pic == nullptr || pic->width <= 0 || pic->height <= 0) return wand_outcome::nothing;
    const int sh = w.seed_point.h, sv = w.seed_point.v;
    if (sh < 0 || sv < 0 || sh >= pic->width || sv >= pic->height) return wand_outcome::nothing;
    const bool layer = wand_on_layer(c, pic);
    // The Rect order is top, left, bottom, right. A limit of the user's is cut to the picture
    // because the search set does not check its bounds.
    Rect limit{0, 0, pic->height, pic->width};
    if (w.wand_rt_limited) {
        limit.top = int16_t(std::max<int>(w.wand_rt_limit.top, 0));
        limit.left = int16_t(std::max<int>(w.wand_rt_limit.left, 0));
        limit.bottom = int16_t(std::min<int>(w.wand_rt_limit.bottom, pic->height));
        limit.right = int16_t(std::min<int>(w.wand_rt_limit.right, pic->width));
    }
    // Everything the search needs is had before the selection is touched:
    // without it the user is told and nothing changes, no undo entry stays.
    SearchSet set;
    // The order matters: the cubes are checked before the build, and the large pixel buffer is
    // requested only once the map is ready.
    if (w.sample_cube == nullptr || w.map_cube == nullptr || !build_map_cube() ||
        !set.allocate(pic, layer, limit)) {
        wand_cursor(kWandArrowCursor);
        stop_alert(kWandMemoryAlert);
        return wand_outcome::out_of_memory;
    }
    // The undo entry is opened before the first change to the selection, so it can hold the state
    // from before the clearing.
    const bool undo_open = Selection::open_selection_undo(c, kWandUndoCode);
    if (w.wand_sel_style == 0 && !Selection::clear_selection(c)) {
        if (undo_open) Selection::cancel_selection_undo(c);
        return wand_outcome::nothing;
    }
    c->Invalidate();
    wand_cursor(kBusyCursor);
    Rect found{0, 0, 0, 0};
    // A seed outside the limit starts no connected search: found stays empty and write_mask
    // returns at once. Under replace the old selection has been cleared by then.
    const bool seed_in_limit = sh >= limit.left && sh < limit.right && sv >= limit.top && sv < limit.bottom;
    if (contiguous) {
        // When the stack could not grow, the part found so far is still written, and the flag
        // records that it is not the whole region.
        if (seed_in_limit && !set.connected(sh, sv, found)) w.fill_incomplete = true;
    } else {
        set.every(found);
    }
    (void)set.write_mask(c, found);
    if (layer) {
        // Done only after write_mask, which expects picture coordinates; the smoothing and the
        // redraw below work on the canvas.
        OffsetRect(&found, pic->h, pic->v);
        found.top = int16_t(std::max<int>(found.top, 0));
        found.left = int16_t(std::max<int>(found.left, 0));
        found.bottom = int16_t(std::min<int>(found.bottom, c->height));
        found.right = int16_t(std::min<int>(found.right, c->width));
    }
    if (w.wand_antialias && found.right > found.left && found.bottom > found.top) antialias_mask_edge(c, found);
    wand_cursor(kWandArrowCursor);
    c->Invalidate(found);
    Selection::dirty_selection(c, nullptr);
    Registered<Picture::IMasks>::get().mask_list_reset();
    Selection::set_marquee_state(c, true);
    Selection::activate(c);
    Selection::delete_all_path_selections(c);
    c->selection_visible = false;
    if (undo_open) Picture::done_with_undo();
    c->changes = true;
    // The window follows at once: the new selection and its marquee.
    if (Zantiq::Orvella::Document::EditArea* area = c->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().invalidate(area);
    Registered<Picture::IUndoServices>::get().menu_update();
    return wand_outcome::selected;
}

wand_outcome wand_select_at(int h, int v, short style) {
    magic_wand_state& w = wand_state();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::picture* pic = get_picture(c);
    if (pic == nullptr || h < 0 || v < 0 || h >= pic->width || v >= pic->height) return wand_outcome::nothing;
    if (w.sample_cube == nullptr || w.map_cube == nullptr) reset_wand_internals();
    w.wand_sel_style = int16_t(std::clamp<int>(style, 0, 2));
    // The point has been checked above, so a failure here means the sample cube is still absent,
    // hence the memory alert.
    if (!wand_new_sample(pic, h, v)) {
        stop_alert(kWandMemoryAlert);
        return wand_outcome::out_of_memory;
    }
    return wand_search_and_select(c, pic, w.wand_contiguous != 0);
}

void magic_wand_mouse_process(const Zantiq::Orvella::Document::DocEvent& event, short sel_style, bool new_sample,
                              int phase) {
    namespace Doc = Zantiq::Orvella::Document;
    magic_wand_state& w = wand_state();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The picture is looked up again at each phase, as the current layer may have changed since
    // the last event.
    Picture::picture* pic = get_picture(c);
    if (pic == nullptr) {
        w.press_taken = false;
        return;
    }
    // A layer's position is subtracted from pointer positions, since samples and the seed are in
    // the picture's own coordinates.
    const int oh = pic == c ? 0 : pic->h, ov = pic == c ? 0 : pic->v;
    switch (phase) {
    case 1: {
        w.doTheTracking = false;
        // Without a new sample the search runs again from the last seed,
        // wherever the pointer is.
        const int h = event.picturePoint.h - oh, v = event.picturePoint.v - ov;
        w.press_taken = !new_sample || (h >= 0 && v >= 0 && h < pic->width && v < pic->height);
        if (!w.press_taken) return;
        w.wand_sel_style = int16_t(std::clamp<int>(sel_style, 0, 2));
        if (!new_sample) return;
        // Without cubes there is no sample: the release tells the user.
        if (!wand_new_sample(pic, h, v)) return;
        w.lpt = event.windowPoint.toPoint();
        w.doTheTracking = true;
        return;
    }
    case 2: {
        if (!w.doTheTracking) return;
        const Point now = event.windowPoint.toPoint();
        // Repeated events at the same window point would only add the same colours again and make
        // the map invalid for nothing.
        if (now.h == w.lpt.h && now.v == w.lpt.v) return;
        w.lpt = now;
        Point at = now, in_picture = now;
        // The window point is converted through the area under the event; without one, the picture
        // point delivered with the event is used.
        if (Doc::EditArea* area = event.window != nullptr ? event.GetArea() : nullptr)
            area->window_point_to_picture_point(&at, &in_picture);
        else
            in_picture = event.picturePoint.toPoint();
        wand_sample_more(pic, in_picture.h - oh, in_picture.v - ov);
        return;
    }
    case 3: {
        // A press beside the picture would otherwise search again from the
        // last seed and record a selection nobody made.
        if (!w.press_taken) return;
        // Cleared at once, so a second release without a new press does nothing.
        w.press_taken = false;
        rec_wand_selection(w.wand_sel_style, w.sample_cube != nullptr ? w.sample_cube->seed_h : w.seed_point.h,
                           w.sample_cube != nullptr ? w.sample_cube->seed_v : w.seed_point.v);
        const int16_t contiguous = w.wand_contiguous;
        // Command and shift held: contiguous for this search only.
        const bool forced = (event.modifiers & Doc::kModCommand) && (event.modifiers & Doc::kModShift);
        (void)wand_search_and_select(c, pic, forced || contiguous != 0);
        w.wand_contiguous = contiguous;
        w.doTheTracking = false;
        return;
    }
    default:
        return;
    }
}

void magic_wand() {}

} // namespace Zantiq::Orvella::Masks
