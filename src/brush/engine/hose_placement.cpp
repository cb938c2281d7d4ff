// Stamping image-hose items: the item chosen from the rank values, its
// place (snapped to the item grid when asked), the undo save of every cell
// under it before any pixel changes, the straight row copy and the affine
// path through the stepper, and the pixel mixes both share.
#include "brush/engine/hose_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/dadu.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/image_hose.h"
#include "picture/canvas.h"
#include "picture/mip_levels.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "picture/undo_entry.h"
#include "utility/color_mix.h"

namespace Zantiq::Orvella::Brush {

namespace {
namespace hose_place {

// Stop alert: the ranks address an item the nozzle's grid does not hold.
constexpr short kItemOutsideNozzleAlert = 388;
// A mask database holds four values a word: its cells are four times as wide.
constexpr int kMaskCellWidth = Picture::kPaintCellSize * 4;

// Whether the stamp weighs by the brush's opacity and tints toward its
// background colour: so whenever something may vary them (an animator other
// than "None", an enabled expression, jitter) or they are not full.
struct StampFlags {
    bool use_opacity = false;
    bool tint = false;
};

StampFlags FlagsFromBrush(const ActiveBrush& brush) {
    constexpr int8_t kNoAnimator = 1;
    const auto& b = brush.bdef;
    const brush_state_record& bsr = brush.BSR;
    StampFlags f;
    f.use_opacity = b.opacity_animator != kNoAnimator || b.audio.opacity.isOn() || b.opacity_jitter > 0.0f ||
                    bsr.opacity_u16 != 0xFFFF;
    f.tint = b.grain_animator != kNoAnimator || b.audio.grain.isOn() || b.grain_jitter > 0.0f ||
             bsr.grain_u16 != 0xFFFF;
    return f;
}

// The channel or layer mask the stroke paints into, when one is current,
// and where the target's pixels fall among its values.
struct MaskPlace {
    RIP::IPictureDatabase* db = nullptr;
    int dh = 0, dv = 0;        // a target pixel's column and row in the mask, less its own
    int width = 0, height = 0; // the values the mask holds across and down

    // `r`, in the target's pixels, as mask values clipped to the mask.
    Rect Clip(const Rect& r) const {
        return {int16_t(std::clamp(r.top + dv, 0, height)), int16_t(std::clamp(r.left + dh, 0, width)),
                int16_t(std::clamp(r.bottom + dv, 0, height)), int16_t(std::clamp(r.right + dh, 0, width))};
    }
};

// Null `db` when the stamp goes into the picture's colour.
MaskPlace MaskTarget(const Picture::picture* target) {
    MaskPlace place;
    IBrushHost& host = BrushHost::get();
    const drawing_mask m = host.main_drawing_mask();
    if (!m.present || m.kind < 2 || m.kind > 4 || m.database == nullptr) return place;
    place.db = m.database;
    const Rect area = host.main_drawing_mask_area();
    if (area.bottom <= area.top || area.right <= area.left) {
        place.width = target->width;
        place.height = target->height;
        return place;
    }
    place.dh = target->h - area.left;
    place.dv = target->v - area.top;
    place.width = area.right - area.left;
    place.height = area.bottom - area.top;
    return place;
}

int Luminance(uint32_t p) {
    return (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11 + 50) / 100;
}

// The mask values in the top bytes of `mask` moved toward the item pixels'
// luminance (tinted toward the background's by the grain) by the items'
// opacity, and by the brush's opacity too with `use_opacity`.
void MixMaskRow(const brush_state_record& bsr, uint32_t* mask, const uint32_t* item, int count,
                bool tint, bool use_opacity) {
    const int background = Luminance(bsr.bkg_color);
    const int grain = bsr.grain_u16;
    const int opacity = bsr.opacity_u16;
    for (int i = 0; i < count; ++i) {
        const int t = int(item[i] >> 24);
        int L = Luminance(item[i]);
        if (tint) L = background + ((((grain >> 1) * (L - background)) + 16384) >> 15);
        int M = int(mask[i] >> 24);
        if (use_opacity) {
            const int w = (opacity * (255 - t)) >> 16;
            M += (((w * 257) >> 1) * (L - M) + 16384) >> 15;
        } else if (t == 0) {
            M = L;
        } else {
            M += (((((255 - t) * 257) >> 1) * (L - M)) + 16384) >> 15;
        }
        mask[i] = (mask[i] & 0x00FFFFFFu) | uint32_t(std::clamp(M, 0, 255)) << 24;
    }
}

// One row of item pixels mixed into row `v` of the mask from column `h`.
void StampMaskRow(const brush_state_record& bsr, RIP::IPictureDatabase* db, int v, int h, int count,
                  const uint32_t* item, uint32_t* row, bool tint, bool use_opacity) {
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    if (!surface.read_mask_row(db, v, h, count, row)) return;
    MixMaskRow(bsr, row, item, count, tint, use_opacity);
    (void)surface.write_mask_row(db, v, h, count, row);
}

// How a row of item pixels is mixed into the target, fixed once per stamp.
struct MixRules {
    bool transparent = false; // the transparent-layer mix
    // Mixed by hand through the selection's mask beneath (a layer that keeps
    // its transparency, inside or outside a selection).
    bool mask_mix = false;
    int mode = 1;             // 1 no selection, 2 inside it, 3 outside it
    int q = 257;              // the stroke's opacity as a weight, 257 full
    int composite_mode = 1;   // the selection's part in the composite
    bool use_opacity = false;
    unsigned short opacity = 0xFFFF;
};

MixRules RulesFor(const brush_state_record& bsr, Picture::picture* target, bool use_opacity) {
    MixRules m;
    m.transparent = bsr.transparent_target != 0;
    m.mode = std::clamp(BrushHost::get().selection_draw_mode(), 1, 3);
    m.q = std::clamp<int>(bsr.opacity_257, 0, 257);
    m.opacity = use_opacity ? bsr.opacity_u16 : 0xFFFF;
    // The selection weighs the mix on the canvas itself, whose top byte is
    // its mask; a layer's top byte is its transparency.
    const bool on_canvas = target == static_cast<Picture::picture*>(Picture::main_drawing_buffer);
    m.composite_mode = on_canvas ? m.mode : 1;
    m.mask_mix = !m.transparent && !on_canvas && m.mode != 1;
    m.use_opacity = use_opacity;
    return m;
}

// Each item pixel's colour moved from the background colour by the grain,
// its top byte kept.
void TintRow(const brush_state_record& bsr, uint32_t* row, int count) {
    const unsigned short grain = bsr.grain_u16;
    for (int i = 0; i < count; ++i)
        row[i] = (Utility::mix_colors(bsr.bkg_color, row[i], grain) & 0x00FFFFFFu) |
                 (row[i] & 0xFF000000u);
}

int Channel(uint32_t w, int shift) { return int((w >> shift) & 0xFF); }

// Whether a mix reads the selection's mask beneath the target.
bool MixesThroughMask(const MixRules& m) {
    return (m.transparent || m.mask_mix) && m.mode != 1;
}

// The item's weight at a pixel inside (mode 2) or outside (3) the selection:
// the stroke's opacity, the selection's mask value `mv` and the item's
// opacity, 15 bits.
int MaskedWeight(const MixRules& m, int mv, int t) {
    const int64_t W = int64_t(m.q) * (m.mode == 2 ? mv : 255 - mv) * (255 - t) + 256;
    return int(W >> 9);
}

// The item row `src` mixed into `dst`; `mask` holds, for the mixes inside or
// outside a selection, the canvas beneath in its top bytes.
void MixRow(const MixRules& m, uint32_t* dst, const uint32_t* src, const uint32_t* mask, int count) {
    if (m.mask_mix) {
        // Each colour channel moves toward the item's; the top byte stays.
        for (int i = 0; i < count; ++i) {
            const int w = MaskedWeight(m, mask ? Channel(mask[i], 24) : 255, Channel(src[i], 24));
            if (w == 0) continue;
            const auto toward = [w](int x, int y) { return uint32_t(x + (((y - x) * w) >> 15)) & 0xFFu; };
            dst[i] = (dst[i] & 0xFF000000u) | toward(Channel(dst[i], 16), Channel(src[i], 16)) << 16 |
                     toward(Channel(dst[i], 8), Channel(src[i], 8)) << 8 | toward(Channel(dst[i], 0), Channel(src[i], 0));
        }
        return;
    }
    if (!m.transparent) {
        BrushHost::get().composite_item_row(dst, src, count, m.composite_mode, m.use_opacity, m.opacity);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int t = Channel(src[i], 24);
        int w = 0, cov = 0;
        if (m.mode == 1) {
            const int W = m.q * (255 - t);
            w = W >> 1;
            cov = W >> 8;
        } else {
            const int mv = mask ? Channel(mask[i], 24) : 255;
            const int64_t W = int64_t(m.q) * (m.mode == 2 ? mv : 255 - mv) * (255 - t) + 256;
            w = MaskedWeight(m, mv, t);
            cov = int(W >> 16);
        }
        if (w == 0) continue;
        int16_t tt = 0, r = 0, g = 0, b = 0;
        if (!trans_mask_load(dst[i], std::min(cov, 255), tt, r, g, b)) continue;
        const auto toward = [w](int x, int y) { return x + (((y - x) * w) >> 15); };
        dst[i] = trans_mask_encode(tt, toward(r, Channel(src[i], 16)), toward(g, Channel(src[i], 8)),
                                   toward(b, Channel(src[i], 0)));
    }
}

// Saves every cell of the stamp's plane under `r` (clipped) for undo: the
// target's colour plane, or the mask `mask` when it is painted; false when
// one could not be had or saved, and then nothing of the stamp may be
// painted.
bool SaveForUndo(Picture::picture* target, RIP::IPictureDatabase* mask, const Rect& r) {
    RIP::IPictureDatabase* db = mask != nullptr ? mask : target->pixel_db.get();
    if (db == nullptr) return false;
    if (r.bottom <= r.top || r.right <= r.left) return true;
    const int cellWidth = mask != nullptr ? kMaskCellWidth : Picture::kPaintCellSize;
    Picture::canvas* c = Picture::main_drawing_buffer;
    const bool save = BrushHost::get().main_drawing_undo() && !(c != nullptr && c->undo_suspended);
    Picture::undo_stack_entry* entry = c ? c->get_latest_active_undo() : nullptr;
    RIP::IPictureDatabase* saved = entry ? entry->undo_db.get() : nullptr;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    for (int row = r.top / Picture::kPaintCellSize; row <= (r.bottom - 1) / Picture::kPaintCellSize; ++row)
        for (int col = r.left / cellWidth; col <= (r.right - 1) / cellWidth; ++col)
            if (!surface.save_cell(db, col, row, save, saved)) return false;
    return true;
}

// A row buffer of the record grown to at least `count` pixels; null when
// the record has none or it cannot grow.
uint32_t* RowBuffer(StructuredCloneParams& nozzle, int which, int count) {
    auto* rows = static_cast<std::vector<uint32_t>*>(nozzle.item_buffers[which]);
    if (rows == nullptr) return nullptr;
    try {
        if (rows->size() < std::size_t(count)) rows->resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return rows->data();
}

int Rank(StructuredCloneParams& nozzle, int rank, int value, bool step) {
    const int n = std::max<int>(1, nozzle.rank_counts[rank]);
    if (value != kSequentialRank) return int((int64_t(std::clamp(value, 0, 65535)) * n) >> 16);
    int32_t* counter = nozzle.last_item[rank];
    if (counter == nullptr) return 0;
    if (step && ++*counter >= n) *counter = 0;
    return std::clamp<int32_t>(*counter, 0, n - 1);
}

bool DirectCopy(const brush_state_record& bsr, Picture::picture* target, const MaskPlace& mask_target,
                Picture::picture* source, Rect dest, Rect cell, Rect* out, StructuredCloneParams& nozzle,
                bool tint, bool use_opacity) {
    if (dest.bottom < 1 || dest.right < 1 || dest.top >= target->height || dest.left >= target->width) return false;
    if (dest.top < 0) cell.top = int16_t(cell.top - dest.top), dest.top = 0;
    if (dest.left < 0) cell.left = int16_t(cell.left - dest.left), dest.left = 0;
    if (dest.bottom > target->height) dest.bottom = target->height;
    if (dest.right > target->width) dest.right = target->width;
    const int count = dest.right - dest.left;
    uint32_t* item = RowBuffer(nozzle, 0, count);
    uint32_t* row = RowBuffer(nozzle, 1, count);
    uint32_t* mask = RowBuffer(nozzle, 2, count);
    if (item == nullptr || row == nullptr || mask == nullptr) return false;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    if (mask_target.db != nullptr) {
        // The item's luminance into the mask's values under it.
        const Rect m = mask_target.Clip(dest);
        if (!SaveForUndo(target, mask_target.db, m)) return false;
        *out = dest;
        const int across = m.right - m.left;
        const int top = cell.top + (m.top - mask_target.dv - dest.top);
        const int left = cell.left + (m.left - mask_target.dh - dest.left);
        for (int j = 0; j < m.bottom - m.top && across > 0; ++j) {
            if (!surface.read_row(source->pixel_db.get(), top + j, left, across, item)) continue;
            StampMaskRow(bsr, mask_target.db, m.top + j, m.left, across, item, row, tint,
                         use_opacity);
        }
        return true;
    }
    if (!SaveForUndo(target, nullptr, dest)) return false;
    *out = dest;
    const MixRules rules = RulesFor(bsr, target, use_opacity);
    const bool beneath = hose_place::MixesThroughMask(rules);
    // Rows of the layer's own pixels; the canvas beneath is read where they
    // lie on it.
    for (int j = 0; j < dest.bottom - dest.top; ++j) {
        const int v = dest.top + j;
        if (!surface.read_row(source->pixel_db.get(), cell.top + j, cell.left, count, item)) continue;
        if (tint) TintRow(bsr, item, count);
        if (!surface.read_row(target->pixel_db.get(), v, dest.left, count, row)) continue;
        if (beneath && !BrushHost::get().canvas_row_beneath(target, v + target->v, dest.left + target->h, count, mask))
            std::fill(mask, mask + count, 0xFF000000u);
        MixRow(rules, row, item, beneath ? mask : nullptr, count);
        (void)surface.write_row(target->pixel_db.get(), v, dest.left, count, row);
    }
    return true;
}

bool TurnedCopy(brush_engine& engine, const brush_state_record& bsr, Picture::picture* target, const MaskPlace& mask_target,
                Picture::picture* source, Rect cell, const int32_t* position, int angle, int scale, int item,
                Rect* out, StructuredCloneParams& nozzle, bool tint, bool use_opacity) {
    const int w = nozzle.item_width, h = nozzle.item_height;
    if (source->mip != nullptr && source->mip->LevelCount() > 0) cell = {0, 0, int16_t(h), int16_t(w)};
    int32_t x = position[0], y = position[1];
    if (nozzle.grid && scale > 1) {
        const double sw = double(w) * scale / 65536.0, sh = double(h) * scale / 65536.0;
        x = int32_t(std::clamp(std::floor(x / 65536.0 / sw + 0.5) * sw * 65536.0 + 0.5, -2147483648.0, 2147483647.0));
        y = int32_t(std::clamp(std::floor(y / 65536.0 / sh + 0.5) * sh * 65536.0 + 0.5, -2147483648.0, 2147483647.0));
    }
    const int32_t cx = int32_t(int64_t(cell.left) * 65536 + int64_t(w) * 32768 + 32768);
    const int32_t cy = int32_t(int64_t(cell.top) * 65536 + int64_t(h) * 32768 + 32768);
    Dadu& dadu = engine.dadu;
    Rect bounds = dadu.Prepare(cell, x, y, cx, cy, scale, angle);
    // The stepper's spans reach their right edge inclusive.
    bounds.right = int16_t(std::min<int>(bounds.right + 1, 32767));
    if (bounds.bottom < 1 || bounds.right < 1 || bounds.top >= target->height || bounds.left >= target->width)
        return false;
    bounds = {std::max<int16_t>(bounds.top, 0), std::max<int16_t>(bounds.left, 0),
              std::min<int16_t>(bounds.bottom, target->height), std::min<int16_t>(bounds.right, target->width)};
    const int width = bounds.right - bounds.left + 3;
    if (*nozzle.buffer_width < width) {
        for (int i = 0; i < 3; ++i)
            if (RowBuffer(nozzle, i, width) == nullptr) return false;
        *nozzle.buffer_width = width;
    }
    const bool into_mask = mask_target.db != nullptr;
    if (!SaveForUndo(target, mask_target.db, into_mask ? mask_target.Clip(bounds) : bounds)) return false;
    *out = bounds;
    dadu.RotatePictureClip(engine, bsr, target, source, cell, x, y, cx, cy, scale, angle, into_mask, tint,
                           use_opacity, item, nozzle);
    return true;
}

} // namespace hose_place
} // namespace

int hose_item_index(StructuredCloneParams& nozzle, int rank1, int rank2, int rank3, bool step) {
    const int ranks = std::clamp<int>(nozzle.index_rank, 1, 3);
    const int i1 = hose_place::Rank(nozzle, 0, rank1, step);
    if (ranks == 1) return i1;
    const int n1 = std::max<int>(1, nozzle.rank_counts[0]);
    const int i2 = hose_place::Rank(nozzle, 1, rank2, step);
    if (ranks == 2) return i1 + i2 * n1;
    const int n2 = std::max<int>(1, nozzle.rank_counts[1]);
    const int i3 = hose_place::Rank(nozzle, 2, rank3, step);
    return i1 + n1 * (i2 + i3 * n2);
}

bool structured_clone_store(brush_engine& engine, const ActiveBrush& brush, Picture::picture* target, const int32_t* position,
                            int rank1, int rank2, int rank3, int angle, int scale, Rect* out,
                            bool step, StructuredCloneParams& nozzle) {
    Picture::picture* source = nozzle.source;
    if (source == nullptr || target == nullptr || position == nullptr || out == nullptr) return false;
    const int w = nozzle.item_width, h = nozzle.item_height;
    if (w < 1 || h < 1 || nozzle.columns < 1 || nozzle.buffer_width == nullptr) return false;
    const hose_place::StampFlags flags = hose_place::FlagsFromBrush(brush);
    const bool use_opacity = flags.use_opacity, tint = flags.tint;
    // With a channel or layer mask current the items' luminance goes into it.
    const hose_place::MaskPlace mask_target = hose_place::MaskTarget(target);

    const int item = hose_item_index(nozzle, rank1, rank2, rank3, step);
    int top = int((int64_t(position[1]) + 32768) >> 16) - h / 2;
    int left = int((int64_t(position[0]) + 32768) >> 16) - w / 2;
    if (nozzle.grid) {
        top = h * ((top + h / 2) / h);
        left = w * ((left + w / 2) / w);
    }
    const int row = item / nozzle.columns, column = item % nozzle.columns;
    const int64_t cellTop = int64_t(row) * h, cellLeft = int64_t(column) * w;
    if (cellTop < 0 || cellLeft < 0 || cellTop + h > source->height || cellLeft + w > source->width) {
        EngineStrokeHost::get().stop_alert(hose_place::kItemOutsideNozzleAlert);
        return false;
    }
    const Rect cell = {int16_t(cellTop), int16_t(cellLeft), int16_t(cellTop + h), int16_t(cellLeft + w)};
    const int clampedTop = std::clamp(top, -32768 + h, 32767 - h), clampedLeft = std::clamp(left, -32768 + w, 32767 - w);
    *out = {0, 0, 0, 0};
    if (scale == 65536 && (angle & 0xFFFF) == 0) {
        const Rect dest = {int16_t(clampedTop), int16_t(clampedLeft), int16_t(clampedTop + h),
                           int16_t(clampedLeft + w)};
        return hose_place::DirectCopy(brush.BSR, target, mask_target, source, dest, cell, out,
                                      nozzle, tint, use_opacity);
    }
    return hose_place::TurnedCopy(engine, brush.BSR, target, mask_target, source, cell, position, angle,
                                  scale, item, out, nozzle, tint, use_opacity);
}

void output_image_hose_span(brush_engine& engine, const brush_state_record& bsr, Picture::picture* target, uint32_t* span,
                            int column, int row, int count, bool mask_target, bool tint,
                            bool use_opacity) {
    if (target == nullptr || span == nullptr || target->pixel_db.get() == nullptr) return;
    if (row < 0 || row >= target->height) return;
    if (column < 0) {
        span -= column;
        count += column;
        column = 0;
    }
    if (column + count > target->width) count = target->width - column;
    if (count <= 0) return;
    ImageHoseStore& hose = engine.hose;
    std::vector<uint32_t>& dst = hose.span_row(0);
    std::vector<uint32_t>& mask = hose.span_row(1);
    try {
        if (dst.size() < std::size_t(count)) dst.resize(std::size_t(count));
        if (mask.size() < std::size_t(count)) mask.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    // A turned item on a channel or layer mask mixes its luminance into the
    // mask as the straight copy does.
    if (mask_target) {
        const hose_place::MaskPlace place = hose_place::MaskTarget(target);
        if (place.db == nullptr) return;
        const Rect m = place.Clip({int16_t(row), int16_t(column), int16_t(row + 1), int16_t(column + count)});
        if (m.bottom <= m.top || m.right <= m.left) return;
        hose_place::StampMaskRow(bsr, place.db, m.top, m.left, m.right - m.left,
                                 span + (m.left - place.dh - column), dst.data(), tint,
                                 use_opacity);
        return;
    }
    if (tint) hose_place::TintRow(bsr, span, count);
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    if (!surface.read_row(target->pixel_db.get(), row, column, count, dst.data())) return;
    const hose_place::MixRules rules = hose_place::RulesFor(bsr, target, use_opacity);
    const bool beneath = hose_place::MixesThroughMask(rules);
    // The canvas beneath is read where the layer's row lies on it.
    if (beneath && !BrushHost::get().canvas_row_beneath(target, row + target->v, column + target->h, count, mask.data()))
        std::fill(mask.begin(), mask.begin() + count, 0xFF000000u);
    hose_place::MixRow(rules, dst.data(), span, beneath ? mask.data() : nullptr, count);
    (void)surface.write_row(target->pixel_db.get(), row, column, count, dst.data());
}

bool trans_mask_load(uint32_t word, int d, int16_t& t, int16_t& r, int16_t& g, int16_t& b) {
    if (d == 0) return false;
    d = std::clamp(d, 0, 255);
    const int tt = int(word >> 24);
    int rr = int((word >> 16) & 0xFF), gg = int((word >> 8) & 0xFF), bb = int(word & 0xFF);
    int out = tt;
    if (tt != 0) {
        const int e = 65535 - tt * 257;
        const auto seen = [e](int c) { return 255 - int(((int64_t(255 - c) * e) + 32768) >> 16); };
        rr = seen(rr);
        gg = seen(gg);
        bb = seen(bb);
        out = (d == 255 || tt == 255) ? 255 - d
                                      : (255 - d) - int(((int64_t(255 - tt) * (255 - d) * 257) + 32768) >> 16);
    }
    t = int16_t(out);
    r = int16_t(rr);
    g = int16_t(gg);
    b = int16_t(bb);
    return true;
}

uint32_t trans_mask_encode(int t, int r, int g, int b) {
    if (t != 0 && t != 255) {
        const int u = std::clamp(std::min({g, r, b, t}), 0, 254);
        const int v = 8355840 / (255 - u);
        const auto spread = [u, v](int c) { return std::clamp(int(((int64_t(c - u) * v) + 16384) >> 15), 0, 255); };
        r = spread(r);
        g = spread(g);
        b = spread(b);
        t = u;
    }
    const auto byte = [](int c) { return uint32_t(std::clamp(c, 0, 255)); };
    return byte(t) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace Zantiq::Orvella::Brush
