// Composites other than the whole row: below a layer, down a column, of a
// rectangle and of one layer alone. What lies below a given layer is what the
// brush and plug-ins read; a rectangle goes into a bitmap; one layer alone is
// what a layered export writes.
//
// Each builds on the row composite: the same walk, clipping, wet paint and
// composite set-up, so a column or a rectangle shows exactly the pixels the
// rows show. The below and column forms always read the canvas, hidden or
// not, and apply neither layer masks nor the final passes over the mask bytes.
#include <algorithm>
#include <cstring>

#include "layers/composite_walk.h"
#include "layers/row_composite.h"
#include "layers/surface_light.h"
#include "picture/display_services.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Layers {

bool RowCompositor::below_span(Picture::canvas* c, Picture::cruiser* stop, int row, int column, int length,
                               uint32_t* out, bool vectors_need_raster, bool column_form) {
    if (c == nullptr || out == nullptr || !ready()) return false;
    if (length < 0 || length > kMaxSpan || row < 0 || row >= c->height || column < 0 ||
        column + length > c->width)
        return false;
    if (!get_wet_combined(c, row, column, length, out)) return false;
    span_state s;
    s.stop = stop;
    s.masks = false;
    s.final_pass = false;
    s.vectors_need_raster = vectors_need_raster;
    s.text_always = true;
    s.canvas_always = true;
    s.lit = !column_form;
    return composite(c, row, column, length, out, s);
}

bool RowCompositor::pb_get_composited_below_floater(Picture::canvas* c, Picture::cruiser* layer, int row, int column,
                                                    int length, uint32_t* out) {
    if (c == nullptr || out == nullptr || length < 0 || length > kMaxSpan) return false;
    const int left = std::max(column, 0), right = std::min(column + length, int(c->width));
    const bool inside = row >= 0 && row < c->height && left < right;
    if (inside && left == column && right == column + length)
        return below_span(c, layer, row, column, length, out, false, false);
    // A span reaching past the canvas reads the canvas plane's fill there.
    if (!c->pixel_db.valid() ||
        !tile_store::get_row_extended(c->pixel_db.get(), row, column, length, out))
        return false;
    return !inside || below_span(c, layer, row, left, right - left, out + (left - column), false, false);
}

bool RowCompositor::light_column(Picture::canvas* c, Picture::cruiser* stop, int first_row, int column, int length,
                                 uint32_t* out) {
    const Picture::CEmap* record = lighting(c);
    if (record == nullptr) return true;
    // Each pixel is lit as the row through it is: by the heights of the pixel
    // on its left and of the pixel above (its own on the canvas's first row).
    // The heights two at a time: [left, this] of the row and of the row above.
    depth_request q;
    q.stop = stop;
    q.canvas_always = true;
    const int left = column > 0 ? column - 1 : 0, wide = column > 0 ? 2 : 1, skip = wide - 1;
    uint32_t above[2], here[2];
    if (first_row > 0 && !depth_span(c, q, first_row - 1, left, wide, above)) return false;
    for (int i = 0; i < length; ++i) {
        const int row = first_row + i;
        if (!depth_span(c, q, row, left, wide, here)) return false;
        light_span(*record, out + i, here + skip, row > 0 ? above + skip : here + skip, skip != 0, 1);
        std::copy(here, here + wide, above);
    }
    return true;
}

bool RowCompositor::pb_get_column_composited_below_floater(Picture::canvas* c, Picture::cruiser* layer, int first_row,
                                                           int column, int length, uint32_t* out) {
    if (c == nullptr || out == nullptr || length < 0 || length > kMaxSpan || first_row < 0 ||
        first_row + length > c->height)
        return false;
    for (int i = 0; i < length; ++i)
        if (!below_span(c, layer, first_row + i, column, 1, out + i, false, true)) return false;
    return light_column(c, layer, first_row, column, length, out);
}

bool RowCompositor::pb_get_column_composited(Picture::canvas* c, int first_row, int column, int length,
                                             uint32_t* out, bool vectors_need_raster) {
    if (c == nullptr || out == nullptr || length < 0 || length > kMaxSpan || first_row < 0 ||
        first_row + length > c->height)
        return false;
    for (int i = 0; i < length; ++i)
        if (!below_span(c, nullptr, first_row + i, column, 1, out + i, vectors_need_raster, true))
            return false;
    return light_column(c, nullptr, first_row, column, length, out);
}

bool RowCompositor::pb_get_composited_bitmap(Picture::canvas* c, uint32_t* bitmap, int rows, int row_width,
                                             const Rect& rect) {
    if (c == nullptr || bitmap == nullptr || !ready()) return false;
    const int height = rect.bottom - rect.top;
    if (rect.top < 0 || rect.left < 0 || height < 0 || height > rows || row_width <= 0 ||
        row_width > kMaxSpan || rect.right - rect.left > row_width || rect.bottom > c->height ||
        rect.left + row_width > c->width)
        return false;
    composite_start();
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* out = bitmap + size_t(y - rect.top) * size_t(row_width);
        if (!get_wet_combined(c, y, rect.left, row_width, out)) return false;
        span_state s;
        s.final_pass = false;
        s.no_view_mask = true;
        s.extended = true;  // shapes and text are always drawn
        s.canvas_always = true;
        if (!composite(c, y, rect.left, row_width, out, s)) return false;
    }
    return true;
}

bool RowCompositor::pb_get_layer_rendered(Picture::canvas* c, Picture::picture* p, int row, int column, int length,
                                          uint32_t* out) {
    if (c == nullptr || p == nullptr || out == nullptr || !ready() || length < 0 ||
        !p->pixel_db.valid())
        return false;
    // A long span in pieces; each piece reads the heights on its left afresh.
    for (; length > kMaxSpan; length -= kMaxSpan, column += kMaxSpan, out += kMaxSpan)
        if (!pb_get_layer_rendered(c, p, row, column, kMaxSpan, out)) return false;
    // Outside its planes a layer reads as their fill.
    if (!tile_store::get_row_extended(p->pixel_db.get(), row, column, length, out)) return false;
    if (row >= 0 && row < p->height && column >= 0 && column + length <= p->width)
        apply_picture_wet_paint(p, row, column, length, out, mDepth);
    const Picture::CEmap* record = lighting(c);
    auto* l = dynamic_cast<Picture::layer*>(p);
    const bool whole = p == c || l == nullptr;
    const short method = l ? l->depth_method : 0;
    if (record == nullptr || !p->has_impasto_heights() || (!whole && method == 0)) return true;
    // The picture's own heights: the canvas's added to the flat level, a
    // layer's merged by its depth method.
    const int left = column - 1, wide = length + 1;
    auto heights = [&](int y, uint32_t* depth) {
        std::fill(depth, depth + wide, kDepthRowFill);
        if (!tile_store::get_row_extended(p->depth_db.get(), y, left, wide, mItem)) return false;
        if (whole) {
            add_picture_depth(depth, mItem, wide);
            return true;
        }
        const bool colours = method == kDepthWithPaint;
        if (colours && !tile_store::get_row_extended(p->pixel_db.get(), y, left, wide, mItem2))
            return false;
        merge_layer_depth(method, depth, mItem, colours ? mItem2 : nullptr, wide);
        return true;
    };
    if (!heights(row, mDepth) || (row > 0 && !heights(row - 1, mLastDepth))) return false;
    // The picture's first row counts as level, as the canvas's does in the
    // rows; so does the first pixel of a span from column 0.
    light_span(*record, out, mDepth + 1, row > 0 ? mLastDepth + 1 : mDepth + 1, column > 0, length);
    // The depth rows were the cache's.
    composite_start();
    return true;
}

} // namespace Zantiq::Orvella::Layers
