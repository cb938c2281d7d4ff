// Scan conversion of document shapes into pixel blocks and layer tiles. Each
// render keeps its context on the stack and uses the calling thread's scan
// converter, Bezier evaluator and composite slot, so the display's bands may
// draw shapes on several threads at once.
#include "shapes/shape_render.h"

#include <algorithm>
#include <cstring>

#include "layers/collapse.h"
#include "layers/layer_view.h"
#include "layers/undo_layers.h"
#include "layers/vector_layers.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "picture/display_services.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_entry.h"
#include "rip/tile.h"
#include "rip/combine_setup.h"
#include "shapekernel/bezier_evaluator.h"
#include "shapekernel/scan_converter.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_stroke_outline.h"
#include "utility/composite.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Shapes {

namespace shapes_render_detail {

constexpr int32_t kFull = 0x10000;
// Spans composited through the raster store go through a line buffer of
// this many pixels, a wider span in pieces.
constexpr int kLineBufferPixels = 2048;
// composite_flat_color counts in 16 bits.
constexpr int kFlatPiece = 16384;

int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Coverage as a mask byte: 0 at full coverage, else 255 - (v >> 8) in 8 bits.
uint32_t MaskByte(int v) {
    v = std::clamp(v, 0, kFull);
    return v == kFull ? 0u : uint32_t(255 - ((v >> 8) & 0xFF));
}

struct render_context {
    uint32_t* base = nullptr; // the clipped block's top-left pixel
    int stride = 0;           // pixels from one row to the next
    int origin_x = 0, origin_y = 0; // the clipped block's place in the caller's block
    uint32_t colour = 0;
    bool opaque_colour = false;
    bool mask_only = false;
    int16_t method = 0;
    int32_t opacity = kFull;
};

void rsscanproc(void* context, int y, int x, int count, int* coverage) {
    auto* ctx = static_cast<render_context*>(context);
    uint32_t* row = ctx->base + size_t(y) * size_t(ctx->stride) + x;
    if (ctx->mask_only) {
        for (int i = 0; i < count; ++i) {
            const uint32_t m = std::min(row[i] >> 24, MaskByte(coverage[i]));
            row[i] = (row[i] & 0x00FFFFFFu) | (m << 24);
        }
        return;
    }
    if (ctx->opaque_colour) {
        for (int i = 0; i < count; ++i)
            row[i] = coverage[i] >= kFull ? ctx->colour : (ctx->colour & 0x00FFFFFFu) | (MaskByte(coverage[i]) << 24);
        return;
    }
    for (int i = 0; i < count; ++i) coverage[i] = std::clamp(coverage[i], 0, kFull);
    RIP::RIPCombineProc proc = ctx->method == 0 || ctx->method == 8 ? nullptr : RIP::RIPFloatCombine::GetFloatCombineProc();
    if (proc == nullptr) {
        for (int from = 0; from < count; from += kFlatPiece)
            Utility::composite_flat_color(ctx->method == 8 ? 0 : ctx->method, ctx->opacity,
                                 reinterpret_cast<CPixel*>(row + from), CPixel(ctx->colour), coverage + from,
                                 short(std::min(kFlatPiece, count - from)));
        return;
    }
    // The colour with each pixel's coverage as its transparency, through
    // the composite the raster store set up for this thread; the store
    // applies the opacity.
    uint32_t line[kLineBufferPixels];
    const uint32_t colour = ctx->colour & 0x00FFFFFFu;
    for (int from = 0; from < count; from += kLineBufferPixels) {
        const int n = std::min(kLineBufferPixels, count - from);
        for (int i = 0; i < n; ++i) line[i] = colour | (MaskByte(coverage[from + i]) << 24);
        RIP::RIPFloatCombine::SetCombineCoordinates(ctx->origin_x + x + from, ctx->origin_y + y);
        proc(row + from, line, short(n));
    }
}

// The shape's bounds record in order (the empty record becomes the whole
// plane). The layer code skips a shape outside its rectangle, which is taken
// from the same record, so the display and the composited rows clip alike.
Utility::CBounds OrderedBounds(const Picture::shape& s) {
    int32_t x0 = s.shape_param1, y0 = s.shape_param2, x1 = s.shape_param3, y1 = s.shape_param4;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return Utility::CBounds(y0, x0, y1, x1);
}

// The core of both entry points: `clip` in block pixels.
void RenderInto(Picture::shape* s, const Utility::COffsetAffine2D& transform, uint32_t* pixels, int rows,
                int columns, Utility::CRect clip, bool stroke, bool opaque_colour, bool mask_only) {
    if (s == nullptr || pixels == nullptr || rows <= 0 || columns <= 0) return;
    const uint16_t raw = uint16_t(stroke ? s->stroke_opacity : s->fill_opacity);
    if (raw == 0) return;
    clip.Intersect(Utility::CRect(0, 0, rows, columns));
    if (clip.IsEmpty() || clip.right == clip.left || clip.bottom == clip.top) return;

    Utility::CBounds box = OrderedBounds(*s);
    transform.TransformBounds(&box);
    const int64_t left = int64_t(box.left) >> 16, top = int64_t(box.top) >> 16;
    const int64_t right = (int64_t(box.right) + 0xFFFF) >> 16, bottom = (int64_t(box.bottom) + 0xFFFF) >> 16;
    if (right <= left || bottom <= top) return;
    if (right <= clip.left || left >= clip.right || bottom <= clip.top || top >= clip.bottom) return;
    Utility::CRect r(int(std::max<int64_t>(top, clip.top)), int(std::max<int64_t>(left, clip.left)),
            int(std::min<int64_t>(bottom, clip.bottom)), int(std::min<int64_t>(right, clip.right)));

    ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
    if (sc == nullptr) return;
    // Strokes fill under the non-zero rule whatever the shape's fill rule:
    // where an outline overlaps itself (a path crossing itself, a short
    // segment at a join) it stays covered.
    const bool nonzero = stroke || (s->flags & kShapePathEvenOdd) == 0;
    if (!sc->StartRender(nonzero, r.right - r.left, r.bottom - r.top)) return;
    if (stroke) OutlineSegments(sc, s, transform, r);
    else ShapeSegments(sc, s, transform, r);

    render_context ctx;
    ctx.base = pixels + size_t(r.top) * size_t(columns) + r.left;
    ctx.stride = columns;
    ctx.origin_x = r.left;
    ctx.origin_y = r.top;
    ctx.colour = stroke ? s->stroke_color : s->fill_color;
    ctx.opaque_colour = opaque_colour;
    ctx.mask_only = mask_only;
    ctx.method = stroke ? stroke_composite(*s) : fill_composite(*s);
    ctx.opacity = raw == 0xFFFF ? kFull : raw;
    if (!opaque_colour && !mask_only && ctx.method != 0 && ctx.method != 8)
        RIP::RIPFloatCombine::float_combine_setup_shapes(raw, ctx.method);
    sc->Render(&ctx, rsscanproc);
}

// Fill edges of one contour and its sub-shapes.
void ContourSegments(ShapeKernel::CScanConverterBase* sc, ShapeKernel::CBezierEvaluator* evaluator,
                     Picture::shape* s, const Utility::COffsetAffine2D& local, int bandHeight) {
    int count = 0;
    const bool locked = lock_shape(s);
    const control_point* records = shape_points(s, count);
    if (records != nullptr && count > 0) {
        const bool open = (s->flags & kShapePathOpen) != 0;
        const int segments = open ? count - 1 : count;
        for (int i = 0; i < segments; ++i) {
            const control_point& a = records[i];
            const control_point& b = records[i + 1];
            Utility::CFixedPoint2 pa, pb;
            local.Transform(a.point, pa);
            local.Transform(b.point, pb);
            const bool straight =
                (a.wing == a.point || a.wing == b.point) && (a.handle == a.point || a.handle == b.point);
            if (straight) {
                sc->AddEdge(pa.x, pa.y, pb.x, pb.y);
                continue;
            }
            Utility::CFixedPoint2 c1, c2;
            local.Transform(a.wing, c1);
            local.Transform(a.handle, c2);
            const int32_t minY = std::min({pa.y, pb.y, c1.y, c2.y});
            const int32_t maxY = std::max({pa.y, pb.y, c1.y, c2.y});
            // A curve wholly above or below the band crosses none of its rows.
            const int64_t topRow = int64_t(minY) >> 16, bottomRow = (int64_t(maxY) + 0xFFFF) >> 16;
            if (!(topRow < bandHeight && bottomRow >= 0)) continue;
            int16_t n = 0;
            Utility::CFixedPoint2* flat = nullptr;
            if (evaluator != nullptr) {
                evaluator->Evaluate(pa, c1, c2, pb, 0x4000);
                evaluator->GetBezier(&n, &flat);
            }
            if (n < 2 || flat == nullptr) {
                sc->AddEdge(pa.x, pa.y, pb.x, pb.y); // the chord keeps the loop closed
                continue;
            }
            for (int k = 1; k < n; ++k) sc->AddEdge(flat[k - 1].x, flat[k - 1].y, flat[k].x, flat[k].y);
        }
        if (open && count > 1) {
            Utility::CFixedPoint2 last, first;
            local.Transform(records[count - 1].point, last);
            local.Transform(records[0].point, first);
            sc->AddEdge(last.x, last.y, first.x, first.y);
        }
    }
    unlock_shape(s, locked);
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape)
            ContourSegments(sc, evaluator, static_cast<Picture::shape*>(c), local, bandHeight);
    }
}

// The bytes of the tiles that hold a rectangle of a layer's own pixels, the
// tiles tile_render_shape fills (whole tiles of kTileSize a side, four bytes
// a pixel, as the memory budget counts a picture's).
uint64_t TileBytes(int top, int left, int bottom, int right) {
    if (bottom <= top || right <= left) return 0;
    const uint64_t rows = uint64_t((bottom - 1) / RIP::kTileSize - top / RIP::kTileSize + 1);
    const uint64_t columns = uint64_t((right - 1) / RIP::kTileSize - left / RIP::kTileSize + 1);
    return rows * columns * uint64_t(RIP::kTileSize) * RIP::kTileSize * 4;
}

} // namespace shapes_render_detail

using namespace shapes_render_detail;

int16_t fill_composite(const Picture::shape& s) { return int16_t((s.flags >> 20) & 0x3F); }
int16_t stroke_composite(const Picture::shape& s) { return int16_t((s.flags >> 26) & 0x3F); }

void ShapeSegments(ShapeKernel::CScanConverterBase* sc, Picture::shape* s,
                   const Utility::COffsetAffine2D& transform, const Utility::CRect& band) {
    if (sc == nullptr || s == nullptr) return;
    Utility::COffsetAffine2D local = transform;
    local.Translate(Utility::CFixedVector2(Wrap32(-int64_t(band.left) * 65536), Wrap32(-int64_t(band.top) * 65536)));
    const int bandHeight = band.bottom > band.top ? band.bottom - band.top : 0;
    ContourSegments(sc, ShapeKernel::SharedBezierEvaluator(), s, local, bandHeight);
}

void render_shape(Picture::shape* s, const Rect& source, int16_t scale, uint32_t* pixels, int rows, int columns,
                  const Rect& destination, bool stroke, bool opaque_colour, bool mask_only) {
    if (scale < 1) return;
    Utility::COffsetAffine2D transform;
    const int32_t k = int32_t(kFull / scale);
    transform.a = transform.d = k;
    transform.dx = Wrap32(int64_t(destination.left) * 65536 - (int64_t(source.left) * 65536) / scale);
    transform.dy = Wrap32(int64_t(destination.top) * 65536 - (int64_t(source.top) * 65536) / scale);
    RenderInto(s, transform, pixels, rows, columns,
               Utility::CRect(destination.top, destination.left, destination.bottom, destination.right), stroke,
               opaque_colour, mask_only);
}

void screen_render_shape(Picture::shape* s, const Utility::COffsetAffine2D& transform, uint32_t* pixels,
                         int rows, int columns, const Rect& area, bool stroke) {
    Utility::COffsetAffine2D moved = transform;
    moved.Translate(Utility::CFixedVector2(Wrap32(int64_t(area.left) * 65536), Wrap32(int64_t(area.top) * 65536)));
    RenderInto(s, moved, pixels, rows, columns, Utility::CRect(area.top, area.left, area.bottom, area.right), stroke, false,
               false);
}

bool tile_render_shape(Picture::shape* s, Picture::layer* l, bool stroke) {
    if (s == nullptr || l == nullptr || !l->pixel_db.valid()) return false;
    RIP::IPictureDatabase* db = l->pixel_db.get();
    // The layer's rectangle in its own pixels.
    const int top = l->bounds.top - l->v, left = l->bounds.left - l->h;
    const int bottom = l->bounds.bottom - l->v, right = l->bounds.right - l->h;
    // Bounded before any tile is had: no side past the largest layer, no more
    // tiles than the memory the program may use.
    if (bottom - top > Picture::kMaxDocumentSide || right - left > Picture::kMaxDocumentSide) return false;
    if (TileBytes(top, left, bottom, right) > Picture::memory_budget()) return false;
    const uint32_t background = ((stroke ? s->stroke_color : s->fill_color) & 0x00FFFFFFu) | 0xFF000000u;
    if (bottom > top && right > left) {
        for (int row = top / RIP::kTileSize; row <= (bottom - 1) / RIP::kTileSize; ++row)
            for (int column = left / RIP::kTileSize; column <= (right - 1) / RIP::kTileSize; ++column) {
                RIP::ITile* tile = tile_store::load_tile(db, column, row);
                uint32_t* px = tile != nullptr ? tile_store::tile_pixels(tile) : nullptr;
                if (px == nullptr) return false;
                tile_store::lock_tile(tile);
                std::fill(px, px + RIP::kTileSize * RIP::kTileSize, background);
                const int t0 = std::max(top, row * RIP::kTileSize), t1 = std::min(bottom, (row + 1) * RIP::kTileSize);
                const int l0 = std::max(left, column * RIP::kTileSize), l1 = std::min(right, (column + 1) * RIP::kTileSize);
                const Rect source{int16_t(t0 + l->v), int16_t(l0 + l->h), int16_t(t1 + l->v), int16_t(l1 + l->h)};
                const Rect destination{int16_t(t0 - row * RIP::kTileSize), int16_t(l0 - column * RIP::kTileSize),
                                       int16_t(t1 - row * RIP::kTileSize), int16_t(l1 - column * RIP::kTileSize)};
                render_shape(s, source, 1, px, RIP::kTileSize, RIP::kTileSize, destination, stroke, true, false);
                tile_store::tile_changed(tile);
                tile_store::unlock_tile(tile);
            }
    }
    l->name = s->name;
    l->opacity = uint16_t(stroke ? s->stroke_opacity : s->fill_opacity);
    l->selected = false;
    return true;
}

bool rasterize_shape_into_layers(Picture::shape* s, Picture::layer** fill, Picture::layer** stroke) {
    if (fill == nullptr || stroke == nullptr) return false;
    *fill = *stroke = nullptr;
    if (s == nullptr) return false;
    const bool fills = (s->flags & Picture::kCruiserHasFill) != 0;
    const bool strokes = (s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width > 0;
    if ((!fills && !strokes) || s->point_count == 1) return false;
    shape_bounds(s);
    // The bounds in whole pixels, a pixel wider for the anti-aliased edges,
    // clipped to the current document (without one, to the largest there can
    // be) and held to the largest layer.
    const Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    const Rect plane = document != nullptr ? document->bounds : Rect{0, 0, Picture::kMaxDocumentSide, Picture::kMaxDocumentSide};
    const int top = std::max(s->bounds.top - 1, int(plane.top));
    const int left = std::max(s->bounds.left - 1, int(plane.left));
    const int bottom = std::min({s->bounds.bottom + 1, int(plane.bottom), top + Picture::kMaxDocumentSide});
    const int right = std::min({s->bounds.right + 1, int(plane.right), left + Picture::kMaxDocumentSide});
    // Nothing of the shape lies in the document.
    if (bottom <= top || right <= left) return true;
    const Rect r{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    // Both parts' layers are held at once.
    const uint64_t layerBytes = TileBytes(0, 0, bottom - top, right - left);
    if (layerBytes * ((fills ? 1 : 0) + (strokes ? 1 : 0)) > Picture::memory_budget()) return false;
    const auto make = [&](bool part, Picture::layer** out) {
        Picture::layer* l = Picture::make_picture_scrap(int16_t(r.bottom - r.top), int16_t(r.right - r.left), 0xFF000000u, false);
        if (l == nullptr) return false;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        if (!tile_render_shape(s, l, part)) {
            dispose_picture(l);
            return false;
        }
        l->composite_method = part ? stroke_composite(*s) : fill_composite(*s);
        *out = l;
        return true;
    };
    if (fills) orient_shape(s, 1);
    if ((fills && !make(false, fill)) || (strokes && !make(true, stroke))) {
        if (*fill != nullptr) dispose_picture(*fill);
        *fill = *stroke = nullptr;
        return false;
    }
    return true;
}

namespace shapes_render_detail {

// A shape in the document's tree replaced by one image layer of its pixels
// (the stroke merged over the fill), in its place, both recorded in the
// undo entry the caller opened.
bool ShapeToImageLayer(Picture::shape* s) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (s == nullptr || c == nullptr || s->link.next == nullptr) return false;
    Picture::layer *fill = nullptr, *stroke = nullptr;
    if (!rasterize_shape_into_layers(s, &fill, &stroke)) return false;
    // Nothing of it lies in the document: there are no pixels to convert.
    if (fill == nullptr && stroke == nullptr) return false;
    Picture::layer* result = fill != nullptr ? fill : stroke;
    if (fill != nullptr && stroke != nullptr) {
        // Both parts merged, each with its own opacity, into one layer over
        // their rectangle: the stroke over the fill.
        result = Picture::make_picture_scrap(int16_t(fill->bounds.bottom - fill->bounds.top),
                                    int16_t(fill->bounds.right - fill->bounds.left), 0xFF000000u, false);
        bool merged = result != nullptr;
        if (merged) {
            result->h = fill->h;
            result->v = fill->v;
            result->bounds = fill->bounds;
            result->opacity = 0xFFFF;
            merged = Layers::merge_temporary_layer(fill, result) && Layers::merge_temporary_layer(stroke, result);
        }
        dispose_picture(fill);
        dispose_picture(stroke);
        if (!merged) {
            if (result != nullptr) dispose_picture(result);
            return false;
        }
    }
    result->name = s->name;
    result->in_group = s->in_group;
    result->document_canvas = false;
    const bool selected = s->selected || c->selected_cruiser == s;
    replace_layer_for_undo(s, result);
    Layers::ILayerView& view = Registered<Layers::ILayerView>::get();
    view.item_removed(c, s);
    view.item_inserted(c, result, 0);
    if (selected) {
        result->selected = true;
        c->set_selected_cruiser(result);
    }
    view.layers_changed(c);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, result, nullptr);
    return true;
}

// The shapes' side of the vector layers; text and plug-in layers go to the
// side registered before (or the headless default).
class ShapeLayers final : public Layers::ChainedVectorLayers {
public:
    bool rasterize_shape(Picture::shape* s, Picture::layer** fill, Picture::layer** stroke) override {
        return rasterize_shape_into_layers(s, fill, stroke);
    }
    bool shape_to_floater(Picture::shape* s) override { return ShapeToImageLayer(s); }
};

// A shape is hit at a canvas pixel whose centre lies in its fill (when it
// has one) or in its stroke outline (when it has one).
class ShapeHits final : public Zantiq::Orvella::LayerOps::ChainedVectorHits {
public:
    bool shape_hit(Picture::shape* s, Point pt) override {
        if (s == nullptr) return false;
        const Utility::CFixedPoint2 p(Wrap32(int64_t(pt.h) * 65536 + 0x8000), Wrap32(int64_t(pt.v) * 65536 + 0x8000));
        if ((s->flags & Picture::kCruiserHasFill) != 0 && s->fill_opacity != 0 && pt_in_shape(p, s)) return true;
        return (s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_opacity != 0 && s->stroke_width > 0 &&
               pt_in_outline(p, s);
    }
};

// The display's shapes: every other question goes to the display behind.
class ShapeDisplay final : public Picture::ForwardingCanvasDisplay {
public:
    void screen_render_shape(Picture::shape* s, const Utility::COffsetAffine2D& m, uint32_t* buffer,
                             int rows, int columns, const Rect& r, bool stroke) override {
        Shapes::screen_render_shape(s, m, buffer, rows, columns, r, stroke);
    }
};

} // namespace shapes_render_detail

using namespace shapes_render_detail;

void install_shape_render() {
    static ShapeLayers vectorLayers;
    static ShapeHits hits;
    static ShapeDisplay display;
    join_chain(vectorLayers, &Layers::ChainedVectorLayers::behind);
    join_chain(hits, &Zantiq::Orvella::LayerOps::ChainedVectorHits::behind);
    join_chain(display, &Picture::ForwardingCanvasDisplay::behind);
}

} // namespace Zantiq::Orvella::Shapes
