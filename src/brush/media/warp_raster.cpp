// The bilinear warp rasteriser.
#include "brush/media/warp_raster.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "brush/engine/brush_host.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_store.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "utility/fixed.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Brush {

namespace {

// Side of a picture tile in pixels. The tile callback also tells the two kinds of mask tile apart
// by comparing a tile's width with it.
constexpr int kWarpTile = 240;
// Fewest rows of a triangle's part worth spreading over worker threads.
constexpr int kParallelRows = 24;

Utility::CPoint2D add(Utility::CPoint2D a, Utility::CPoint2D b) { return {a.x + b.x, a.y + b.y}; }
Utility::CPoint2D scale(Utility::CPoint2D a, float k) { return {a.x * k, a.y * k}; }
float length(Utility::CPoint2D a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// P(s, t) of a quad.
Utility::CPoint2D at(Utility::CPoint2D A, Utility::CPoint2D B, Utility::CPoint2D C, Utility::CPoint2D D, float s, float t) {
    // Computes A + B·s + C·t + D·s·t, so s = t = 1 gives the corner opposite A as A + B + C + D.
    return add(add(A, scale(B, s)), add(scale(C, t), scale(D, s * t)));
}

// Turns four corners, given in order round the quad, into coefficients: s runs from p[0] to p[1],
// t from p[0] to p[3]. D is zero for a parallelogram, so `len` measures how far the quad is from
// one. Corners (0,0), (4,0), (6,4), (0,4) give B = (4,0), C = (0,4), D = (2,0) and a length of 2.
void quad(const Utility::CPoint2D* p, Utility::CPoint2D& A, Utility::CPoint2D& B, Utility::CPoint2D& C, Utility::CPoint2D& D, float& len) {
    A = p[0];
    B = {p[1].x - p[0].x, p[1].y - p[0].y};
    C = {p[3].x - p[0].x, p[3].y - p[0].y};
    D = {p[2].x - p[3].x + p[0].x - p[1].x, p[2].y - p[3].y + p[0].y - p[1].y};
    len = length(D);
}

// The warp and triangle a tile walk is drawing (the walk runs on the
// calling thread).
struct WalkRecord {
    CBilinearWarpRenderer* warp;
    const TBilinearTriangle* triangle;
    bool depth;
    // 0 draws colour, 2 a mask and 4 depth; the tile callback picks the plane and the pixel format
    // from it.
    int mode;
};
// Hands the record to the tile callback, whose parameters have no room for it. It points at a
// local of PictureRasterizeTriangle, so it holds only during a walk.
thread_local WalkRecord* t_walk = nullptr;

} // namespace

// A null target sends triangles to the block or mask of SetLowLevelContext instead of the
// picture's tiles. The threshold is the length of D, in the destination or the source, from which
// OutputWarp subdivides.
void CBilinearWarpRenderer::SetContext(Picture::picture* target, Picture::canvas* c, mask_entry* entry,
                                       float threshold) {
    target_ = target;
    canvas_ = c;
    entry_ = entry;
    threshold_ = threshold;
}

// `pixel` receives whole 32-bit words, `mask` single bytes, either from an 8-bit mask or from the
// top byte of a word. Both get `data` back and may be called from several worker threads at once,
// on different rows. A null procedure leaves its pixels untouched.
void CBilinearWarpRenderer::SetPixelProc(void* data, warp_pixel_proc pixel, warp_mask_proc mask) {
    data_ = data;
    pixel_proc_ = pixel;
    mask_proc_ = mask;
}

// Used for drawing only while the target is null. Block and mask exclude each other, so setting
// one clears the other. A null block gives empty bounds, and the tile origin of zero makes block
// and picture coordinates the same.
void CBilinearWarpRenderer::SetLowLevelContext(Utility::CPicture* block, bool topByte) {
    block_ = block;
    top_byte_ = topByte;
    mask_ = nullptr;
    bounds_ = Utility::CRect(0, 0, block ? block->height : 0, block ? block->width : 0);
    tile_x_ = tile_y_ = 0;
}

void CBilinearWarpRenderer::SetLowLevelContext(Utility::CMask8* mask) {
    mask_ = mask;
    block_ = nullptr;
    top_byte_ = false;
    bounds_ = Utility::CRect(0, 0, mask ? mask->height : 0, mask ? mask->width : 0);
    tile_x_ = tile_y_ = 0;
}

// Both quads must list their corners in the same order, since equal (s, t) pairs them up.
// `changed` is overwritten, not added to.
void CBilinearWarpRenderer::Render(const Utility::CPoint2D* destination, const Utility::CPoint2D* source,
                                   Utility::CRect& changed, bool depth) {
    TBilinearWarp warp;
    quad(destination, warp.A, warp.B, warp.C, warp.D, warp.lenD);
    quad(source, warp.A2, warp.B2, warp.C2, warp.D2, warp.lenD2);
    depth_counter_ = 0;
    OutputWarp(&warp, changed, depth);
}

// Draws a patch as two triangles, or first splits it into four while it is too far from a
// parallelogram. Triangles map the texture linearly, so smaller patches follow the bilinear warp
// more closely.
void CBilinearWarpRenderer::OutputWarp(TBilinearWarp* w, Utility::CRect& changed, bool depth) {
    ++depth_counter_;
    // The counter is 1 for the whole quad, so at most two splits happen, giving 16 patches. Each
    // split quarters the lengths: with a threshold of 1, a length of 10 becomes 2.5, then 0.625,
    // and is drawn. A length of 100 is still 6.25 after two splits and is drawn all the same.
    if (depth_counter_ <= 2 && (w->lenD >= threshold_ || w->lenD2 >= threshold_)) {
        static constexpr float kStarts[4][2] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
        for (int q = 0; q < 4; ++q) {
            const float s0 = kStarts[q][0], t0 = kStarts[q][1];
            TBilinearWarp part;
            part.A = at(w->A, w->B, w->C, w->D, s0, t0);
            // Substituting s0 + s/2 and t0 + t/2 into P(s, t) gives the quarter's coefficients: B
            // gains D·t0 and C gains D·s0 before halving, and D shrinks to a quarter.
            part.B = scale(add(w->B, scale(w->D, t0)), 0.5f);
            part.C = scale(add(w->C, scale(w->D, s0)), 0.5f);
            part.D = scale(w->D, 0.25f);
            part.lenD = w->lenD / 4;
            part.A2 = at(w->A2, w->B2, w->C2, w->D2, s0, t0);
            part.B2 = scale(add(w->B2, scale(w->D2, t0)), 0.5f);
            part.C2 = scale(add(w->C2, scale(w->D2, s0)), 0.5f);
            part.D2 = scale(w->D2, 0.25f);
            part.lenD2 = w->lenD2 / 4;
            if (q == 0) {
                OutputWarp(&part, changed, depth);
            } else {
                // Each call resets the rectangle it is given, so the later quarters need their
                // own, which is then merged. Passing `changed` again would lose the earlier
                // quarters.
                Utility::CRect more;
                OutputWarp(&part, more, depth);
                if (!more.IsEmpty()) {
                    if (changed.IsEmpty())
                        changed = more;
                    else
                        changed.Add(more);
                }
            }
        }
    } else {
        // The patch is cut along the diagonal from A + B to A + C. Both triangles build that edge
        // from the same sums, so they meet along it; only the second reaches the corner that
        // depends on D.
        TBilinearTriangle first{{w->A, add(w->A, w->B), add(w->A, w->C)},
                                {w->A2, add(w->A2, w->B2), add(w->A2, w->C2)}};
        PictureRasterizeTriangle(&first, changed, depth);
        TBilinearTriangle second{{add(w->A, w->C), add(w->A, w->B), add(add(w->A, w->B), add(w->C, w->D))},
                                 {add(w->A2, w->C2), add(w->A2, w->B2),
                                  add(add(w->A2, w->B2), add(w->C2, w->D2))}};
        Utility::CRect more;
        PictureRasterizeTriangle(&second, more, depth);
        if (!more.IsEmpty()) {
            if (changed.IsEmpty())
                changed = more;
            else
                changed.Add(more);
        }
    }
    // Restores the level for the next quarter, so that siblings are all split by the same rule.
    --depth_counter_;
}

// Draws one triangle with a linear texture mapping, without subdivision. `changed` is replaced by
// this triangle's rectangle.
void CBilinearWarpRenderer::RenderTriangle(const Utility::CPoint2D& d0, const Utility::CPoint2D& d1,
                                           const Utility::CPoint2D& d2, const Utility::CPoint2D& s0,
                                           const Utility::CPoint2D& s1, const Utility::CPoint2D& s2, Utility::CRect& changed,
                                           bool depth) {
    TBilinearTriangle t{{d0, d1, d2}, {s0, s1, s2}};
    PictureRasterizeTriangle(&t, changed, depth);
}

// Draws one triangle into the low-level block or mask, or, with a target, into every tile it
// touches, repeated for each wrap-around alias. `changed` receives bounding boxes, not the exact
// pixels painted.
void CBilinearWarpRenderer::PictureRasterizeTriangle(TBilinearTriangle* triangle, Utility::CRect& changed,
                                                     bool depth) {
    changed.Nullify();
    ++triangles_;
    if (target_ == nullptr) {
        // A low-level block: its own coordinates.
        if (block_ == nullptr && mask_ == nullptr) return;
        // Bounds and rectangles take their values as top, left, bottom, right, so each corner
        // enters as a box of no size with y before x.
        Utility::CBounds2D box;
        box.Nullify();
        for (const Utility::CPoint2D& p : triangle->d) box.Add(Utility::CBounds2D(p.y, p.x, p.y, p.x));
        box.ConvertToRect(changed);
        changed.Intersect(bounds_);
        RasterizeTriangle(triangle, 0, 0, nullptr, depth);
        return;
    }
    // The aliases shift this copy, so the caller's triangle stays as it was.
    TBilinearTriangle moved = *triangle;
    short alias = 0;
    for (;;) {
        Utility::CBounds2D box;
        box.Nullify();
        for (const Utility::CPoint2D& p : moved.d) box.Add(Utility::CBounds2D(p.y, p.x, p.y, p.x));
        Utility::CRect r;
        box.ConvertToRect(r);
        // A copy wholly off the picture is not drawn, but the loop still goes on to its aliases,
        // since one of them may land on the picture.
        if (r.right > 0 && r.bottom > 0 && r.left < target_->width && r.top < target_->height) {
            if (changed.IsEmpty())
                changed = r;
            else
                changed.Add(r);
            // Depth takes precedence over a drawing mask. Without depth, a mask of kind 1 to 4
            // takes the paint in place of the colour.
            const Brush::drawing_mask m = Brush::BrushHost::get().main_drawing_mask();
            const int mode = depth ? 4 : (m.present && m.kind >= 1 && m.kind <= 4) ? 2 : 0;
            // Only the visited area is clipped to the picture; `changed` keeps the unclipped box
            // and can reach past the edges.
            Rect visit = {int16_t(std::max(r.top, 0)), int16_t(std::max(r.left, 0)),
                          int16_t(std::min<int>(r.bottom, target_->height)),
                          int16_t(std::min<int>(r.right, target_->width))};
            Brush::contextinfo ctx;
            ctx.picture = target_;
            ctx.type = int16_t(mode == 4   ? Brush::kStoreDepth
                               : mode == 2 ? Brush::kStoreMask
                                           : Brush::kStorePixels);
            ctx.pen_rect = &visit;
            ctx.brush = brush_;
            WalkRecord record{this, &moved, depth, mode};
            // The previous record is put back after the walk, so a walk started inside another one
            // does not leave the outer without its record.
            WalkRecord* outer = t_walk;
            t_walk = &record;
            for_all_tiles_touching_rect(&ctx, RasterizeTriangleTileProc);
            t_walk = outer;
        }
        // The next alias of all three points, from the same alias index.
        short next = alias;
        // Every corner starts from its own copy of the same index, so all three take the same
        // alias and the triangle keeps its shape. If a corner has no further alias, the loop ends
        // and the partly moved copy is dropped.
        bool more = true;
        for (Utility::CPoint2D& p : moved.d) {
            short i = alias;
            if (!Brush::CBrush::NextWrapAroundAlias(i, p.x, p.y, target_)) more = false;
            next = i;
        }
        if (!more) break;
        alias = next;
    }
}

// Makes one tile the current low-level surface, saves it for undo, paints the triangle's share of
// it and then reports it written. The surface members are set only for the length of this call.
void CBilinearWarpRenderer::RasterizeTriangleTileProc(Brush::contextinfo* ctx,
                                                      Brush::tileinfo* info) {
    WalkRecord* record = t_walk;
    if (record == nullptr || ctx == nullptr || info == nullptr) return;
    CBilinearWarpRenderer& self = *record->warp;
    Picture::picture* p = ctx->picture;
    const bool save = Brush::BrushHost::get().main_drawing_undo() &&
                      !(Picture::main_drawing_buffer != nullptr && Picture::main_drawing_buffer->undo_suspended);
    uint32_t* words = nullptr;
    RIP::IPictureDatabase* db = nullptr;
    RIP::IPictureDatabase* saved = nullptr;
    // Mask drawing walks either a channel's 8-bit tiles (960 values a row)
    // or, for the picture's own mask, the top bytes of its 32-bit pixels.
    const bool mask8 = record->mode == 2 && info->width != int16_t(kWarpTile);
    bool touch_save = save;
    if (record->mode == 4) {
        // Plane 2 holds the depth, and its old tiles go to the depth store of the latest active
        // undo entry, not to the default place.
        words = info->words[2];
        db = info->database[2];
        if (save && self.canvas_ != nullptr) {
            Picture::undo_stack_entry* e = self.canvas_->get_latest_active_undo();
            if (e != nullptr) saved = e->plane3_db.get();
        }
        // Without a depth plane to save into, touch_tile would put the depth
        // tile where the colour plane's saved tiles go, and undo would give
        // it back to the colour plane: the tile is not painted instead.
        if (save && saved == nullptr) {
            Picture::PaintSurface::get().note_failure(Picture::pixel_status::unsaved);
            return;
        }
    } else {
        words = info->words[0];
        db = info->database[0];
        // Masks are saved whenever the stroke's undo is open.
        if (mask8) touch_save = Brush::BrushHost::get().main_drawing_undo();
    }
    if (words == nullptr || db == nullptr) return;
    // This has to come before the first pixel, or the undo copy would already contain the new
    // paint. When it fails, the tile is left unpainted.
    if (!Picture::PaintSurface::get().save_cell(db, info->col, info->row, touch_save, saved)) return;

    Utility::TKvoPixelBucket view{};
    view.pixels = words;
    if (view.pixels == nullptr) return;
    view.topDown = 1;
    view.valid = 1;
    // A 32-bit tile is 240 pixels square, 240 · 4 = 960 bytes a row. An 8-bit mask tile has its
    // own size and one byte per value.
    view.height = mask8 ? info->height : kWarpTile;
    if (mask8) {
        view.width = info->width;
        view.rowBytes = view.rowContentBytes = view.rowStep = info->width;
        view.bitsPerPixel = view.depth = 8;
        view.bytesPerPixel = 1;
    } else {
        view.width = kWarpTile;
        view.rowBytes = view.rowContentBytes = view.rowStep = kWarpTile * 4;
        view.bitsPerPixel = view.depth = 32;
        view.bytesPerPixel = 4;
    }
    // Only the wrapper that fits the tile is built. Both live on this call's stack, which is why
    // the member pointers to them are cleared at the end.
    std::optional<Utility::CPicture> block;
    std::optional<Utility::CMask8> bytes;
    if (mask8)
        bytes.emplace(&view);
    else
        block.emplace(&view);
    self.block_ = mask8 ? nullptr : &*block;
    self.mask_ = mask8 ? &*bytes : nullptr;
    // The picture's own mask shares its words with the colour, so only the top byte of each word
    // may be written.
    self.top_byte_ = record->mode == 2 && !mask8;
    self.bounds_ = Utility::CRect(0, 0, view.height, view.width);
    // Rows and columns are counted within the tile from here on; the tile's origin is kept to give
    // the pixel procedures and the grain their picture coordinates.
    self.tile_x_ = info->left;
    self.tile_y_ = info->top;

    TBilinearTriangle local = *record->triangle;
    // Only the destination corners move into the tile's coordinates; the texture coordinates do
    // not depend on the tile.
    for (Utility::CPoint2D& d : local.d) {
        d.x -= float(info->left);
        d.y -= float(info->top);
    }
    const bool offsets = p != static_cast<Picture::picture*>(self.canvas_) || record->depth || mask8;
    short ox = 0, oy = 0;
    Picture::picture* c = nullptr;
    if (offsets) {
        // The tile's origin is included here and taken off again in StripeBilinear. With a tile at
        // left = 480 and p->h = 30, ox is 510 and the pixel procedure gets 510 - 480 = 30.
        ox = short(info->left + p->h);
        oy = short(info->top + p->v);
        c = self.canvas_;
    }
    self.RasterizeTriangle(&local, ox, oy, c, record->depth);
    Picture::PaintSurface::get().cell_written(db, info->col, info->row);
    self.block_ = nullptr;
    self.mask_ = nullptr;
    self.top_byte_ = false;
}

// Scan-converts a triangle given in the surface's own coordinates. The corners are sorted by y;
// the long edge runs from top to bottom and faces the upper edge, then the lower one, and each row
// between them becomes one stripe.
void CBilinearWarpRenderer::RasterizeTriangle(const TBilinearTriangle* triangle, short ox, short oy,
                                              Picture::picture* c, bool depth) {
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3,
                     [&](int a, int b) { return triangle->d[a].y < triangle->d[b].y; });
    const Utility::CPoint2D top = triangle->d[order[0]], mid = triangle->d[order[1]], bot = triangle->d[order[2]];
    const Utility::CPoint2D sTop = triangle->s[order[0]], sMid = triangle->s[order[1]],
                   sBot = triangle->s[order[2]];
    // Rounding both ends up covers the rows from top up to, but not including, bottom: 2.3 to 5.0
    // gives rows 3 and 4. Triangles that meet at a horizontal line therefore do not both paint its
    // row.
    const short iTop = Utility::trueceiling(top.y), iMid = Utility::trueceiling(mid.y), iBot = Utility::trueceiling(bot.y);
    if (bounds_.bottom <= iTop || iBot == iTop) return;

    struct Edge {
        Utility::CPoint2D from, source;
        float dx, du, dv;
        void set(Utility::CPoint2D a, Utility::CPoint2D sa, Utility::CPoint2D b, Utility::CPoint2D sb) {
            from = a;
            source = sa;
            float dy = b.y - a.y;
            // The substitute for a zero height only keeps the division defined; a horizontal edge
            // covers no rows, so its slopes are not used.
            const float k = 1.0f / (dy == 0.0f ? 1.0f : dy);
            dx = (b.x - a.x) * k;
            du = (sb.x - sa.x) * k;
            dv = (sb.y - sa.y) * k;
        }
        // Evaluates the edge at a whole row, so the fraction between the corner and the first row,
        // and rows clipped away above, are accounted for.
        void at(float y, float& x, float& u, float& v) const {
            const float t = y - from.y;
            x = from.x + dx * t;
            u = source.x + du * t;
            v = source.y + dv * t;
        }
    };
    Edge longEdge, upper, lower;
    longEdge.set(top, sTop, bot, sBot);
    upper.set(top, sTop, mid, sMid);
    lower.set(mid, sMid, bot, sBot);
    // The sign tells on which side of the long edge the middle corner lies. Top (0,0), middle
    // (0,4), bottom (8,8) give 8·4 - 0·8 = 32: the long edge is at x = 4 in row 4, so the short
    // edges are on the left. Zero means the corners are in line and there is no area.
    const float cross = (bot.x - top.x) * (mid.y - top.y) - (mid.x - top.x) * (bot.y - top.y);
    if (cross == 0.0f) return;
    const bool shortLeft = cross > 0;

    auto part = [&](const Edge& shortEdge, short first, short end) {
        if (first >= end) return;
        TBilinearStripeState state;
        state.ox = ox;
        state.oy = oy;
        state.canvas = c;
        state.row = first;
        float xs, us, vs, xl, ul, vl;
        shortEdge.at(float(first), xs, us, vs);
        longEdge.at(float(first), xl, ul, vl);
        StripeDeltas deltas;
        // Side A must be the left one, because StripeBilinear walks from xA to xB and draws
        // nothing if they are reversed. The deltas are swapped along with the values.
        if (shortLeft) {
            state.xA = xs, state.uA = us, state.vA = vs;
            state.xB = xl, state.uB = ul, state.vB = vl;
            deltas = {shortEdge.dx, shortEdge.du, shortEdge.dv, longEdge.dx, longEdge.du, longEdge.dv};
        } else {
            state.xA = xl, state.uA = ul, state.vA = vl;
            state.xB = xs, state.uB = us, state.vB = vs;
            deltas = {longEdge.dx, longEdge.du, longEdge.dv, shortEdge.dx, shortEdge.du, shortEdge.dv};
        }
        // A handful of rows costs less on this thread than waking the workers.
        const bool parallel = multicore_ && end - first >= kParallelRows;
        // A copy, because DoStripeParallel moves the row it is given on to the end.
        short row = first;
        if (parallel)
            DoStripeParallel(state, row, end, deltas, depth);
        else
            Rows(state, first, end, deltas, depth);
    };
    const short upperFirst = short(std::max<int>(iTop, bounds_.top));
    const short upperEnd = short(std::min<int>(iMid, bounds_.bottom));
    part(upper, upperFirst, upperEnd);
    // If the middle corner is above the bounds, upperEnd is less than upperFirst and the lower
    // part must start at the bounds. With bounds from 0, iTop = -10, iMid = -4 and iBot = 6, the
    // upper part is empty and the lower one covers rows 0 to 5.
    const short lowerFirst = std::max(upperFirst, upperEnd);
    part(lower, lowerFirst, short(std::min<int>(iBot, bounds_.bottom)));
}

// Paints the rows in order on this thread. The state must hold the edge values of row `first`; it
// is passed by value, so the caller's stays unchanged.
void CBilinearWarpRenderer::Rows(TBilinearStripeState state, short first, short end,
                                 const StripeDeltas& deltas, bool depth) const {
    for (short y = first; y < end; ++y) {
        state.row = y;
        StripeBilinear(state, depth);
        state.xA += deltas.xA;
        state.uA += deltas.uA;
        state.vA += deltas.vA;
        state.xB += deltas.xB;
        state.uB += deltas.uB;
        state.vB += deltas.vB;
    }
}

// Paints the same rows as Rows, but first lists the state of every row and then shares the list
// among the workers. On return `state` and `row` stand just past the last row.
void CBilinearWarpRenderer::DoStripeParallel(TBilinearStripeState& state, short& row, short end,
                                             const StripeDeltas& deltas, bool depth) const {
    if (row >= end) return;
    // The states are stepped serially, so every row starts from exactly the
    // values the serial walk gives it.
    stripes_.clear();
    // The list is a member, reused from call to call, so one renderer must not run this on two
    // threads at the same time.
    stripes_.reserve(size_t(end - row));
    TBilinearStripeState s = state;
    for (short y = row; y < end; ++y) {
        s.row = y;
        stripes_.push_back(s);
        s.xA += deltas.xA;
        s.uA += deltas.uA;
        s.vA += deltas.vA;
        s.xB += deltas.xB;
        s.uB += deltas.uB;
        s.vB += deltas.vB;
    }
    // Each stripe is a different row, so no two workers write the same pixel and their order does
    // not matter.
    const int n = int(stripes_.size());
    // The workers read the stripes, the renderer's fixed target and the
    // pixel procedures' data (a mapped stroke's paint inputs, taken before
    // the render).
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) StripeBilinear(stripes_[size_t(i)], depth);
    state = s;
    row = end;
}

// Paints one row between its two edges, clipped to the bounds, stepping the texture coordinates
// linearly. It changes no member, as the workers run it concurrently.
void CBilinearWarpRenderer::StripeBilinear(const TBilinearStripeState& st, bool depth) const {
    // Rounding up at both ends paints xA <= x < xB: 2.3 to 6.0 gives columns 3, 4 and 5, and
    // column 6 is left to the neighbour.
    const int xs = std::max<int>(Utility::trueceiling(st.xA), bounds_.left);
    const int xe = std::min<int>(Utility::trueceiling(st.xB), bounds_.right);
    if (xe <= xs || st.row < bounds_.top || st.row >= bounds_.bottom) return;
    const float span = st.xB - st.xA;
    const float k = 1.0f / (span == 0.0f ? 1.0f : span);
    const float du = (st.uB - st.uA) * k, dv = (st.vB - st.vA) * k;
    // Moves the texture from the exact edge to the first painted column, including columns clipped
    // away: xA = -10 with xs = 0 advances it by 10 steps.
    float u = st.uA + (float(xs) - st.xA) * du;
    float v = st.vA + (float(xs) - st.xA) * dv;
    const int count = xe - xs;
    unsigned char grainBuffer[256];
    std::vector<unsigned char> grainLarge;
    unsigned char* grain = grainBuffer;
    // The stack buffer is enough for a 240-pixel tile; wider runs, as in 8-bit mask tiles or large
    // blocks, need the heap.
    if (count > 256) {
        grainLarge.assign(size_t(count), 0);
        grain = grainLarge.data();
    } else {
        std::fill(grainBuffer, grainBuffer + count, 0);
    }
    // Grain is looked up by picture position, so it continues across tile borders. Without a
    // source, or when it returns null for the row, the grain stays 0. It is called from the worker
    // threads too.
    if (grain_) {
        if (const unsigned char* row = grain_(xs + tile_x_, st.row + tile_y_, count))
            std::copy(row, row + count, grain);
    }
    const short oxT = short(st.ox - tile_x_), oyT = short(st.oy - tile_y_);
    for (int x = xs; x < xe; ++x) {
        const unsigned char g = grain[x - xs];
        const short px = short(x + tile_x_), py = short(st.row + tile_y_);
        if (block_ != nullptr) {
            auto* word = reinterpret_cast<unsigned int*>(block_->Row(st.row)) + x;
            if (!top_byte_) {
                if (pixel_proc_) pixel_proc_(data_, word, g, u, v, px, py, oxT, oyT, st.canvas, depth);
            } else if (mask_proc_) {
                // Byte 3 of the word in memory is its top byte on a little-endian machine; the
                // other three are not touched.
                mask_proc_(data_, reinterpret_cast<unsigned char*>(word) + 3, g, u, v, px, py, oxT, oyT,
                           st.canvas, depth);
            }
        } else if (mask_ != nullptr && mask_proc_) {
            mask_proc_(data_, mask_->Row(st.row) + x, g, u, v, px, py, oxT, oyT, st.canvas, depth);
        }
        u += du;
        v += dv;
    }
}

} // namespace Zantiq::Orvella::Brush
