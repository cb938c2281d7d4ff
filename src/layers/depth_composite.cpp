// The depth composite of a document's rows and the preview of an effect. The
// depth words carry the lighting weights; the preview is the document
// composited while one picture shows the effect's result instead of its
// stored pixels.
//
// Heights follow the window's impasto model (surface_light.h). The weight in
// the top byte of a depth word says how much of the surface light shows at a
// pixel; the light of the rows follows the window, which lights every pixel,
// so the weights are for the callers that ask for the depth composite.
#include <algorithm>
#include <cstring>

#include "layers/composite_walk.h"
#include "layers/row_composite.h"
#include "layers/surface_light.h"
#include "picture/display_services.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "rip/orvella_rip.h"

namespace Zantiq::Orvella::Layers {

bool RowCompositor::depth_span(Picture::canvas* c, const depth_request& q, int row, int column, int length,
                               uint32_t* out) {
    if (c == nullptr || out == nullptr || !ready() || length < 0 || length > kMaxSpan + 1)
        return false;
    std::fill(out, out + length, kDepthRowFill);
    if (row < 0 || row >= c->height) return true;
    if ((q.canvas_always || !(c->flags & Picture::kCruiserHidden)) && c->depth_db.valid()) {
        if (!ReadRow(c->depth_db, row, column, length, mItem)) return false;
        add_picture_depth(out, mItem, length);
    }
    bool ok = true;
    auto visit = [&](Picture::cruiser* item, Picture::cruiser*) {
        if (!ok || (item->flags & Picture::kCruiserHidden) || item->kind == Picture::kCruiserText) return;
        auto* p = dynamic_cast<Picture::picture*>(item);
        if (p == nullptr) return;
        const span_clip k = ClipSpan(item->bounds, p, row, column, length);
        if (k.count <= 0) return;
        auto* l = dynamic_cast<Picture::layer*>(item);
        const short method = l ? l->depth_method : 0;
        const bool heights = p->has_impasto_heights();
        if (heights) {
            const bool colours = method == kDepthWithPaint && p->pixel_db.valid();
            if (!ReadRow(p->depth_db, k.sourceRow, k.sourceColumn, k.count, mItem) ||
                (colours && !ReadRow(p->pixel_db, k.sourceRow, k.sourceColumn, k.count, mItem2))) {
                ok = false;
                return;
            }
            merge_layer_depth(method, out + k.offset, mItem, colours ? mItem2 : nullptr, k.count);
        }
        if (!q.weights || !p->pixel_db.valid()) return;
        // The weight: a layer with heights shows the light where it paints,
        // any other hides the light below where it is opaque.
        if (!ReadRow(p->pixel_db, k.sourceRow, k.sourceColumn, k.count, mItem2)) {
            ok = false;
            return;
        }
        const bool raises = heights && method != 0;
        uint32_t* d = out + k.offset;
        for (int i = 0; i < k.count; ++i) {
            const uint32_t w = d[i] >> 24, t = mItem2[i] >> 24;
            const uint32_t weight = raises ? std::max(w, 255 - t) : std::min(w, t);
            d[i] = (d[i] & 0x00FFFFFFu) | weight << 24;
        }
    };
    WalkComposited(&c->children, 0, visit, q.stop);
    return ok;
}

bool RowCompositor::pb_get_depth_composited(Picture::canvas* c, Picture::cruiser* stop, int row, int column,
                                            int length, uint32_t* out) {
    if (c == nullptr || column < 0 || length < 0 || column + length > c->width) return false;
    depth_request q;
    q.stop = stop;
    q.weights = true;
    return depth_span(c, q, row, column, length, out);
}

bool RowCompositor::pb_get_composited_bitmap_preview(Picture::canvas* c, uint32_t* bitmap, int rows,
                                                     int width, const Rect& rect,
                                                     const uint32_t* preview, bool whole_layer,
                                                     Picture::picture* previewed) {
    if (c == nullptr || bitmap == nullptr || !ready() || rows <= 0 || width <= 0 ||
        width > kMaxSpan || rect.bottom - rect.top != rows || rect.right - rect.left != width ||
        (previewed != nullptr && preview == nullptr))
        return false;
    const uint32_t background = Registered<Picture::IDocumentWindows>::get().window_background_color();
    std::fill(bitmap, bitmap + size_t(rows) * size_t(width), background);
    const Rect part{std::max<int16_t>(rect.top, 0), std::max<int16_t>(rect.left, 0),
                    std::min<int16_t>(rect.bottom, c->height), std::min<int16_t>(rect.right, c->width)};
    if (part.top >= part.bottom || part.left >= part.right) return true;
    Picture::ICanvasDisplay& svc = Registered<Picture::ICanvasDisplay>::get();
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // While a layer mask is being edited the effect works on the mask, and
    // the previewed layer shows the preview as it is.
    const bool mask_edit = previewed != nullptr && svc.layer_mask_is_current(c, previewed);
    const int n = part.right - part.left;
    const size_t at = size_t(part.left - rect.left);
    composite_start();
    for (int y = part.top; y < part.bottom; ++y) {
        const size_t first = size_t(y - rect.top) * size_t(width) + at;
        uint32_t* out = bitmap + first;
        const uint32_t* shown = preview ? preview + first : nullptr;
        if (previewed == c) {
            std::memcpy(out, shown, size_t(n) * 4);
        } else if (!ReadRow(c->pixel_db, y, part.left, n, out)) {
            return false;
        }
        bool ok = true;
        span_state s;
        auto combine = [&](Picture::cruiser* item, const uint32_t* from, const span_clip& k) {
            model.float_combine_setup(item, false, false);
            RIP::IRIP::SetCombineCoordinates(part.left + k.offset, y);
            RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc();
            if (proc == nullptr) {
                ok = false;
                return;
            }
            proc(out + k.offset, const_cast<uint32_t*>(from), short(k.count));
        };
        auto visit = [&](Picture::cruiser* item, Picture::cruiser*) {
            if (!ok || (item->flags & Picture::kCruiserHidden)) return;
            if (item->kind == Picture::kCruiserShape || item->kind == Picture::kCruiserText) {
                composite_vector(item, y, part.left, n, out, s);
                return;
            }
            auto* p = dynamic_cast<Picture::picture*>(item);
            if (p == nullptr) return;
            if (p != previewed) {
                const span_clip k = ClipSpan(item->bounds, p, y, part.left, n);
                if (k.count <= 0) return;
                if (!ReadRow(p->pixel_db, k.sourceRow, k.sourceColumn, k.count, mItem)) {
                    ok = false;
                    return;
                }
                combine(item, mItem, k);
                return;
            }
            if (whole_layer) {
                // The effect covers the layer's whole planes.
                const Rect planes{p->v, p->h, int16_t(p->v + p->height), int16_t(p->h + p->width)};
                const span_clip k = ClipSpan(planes, p, y, part.left, n);
                if (k.count > 0) combine(item, shown + k.offset, k);
                return;
            }
            const span_clip k = ClipSpan(item->bounds, p, y, part.left, n);
            if (k.count <= 0) return;
            if (item->view_mask || mask_edit) {
                std::memcpy(out + k.offset, shown + k.offset, size_t(k.count) * 4);
                return;
            }
            // The effect changes colours; the layer keeps its transparency.
            if (!ReadRow(p->pixel_db, k.sourceRow, k.sourceColumn, k.count, mItem)) {
                ok = false;
                return;
            }
            for (int i = 0; i < k.count; ++i)
                mItem2[i] = (shown[k.offset + i] & 0x00FFFFFFu) | (mItem[i] & 0xFF000000u);
            combine(item, mItem2, k);
        };
        WalkComposited(&c->children, 0, visit);
        if (!ok) return false;
        if (lighting(c) != nullptr) {
            depth_request q;
            q.canvas_always = true;
            if (!light_row(c, y, part.left, n, out, q)) return false;
        }
    }
    composite_start();
    return true;
}

} // namespace Zantiq::Orvella::Layers
