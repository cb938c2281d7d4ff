// The row composite: the canvas row, then each layer in stacking order through
// its composite method, shapes and text drawn in place, wet paint and layer
// masks applied as the window applies them, and the impasto surface light.
//
// The layer walk follows the window's rules: groups are entered to any depth
// and composite nothing of their own; a hidden group hides its members; a
// private layer is shown only as the stroke companion of the layer below it
// (the window merges the companion into that layer first, and so do the rows).
// An image layer that holds members (a floating selection) is composited
// before them.
#include "layers/row_composite.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "layers/composite_walk.h"
#include "layers/surface_light.h"
#include "picture/canvas.h"
#include "picture/canvas_transforms.h"
#include "picture/display_services.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "utility/word_fill.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Layers {

void float_combine_setup(Picture::cruiser* item, bool keep_alpha, bool no_view_mask) {
    auto* l = dynamic_cast<Picture::layer*>(item);
    const unsigned short opacity = l ? l->opacity : 0xFFFF;
    const short method = l ? l->composite_method : 0;
    // A layer is masked by its own transparency. The masking-mode and
    // canvas-mask switches of the layer commands are not kept on layers yet,
    // so both stay off here and in the window alike.
    RIP::IRIP::float_combine_setup(opacity, item != nullptr && item->view_mask, method, true, false,
                              false, false, keep_alpha, no_view_mask);
}

int set_buffer_alpha(uint32_t* span, uint8_t value, int length) {
    for (int i = 0; i < length; ++i) span[i] = (span[i] & 0x00FFFFFFu) | uint32_t(value) << 24;
    return length;
}

// Wet paint, then marker paint, over a picture's row (the window's order).
void apply_picture_wet_paint(Picture::picture* p, int row, int column, int count, uint32_t* pixels,
                             uint32_t* scratch) {
    if (p->digital_wet == nullptr) return;
    Picture::ICanvasDisplay& svc = Registered<Picture::ICanvasDisplay>::get();
    Rect wet;
    if (!svc.wet_rect(p, wet)) return;
    const bool layerRule = !p->document_canvas;
    const struct {
        Picture::picture_database* db;
        int fringe;
    } kinds[2] = {{&p->wet_db, svc.global_wet_fringe()}, {&p->marker_db, 0}};
    for (const auto& kind : kinds) {
        if (!kind.db->valid() || !tile_store::get_row(kind.db->get(), row, column, count, scratch)) continue;
        svc.apply_wet_paint(p, layerRule, pixels, scratch, count, kind.fringe);
    }
}

// The layer mask: the window's tiles of mask bytes, 240 rows of 960.
void apply_layer_mask(Picture::cruiser* item, Picture::picture* p, int row, int column, int count, uint32_t* pixels,
                      Picture::picture* companion) {
    Picture::ICanvasDisplay& svc = Registered<Picture::ICanvasDisplay>::get();
    if (item == nullptr || p == nullptr || !svc.layer_mask_in_use(item)) return;
    // One row of mask values when the masks area serves rows; else the tiles.
    thread_local std::vector<uint8_t> values;
    if (count > 0 && values.size() < size_t(count)) values.resize(size_t(count));
    if (count > 0 && svc.layer_mask_row(p, p->v + row, p->h + column, count, values.data(), companion)) {
        for (int i = 0; i < count; ++i) {
            uint32_t& px = pixels[i];
            const uint32_t t = px >> 24;
            if (t == 255) continue;
            const uint32_t coverage = (uint32_t(values[size_t(i)]) * (255 - t)) >> 8;
            px = (px & 0x00FFFFFFu) | (255 - coverage) << 24;
        }
        return;
    }
    int done = 0;
    while (done < count) {
        const int x = column + done;
        const int tileLeft = x / RIP::kTileSize * RIP::kTileSize, tileTop = row / RIP::kTileSize * RIP::kTileSize;
        const int n = std::min(count - done, tileLeft + RIP::kTileSize - x);
        const uint8_t* bytes = svc.layer_mask_apply_tile(p, p->v + tileTop, p->h + tileLeft, companion);
        if (bytes != nullptr) {
            const uint8_t* m = bytes + size_t(row - tileTop) * 4 * RIP::kTileSize + (x - tileLeft);
            for (int i = 0; i < n; ++i) {
                uint32_t& px = pixels[done + i];
                const uint32_t t = px >> 24;
                if (t == 255) continue;
                const uint32_t coverage = (uint32_t(m[i]) * (255 - t)) >> 8;
                px = (px & 0x00FFFFFFu) | (255 - coverage) << 24;
            }
        }
        done += n;
    }
}

namespace {

// Spans of this many pixels plus the pixel on the left.
constexpr size_t kBufferPixels = kMaxSpan + 1;

} // namespace

bool RowCompositor::init() {
    if (ready()) return true;
    mPixels.reset(new (std::nothrow) uint32_t[4 * kBufferPixels]);
    mMaskRow.reset(new (std::nothrow) uint8_t[4 * kBufferPixels + 2]);
    if (!mPixels || !mMaskRow) {
        mPixels.reset();
        mMaskRow.reset();
        return false;
    }
    mItem = mPixels.get();
    mItem2 = mItem + kBufferPixels;
    mDepth = mItem2 + kBufferPixels;
    mLastDepth = mDepth + kBufferPixels;
    composite_start();
    return true;
}

bool RowCompositor::get_wet_combined(Picture::picture* p, int row, int column, int length, uint32_t* out) {
    if (p == nullptr || !ready() || length < 0 || length > kMaxSpan) return false;
    if (!ReadRow(p->pixel_db, row, column, length, out)) return false;
    apply_picture_wet_paint(p, row, column, length, out, mDepth);
    return true;
}

bool RowCompositor::pb_get_composited(Picture::canvas* c, int row, int column, int length, uint32_t* out,
                                      bool vectors_need_raster, bool keep_alpha,
                                      bool canvas_unmasked) {
    if (c == nullptr || out == nullptr || !ready()) return false;
    if (length < 0 || length > kMaxSpan || row < 0 || row >= c->height || column < 0 ||
        column + length > c->width)
        return false;
    span_state s;
    s.vectors_need_raster = vectors_need_raster;
    s.keep_alpha = keep_alpha;
    std::fill(out, out + length, 0xFFFFFFFFu);
    if (!(c->flags & Picture::kCruiserHidden)) {
        if (!get_wet_combined(c, row, column, length, out)) return false;
        if (canvas_unmasked)
            for (int i = 0; i < length; ++i) out[i] |= 0xFF000000u;
    } else if (keep_alpha) {
        s.copy_first = true;
    } else {
        s.hidden_canvas = true;
    }
    return composite(c, row, column, length, out, s);
}

bool RowCompositor::pb_get_composited_extended(Picture::canvas* c, int row, int column, int length,
                                               uint32_t* out) {
    if (c == nullptr || out == nullptr || !ready() || length < 0 || length > kMaxSpan) return false;
    const uint32_t background = Registered<Picture::IDocumentWindows>::get().window_background_color();
    if (row < 0 || row >= c->height || column >= c->width || column + length <= 0) {
        std::fill(out, out + length, background);
        return true;
    }
    if (column < 0) {
        std::fill(out, out - column, background);
        out -= column;
        length += column;
        column = 0;
    }
    if (column + length > c->width) {
        std::fill(out + (c->width - column), out + length, background);
        length = c->width - column;
    }
    span_state s;
    s.extended = true;
    std::fill(out, out + length, 0xFFFFFFFFu);
    if (!(c->flags & Picture::kCruiserHidden)) {
        if (!get_wet_combined(c, row, column, length, out)) return false;
    } else {
        s.hidden_canvas = true;
    }
    return composite(c, row, column, length, out, s);
}

bool RowCompositor::composite(Picture::canvas* c, int row, int column, int length, uint32_t* out,
                              span_state& s) {
    Utility::queue* head = &c->children;
    Utility::queue* first = head->next;
    // The canvas's own stroke companion lies at the bottom of its list.
    if ((c->flags & Picture::kCruiserCompanion) && first != head) {
        auto* companion = dynamic_cast<Picture::picture*>(Picture::cruiser::FromLink(first));
        if (companion && !(c->flags & Picture::kCruiserHidden) &&
            ReadRow(companion->pixel_db, row - companion->v, column - companion->h, length, mItem2)) {
            Registered<Picture::ICanvasDisplay>::get().float_combine_setup(companion, false, false);
            RIP::IRIP::SetCombineCoordinates(column, row);
            if (RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc()) proc(out, mItem2, short(length));
        }
    }
    auto visit = [&](Picture::cruiser* item, Picture::cruiser* companion) {
        if (s.failed) return;
        if (!composite_item(item, companion, row, column, length, out, s)) s.failed = true;
    };
    WalkComposited(head, 0, visit, s.stop);
    if (s.failed) return false;
    if (s.lit && lighting(c) != nullptr) {
        depth_request q;
        q.stop = s.stop;
        q.canvas_always = s.canvas_always;
        if (!light_row(c, row, column, length, out, q)) return false;
    }
    if (!s.final_pass) return true;
    if (s.hidden_canvas)
        for (int i = 0; i < length; ++i) out[i] |= 0xFF000000u;
    else if (s.liquid_ink)
        for (int i = 0; i < length; ++i) out[i] &= 0x00FFFFFFu;
    return true;
}

bool RowCompositor::composite_item(Picture::cruiser* item, Picture::cruiser* companion, int row,
                                   int column, int length, uint32_t* out, span_state& s) {
    if (item->flags & Picture::kCruiserHidden) return true;
    Picture::ICanvasDisplay& svc = Registered<Picture::ICanvasDisplay>::get();
    Picture::cruiser* shown = item;
    // A vector or plug-in layer with a layer mask in use is drawn through its
    // layer-mask cache, as the window draws it.
    if (s.masks && svc.layer_mask_in_use(item) &&
        (item->kind == Picture::kCruiserPlugin ||
         (item->kind != Picture::kCruiserImage && item->kind != Picture::kCruiserWaterColor)))
        if (Picture::picture* cache = svc.layer_mask_cache(item)) shown = cache;
    if (shown->kind == Picture::kCruiserShape || shown->kind == Picture::kCruiserText) {
        if (s.vectors_need_raster && !s.extended && !(shown->flags & Picture::kCruiserTempRaster) &&
            !(s.text_always && shown->kind == Picture::kCruiserText))
            return true;
        composite_vector(shown, row, column, length, out, s);
        return true;
    }
    auto* p = dynamic_cast<Picture::picture*>(shown);
    if (p == nullptr) return true;
    const span_clip k = ClipSpan(shown->bounds, p, row, column, length);
    if (k.count <= 0) return true;
    return composite_pixels(item, p, dynamic_cast<Picture::picture*>(companion), row, column, k.offset,
                            k.count, out, s);
}

bool RowCompositor::composite_pixels(Picture::cruiser* item, Picture::picture* p, Picture::picture* companion, int row,
                                     int column, int offset, int count, uint32_t* out,
                                     span_state& s) {
    Picture::ICanvasDisplay& svc = Registered<Picture::ICanvasDisplay>::get();
    const int sourceRow = row - p->v, sourceColumn = column + offset - p->h;
    if (!ReadRow(p->pixel_db, sourceRow, sourceColumn, count, mItem)) return false;
    // The stroke companion is merged into the layer's row first.
    if (companion && ReadRow(companion->pixel_db, row - companion->v,
                             column + offset - companion->h, count, mItem2)) {
        svc.float_combine_setup(companion, true, false);
        RIP::IRIP::SetCombineCoordinates(column + offset, row);
        if (RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc()) proc(mItem, mItem2, short(count));
    }
    apply_picture_wet_paint(p, sourceRow, sourceColumn, count, mItem, mDepth);
    if (s.copy_first) {
        std::memcpy(out + offset, mItem, size_t(count) * 4);
        s.copy_first = false;
    }
    if (item->kind == Picture::kCruiserLiquidInk) s.liquid_ink = true;
    if (s.masks) apply_layer_mask(item, p, sourceRow, sourceColumn, count, mItem, companion);
    Registered<Picture::ILayersModel>::get().float_combine_setup(p, s.keep_alpha, s.no_view_mask);
    RIP::IRIP::SetCombineCoordinates(column + offset, row);
    RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc();
    if (proc == nullptr) return false;
    proc(out + offset, mItem, short(count));
    s.hidden_canvas = false;
    return true;
}

void RowCompositor::composite_vector(Picture::cruiser* item, int row, int column, int length, uint32_t* out,
                                     span_state&) {
    if (!Intersects(item->bounds, row, column, length)) return;
    Picture::ICanvasDisplay& svc = Registered<Picture::ICanvasDisplay>::get();
    // A one-row buffer whose pixel (0, 0) is canvas (column, row).
    Utility::COffsetAffine2D map;
    map.Translate(Utility::CFixedVector2(-column * 65536, -row * 65536));
    const Rect all{0, 0, 1, int16_t(length)};
    if (item->kind == Picture::kCruiserShape) {
        auto* s = static_cast<Picture::shape*>(item);
        if (item->flags & Picture::kCruiserHasFill) svc.screen_render_shape(s, map, out, 1, length, all, false);
        if (item->flags & Picture::kCruiserHasStroke) svc.screen_render_shape(s, map, out, 1, length, all, true);
    } else if (auto* t = static_cast<Picture::text_cruiser*>(item); t->text) {
        svc.render_text(t->text, map, out, 1, length, all);
    }
}

bool RowCompositor::pb_get_vector_rendered(Picture::canvas* c, Picture::cruiser* item, int row, int column,
                                           int length, uint32_t* out) {
    if (c == nullptr || item == nullptr || out == nullptr || !ready() || length < 0 ||
        (item->kind != Picture::kCruiserShape && item->kind != Picture::kCruiserText))
        return false;
    for (; length > kMaxSpan; length -= kMaxSpan, column += kMaxSpan, out += kMaxSpan)
        if (!pb_get_vector_rendered(c, item, row, column, kMaxSpan, out)) return false;
    std::vector<uint32_t> black(size_t(length), 0u), white(size_t(length), 0x00FFFFFFu);
    // Drawn whether it is shown or not: the walk's rule for a hidden item is
    // lifted for the two rows.
    const uint32_t flags = item->flags;
    item->flags &= ~uint32_t(Picture::kCruiserHidden);
    span_state s;
    s.extended = true;
    span_state again = s;
    const bool drawn = composite_item(item, nullptr, row, column, length, black.data(), s) &&
                       composite_item(item, nullptr, row, column, length, white.data(), again);
    item->flags = flags;
    if (!drawn) return false;
    // Over black a channel is colour x cover, over white that plus 255 x
    // (1 - cover): the difference is what shows through.
    for (int i = 0; i < length; ++i) {
        int through = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            through += int((white[size_t(i)] >> shift) & 0xFF) - int((black[size_t(i)] >> shift) & 0xFF);
        const int cover = std::clamp(255 - (through + 1) / 3, 0, 255);
        uint32_t word = uint32_t(255 - cover) << 24;
        if (cover > 0)
            for (int shift = 0; shift <= 16; shift += 8) {
                const int over = int((black[size_t(i)] >> shift) & 0xFF);
                word |= uint32_t(std::min(255, (over * 255 + cover / 2) / cover)) << shift;
            }
        out[i] = word;
    }
    return true;
}

bool RowCompositor::depth_row(Picture::canvas* c, int row, int column, int length, uint32_t* out) {
    return depth_span(c, depth_request{}, row, column, length, out);
}

const Picture::CEmap* RowCompositor::lighting(Picture::canvas* c) const {
    if (c == nullptr || !c->impasto_enabled || !c->depth_db.valid()) return nullptr;
    const Picture::CEmap* record = Registered<Picture::ICanvasDisplay>::get().impasto_lighting(c);
    return record ? record : &Picture::default_emap();
}

bool RowCompositor::light_row(Picture::canvas* c, int row, int column, int length, uint32_t* out,
                              const depth_request& q) {
    // The row's heights from one pixel on the left, and those of the row
    // above, which the cache keeps while rows are read in order. The cache
    // holds `mLastLength` heights from `mLastColumn`: it serves a span only
    // when they cover every height the span reads, the pixel on its left
    // included, and were made for the same stop layer and canvas rule.
    const int left = column > 0 ? column - 1 : 0;
    const int wide = column > 0 ? length + 1 : length;
    const bool cached = mLastRow == row - 1 && mLastColumn == left && mLastLength >= wide &&
                        mLastStop == q.stop && mLastCanvasAlways == q.canvas_always;
    if (row > 0 && !cached)
        if (!depth_span(c, q, row - 1, left, wide, mLastDepth)) return false;
    if (!depth_span(c, q, row, left, wide, mDepth)) return false;
    const int skip = column > 0 ? 1 : 0;
    light_span(*lighting(c), out, mDepth + skip, row > 0 ? mLastDepth + skip : mDepth + skip,
               skip != 0, length);
    mLastRow = row;
    mLastColumn = left;
    mLastLength = wide;
    mLastStop = q.stop;
    mLastCanvasAlways = q.canvas_always;
    std::swap(mDepth, mLastDepth);
    return true;
}

} // namespace Zantiq::Orvella::Layers
