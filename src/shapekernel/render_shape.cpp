// Putting figures onto rasters. Every entry point finds the working rectangle
// (the figure's mapped box clipped to the caller's rectangle), views the
// destination through it, feeds the figure's edges to the scan converter
// relative to its top-left corner and composites the coverage rows with one of
// the span procedures at the end of this file.
#include "shapekernel/render_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/float_to_int.h"
#include "shapekernel/bezier_evaluator.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"
#include "shapekernel/shape_outline.h"
#include "utility/color_mix.h"
#include "utility/composite.h"
#include "utility/composite16.h"
#include "utility/coverage_blocks.h"
#include "utility/memory_blocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zantiq::Orvella::ShapeKernel {

namespace shape_render_detail {

// A quarter of a pixel in 16.16 (0x4000 / 0x10000 = 0.25), handed to the evaluator with each
// curve.
constexpr int kQuarterPixel = 0x4000;
// 1.0 in 16.16: whole coverage, and whole opacity where composite_mask8 compares against it.
constexpr int32_t kFull = 0x10000;

// -v pixels as a 16.16 offset, wrapping as the transform's own arithmetic does.
int32_t NegatedPixels(int32_t v) { return int32_t(0u - (uint32_t(v) << 16)); }

// The shift goes into a copy, so the caller's transform stays as it was. With working.left = 10
// the offset is -655360, which puts destination column 10 on column 0, where the view made by
// SubSlice begins as well.
Utility::CAffine2D RelativeTo(const Utility::CAffine2D& affine, const Utility::CRect& working) {
    Utility::CAffine2D local = affine;
    local.Translate(Utility::CFixedVector2(NegatedPixels(working.left), NegatedPixels(working.top)));
    return local;
}

// An inverted range counts as 0, and the difference is cut to 16 bits: 300 stays 300, while 40000
// becomes -25536, which the test for 0 or less in FindWorkingRect turns down.
int16_t Extent16(int32_t from, int32_t to) { return to < from ? 0 : int16_t(to - from); }

// A pixel in 16.16 from a float pixel value, to nearest (ties to even), held
// to 32 bits.
int32_t FloatToFixed(float pixels) { return SaturateToInt32(std::nearbyint(double(pixels) * 65536.0)); }

void Edge(CScanConverterBase* sc, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) { sc->AddEdge(a.x, a.y, b.x, b.y); }

// Coverage a little outside 0..1 is held to it before compositing.
void ClampCoverage(int* coverage, int count) {
    // The row is changed in place, so a span procedure does this before it hands the row on to a
    // compositing call.
    for (int i = 0; i < count; ++i) coverage[i] = std::clamp(coverage[i], 0, kFull);
}

// The working rectangle: the box mapped, grown by `grow` (16.16) on every side,
// in whole pixels, clipped to the clip and to the destination. False when
// nothing is to be drawn.
bool FindWorkingRect(Utility::CBounds box, const Utility::CAffine2D& affine, int32_t grow, const Utility::CRect& clip,
                     int32_t destinationWidth, int32_t destinationHeight, Utility::CRect& working) {
    // The box came by value, so mapping and growing it leave the caller's bounds alone. working is
    // written just before the true answer; on false it keeps what it held.
    if (box.IsEmpty()) return false;
    affine.TransformBounds(&box);
    // The growth comes after the mapping, so it counts in destination pixels; a negative inset
    // moves every side outwards.
    if (grow != 0) box.Inset(-grow, -grow);
    Utility::CRect r;
    box.ConvertToRect(r);
    // The size is tested before clipping, on the whole mapped box, so a figure can be refused here
    // even when the part of it inside the clip is small.
    if (Extent16(r.top, r.bottom) <= 0 || Extent16(r.left, r.right) <= 0) return false;
    Utility::CRect limit = clip;
    // CRect takes its sides as top, left, bottom, right, hence height before width. CBounds in
    // BoxOfPoints follows the same order.
    limit.Intersect(Utility::CRect(0, 0, destinationHeight, destinationWidth));
    if (r.Outside(limit)) return false;
    r.Intersect(limit);
    working = r;
    return true;
}

// The frame every entry point shares: edges(working) adds the figure's edges,
// paint(view, working) renders the converter into the view of the destination.
template <class Block, class Edges, class Paint>
void DrawFigure(CScanConverterBase* sc, const Utility::CBounds& box, const Utility::CAffine2D* affine,
                int32_t grow, Block* destination, const Utility::CRect* clip, bool nonzero, Edges&& edges,
                Paint&& paint) {
    // These tests also cover the callbacks: edges and paint dereference the converter and the
    // transform without asking again, and they run only after every test here has passed.
    if (sc == nullptr || affine == nullptr || destination == nullptr || clip == nullptr || !destination->valid) return;
    Utility::CRect working;
    if (!FindWorkingRect(box, *affine, grow, *clip, destination->width, destination->height, working)) return;
    Block view;
    Utility::CRect full(0, 0, destination->height, destination->width);
    // The view's pixel (0, 0) is the top-left corner of working. The edges are shifted by the same
    // corner, so the row and column a span procedure receives index the view directly.
    destination->SubSlice(&full, &working, &view);
    if (!view.valid) return;
    // The order is fixed: the converter is started with the winding rule and the size of the
    // rectangle, then takes the edges, then renders them in paint. If it cannot start, no edge is
    // added and the destination stays untouched.
    if (!sc->StartRender(nonzero, working.right - working.left, working.bottom - working.top)) return;
    edges(working);
    paint(view, working);
}

// The edges of one contour's fill and its children's.
void FillContourEdges(CScanConverterBase* sc, CBezierEvaluator* evaluator, const CShape* contour,
                      const Utility::CAffine2D& local, int16_t bandHeight) {
    // Walks the contour record by record. A closed contour of 4 records has 4 segments, the last
    // one returning to the start; an open one has 3, and the gap is bridged after the loop.
    // Anchors and controls are mapped first and flattened afterwards, so the evaluator's quarter
    // pixel is measured in the destination.
    const TControlPoint* records = contour->fPoints;
    const int count = contour->fCount;
    if (records != nullptr && count > 0) {
        const bool closed = contour->IsClosed();
        const bool closingCopy = contour->HasClosingCopy();
        const int segments = closed ? count : count - 1;
        for (int i = 0; i < segments; ++i) {
            const TControlPoint& a = records[i];
            // The closing segment ends at the extra record stored at index count when the contour
            // has one, otherwise at record 0. Reading records[count] is valid only under
            // HasClosingCopy.
            const TControlPoint& b = i + 1 < count ? records[i + 1] : closingCopy ? records[count] : records[0];
            Utility::CFixedPoint2 pa, pb;
            local.Transform(a.anchor, pa);
            local.Transform(b.anchor, pb);
            // With each control lying on one of the two anchors the curve never leaves its chord,
            // so a single edge replaces it and the evaluator is spared. The test compares the
            // unmapped points, where equality is exact.
            const bool straight = (a.c1 == a.anchor || a.c1 == b.anchor) && (a.c2 == a.anchor || a.c2 == b.anchor);
            if (straight) {
                Edge(sc, pa, pb);
                continue;
            }
            // Both controls of a segment are kept in its starting record, so ma gets its anchor
            // and two controls mapped, while mb needs just its anchor.
            TControlPoint ma = a, mb = b;
            ma.anchor = pa;
            local.Transform(a.c1, ma.c1);
            local.Transform(a.c2, ma.c2);
            mb.anchor = pb;
            Utility::CBounds curveBox;
            BezierBounds(&ma, &mb, &curveBox);
            Utility::CRect r;
            // The rows alone decide whether a curve is skipped. One lying left or right of the
            // rectangle is still added, because it can change the winding of pixels within the
            // band.
            curveBox.ConvertToRect(r);
            // A curve wholly above or below the band crosses none of its rows.
            if (!(r.top < bandHeight && r.bottom >= 0)) continue;
            // Starting from 0 and null makes a missing evaluator end in the same chord fallback as
            // an evaluation that yields no points.
            int16_t n = 0;
            Utility::CFixedPoint2* positions = nullptr;
            if (evaluator != nullptr) {
                evaluator->Evaluate(pa, ma.c1, ma.c2, pb, kQuarterPixel);
                evaluator->GetBezier(&n, &positions);
            }
            if (n < 2 || positions == nullptr) {
                // Without flattened points the chord stands in, so that the
                // contour's loop stays closed.
                Edge(sc, pa, pb);
                continue;
            }
            // n points give n - 1 edges, each starting where the one before it ended.
            for (int k = 1; k < n; ++k) Edge(sc, positions[k - 1], positions[k]);
        }
        // A fill needs closed loops, so an open contour gets a straight edge from its last anchor
        // back to its first. A single record has nothing to close.
        if (!closed && count > 1) {
            Utility::CFixedPoint2 last, first;
            local.Transform(records[count - 1].anchor, last);
            local.Transform(records[0].anchor, first);
            Edge(sc, last, first);
        }
    }
    // Children go into the same converter run with the same transform, so the winding rule sees
    // all contours together and an inner contour can cut a hole. They are visited even when this
    // contour has no records of its own.
    contour->ForEachChild([&](CShape* child) { FillContourEdges(sc, evaluator, child, local, bandHeight); });
}

// How far (16.16) a stroke may reach beyond its path: half the width, and as
// far as a miter tip may stand (the miter limit in half widths) or a square
// cap's corner (half the width times the square root of two), so that the
// working rectangle does not cut them off.
int32_t StrokeReach(const CShape& shape) {
    // For a stroke 4 pixels wide half is 0x20000, or 2 pixels. A square cap raises the reach to
    // 185364, about 2.83 pixels (92682 is the square root of two in 16.16), and a miter limit of
    // 4.0 raises it to 8 pixels. Adding 0xFFFF before the shift rounds upwards, so the reach is
    // not cut short.
    const int64_t half = shape.fStrokeWidth / 2;
    if (half <= 0) return int32_t(half);
    int64_t reach = half;
    if (shape.CapStyle() == kCapSquare) reach = (half * 92682 + 0xFFFF) >> 16;
    // Any join style other than round and bevel is treated as a miter here. A limit of 1.0 or less
    // cannot reach past half the width, so it is left out.
    if (shape.JoinStyle() != kJoinRound && shape.JoinStyle() != kJoinBevel && shape.fMiterLimit > 0x10000)
        reach = std::max(reach, (half * int64_t(shape.fMiterLimit) + 0xFFFF) >> 16);
    // The products are 64-bit; the cap of just under 8192 pixels brings the result back into 32
    // bits before the box is grown by it.
    return int32_t(std::min<int64_t>(reach, INT32_MAX / 4));
}

// n must be at least 1, because the box starts from the first point and widens from there.
Utility::CBounds BoxOfPoints(const Utility::CFixedPoint2* p, int n) {
    Utility::CBounds b(p[0].y, p[0].x, p[0].y, p[0].x);
    for (int i = 1; i < n; ++i) {
        b.left = std::min(b.left, p[i].x);
        b.right = std::max(b.right, p[i].x);
        b.top = std::min(b.top, p[i].y);
        b.bottom = std::max(b.bottom, p[i].y);
    }
    return b;
}

// mapped has room for 4 points, so n may not exceed 4. The index modulo n adds the edge from the
// last point back to the first, which closes the polygon.
void PolygonEdges(CScanConverterBase* sc, const Utility::CAffine2D& local,
                  const Utility::CFixedPoint2* points, int n) {
    Utility::CFixedPoint2 mapped[4];
    for (int i = 0; i < n; ++i) local.Transform(points[i], mapped[i]);
    for (int i = 0; i < n; ++i) Edge(sc, mapped[i], mapped[(i + 1) % n]);
}

} // namespace shape_render_detail

using namespace Zantiq::Orvella::ShapeKernel::shape_render_detail;

// ---- edges ----

void ShapeSegments(CScanConverterBase* sc, CBezierEvaluator* evaluator, CShape* shape,
                   Utility::CAffine2D* affine, Utility::CRect* working) {
    // Adds edges only: the converter must already be started for this working rectangle, and the
    // caller renders afterwards. A null evaluator is allowed and turns each curve into its chord.
    if (sc == nullptr || shape == nullptr || affine == nullptr || working == nullptr) return;
    const Utility::CAffine2D local = RelativeTo(*affine, *working);
    FillContourEdges(sc, evaluator, shape, local, Extent16(working->top, working->bottom));
}

// The ellipse is inscribed in the mapped box, not mapped point by point. Under a rotating
// transform it therefore stays parallel to the axes and fills the box around the turned bounds.
void OvalSegments(CScanConverterBase* sc, Utility::CBounds* bounds, Utility::CAffine2D* affine,
                  Utility::CRect* working) {
    if (sc == nullptr || bounds == nullptr || affine == nullptr || working == nullptr) return;
    Utility::CBounds box = *bounds;
    affine->TransformBounds(&box);
    Utility::CRect r;
    box.ConvertToRect(r);
    // An oval wholly above or below the working rows adds no edges at all.
    if (r.top >= working->bottom || r.bottom < working->top) return;
    box.Translate(Utility::CFixedVector2(NegatedPixels(working->left), NegatedPixels(working->top)));
    // One over 2 x 65536, so it halves and converts to pixels in one step. A box from 0x20000 to
    // 0x60000 has the sum 524288, giving a centre of 4, and the difference 262144, giving a radius
    // of 2. The sums are taken in 64 bits because two 32-bit sides can overflow.
    constexpr float kHalfStep = 1.0f / 131072.0f;
    const float cx = float(int64_t(box.left) + box.right) * kHalfStep;
    const float cy = float(int64_t(box.top) + box.bottom) * kHalfStep;
    const float rx = float(int64_t(box.right) - box.left) * kHalfStep;
    const float ry = float(int64_t(box.bottom) - box.top) * kHalfStep;
    // The number of vertices follows from the horizontal radius alone; the vertical one does not
    // enter.
    const float radius = float((int64_t(box.right) - box.left) >> 1) * (1.0f / 65536.0f);
    // About a quarter pixel from chord to ellipse, between 8 and 300 vertices.
    const float turn = std::trunc(6.28318530717958647692f / std::sqrt(2.0f * 0.25f / radius));
    // A radius of 50 gives 6.283 / sqrt(0.01) = 62.8, so 62 vertices. A radius of 0 gives 0 and a
    // negative one NaN, which the self-comparison catches; both end at 8. A radius of 10000 would
    // ask for 888 and is held to 300.
    int n = (turn == turn && std::fabs(turn) < 2147483647.0f) ? int(int16_t(int32_t(turn))) : 0;
    n = std::clamp(n, 8, 300);
    const float step = float(6.28318530717958647692 / n);
    float theta = 0.0f;
    Utility::CFixedPoint2 previous;
    for (int i = 0; i < n; ++i) {
        const Utility::CFixedPoint2 vertex(FloatToFixed(std::cos(theta) * rx + cx), FloatToFixed(std::sin(theta) * ry + cy));
        if (i > 0) Edge(sc, previous, vertex);
        previous = vertex;
        theta += step;
    }
    // The last edge returns to the point at angle 0, computed without the summed angle. It equals
    // the first vertex exactly, so rounding gathered in theta cannot leave the loop open.
    Edge(sc, previous, Utility::CFixedPoint2(FloatToFixed(rx + cx), FloatToFixed(cy)));
}

// ---- shapes ----

// A shape's fill: its segments, under its own winding rule.
template <class Block, class Paint>
void FillShapeFigure(CScanConverterBase* sc, CShape* shape, Utility::CAffine2D* affine,
                     Block* destination, Utility::CRect* clip, Paint&& paint) {
    // The shape must not be null here, since its bounds and flags are read before DrawFigure tests
    // anything. With the even-odd flag set, nonzero is passed as false.
    CBezierEvaluator* evaluator = SharedBezierEvaluator();
    DrawFigure(
        sc, shape->fBounds, affine, 0, destination, clip, (shape->fFlags & kShapeEvenOdd) == 0,
        [&](Utility::CRect w) { ShapeSegments(sc, evaluator, shape, affine, &w); }, paint);
}

// A shape's stroke: its outline, reaching past the bounds by the stroke,
// filled nonzero.
template <class Block, class Paint>
void StrokeShapeFigure(CScanConverterBase* sc, CShape* shape, Utility::CAffine2D* affine,
                       Block* destination, Utility::CRect* clip, Paint&& paint) {
    // The shape's own winding rule is not used for its stroke: an outline can overlap itself at
    // joins and tight bends, and even-odd would open holes there.
    CBezierEvaluator* evaluator = SharedBezierEvaluator();
    DrawFigure(
        sc, shape->fBounds, affine, StrokeReach(*shape), destination, clip, true,
        [&](Utility::CRect w) {
            // The outline feeds the same converter run that DrawFigure has just started, relative
            // to the same working rectangle.
            COutline outline(sc, evaluator, shape, affine, &w);
            outline.GenerateSegments();
        },
        paint);
}

// Paints a figure's coverage into a 32-bit picture in one colour.
auto PictureColour(CScanConverterBase* sc, CPixel colour, int32_t opacity, int16_t kind,
                   bool flag = false, const unsigned char* table = nullptr, int16_t value = 0) {
    // The closure copies its arguments because it outlives this call: DrawFigure runs it once the
    // edges are in. Pointers are copied as pointers, so the converter and the table must last
    // until the drawing is done.
    return [=](Utility::CPicture& view, const Utility::CRect& w) {
        TPictureSpan span{&view, colour, opacity, kind, flag, table, int16_t(w.left + w.top),
                          value};
        sc->Render(&span, scanproc);
    };
}

// Paints a figure's coverage into a 16-bit picture in one colour.
auto Picture16Colour(CScanConverterBase* sc, CPixel colour, int32_t opacity, int16_t kind) {
    // The colour is reduced to 16 bits once for the figure, not once per span.
    return [=](Utility::CPicture16& view, const Utility::CRect&) {
        TPicture16Span span{&view, ShapeColourToPixel16(colour), opacity, kind};
        sc->Render(&span, scanproc16);
    };
}

void RenderShapeIntoPicture(CScanConverterBase* sc, CShape* shape, short kind,
                            Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip,
                            const unsigned char* table, short value, bool flag) {
    // Tested here because the fill colour and opacity are read before DrawFigure is reached. A
    // null transform, picture or clip is left to DrawFigure, which then draws nothing.
    if (shape == nullptr) return;
    FillShapeFigure(
        sc, shape, affine, picture, clip,
        PictureColour(sc, shape->fFillColour, shape->fFillOpacity, kind, flag, table, value));
}

void RenderShapeIntoPicture16(CScanConverterBase* sc, CShape* shape, short kind,
                              Utility::CAffine2D* affine, Utility::CPicture16* picture, Utility::CRect* clip) {
    if (shape == nullptr) return;
    FillShapeFigure(sc, shape, affine, picture, clip,
                    Picture16Colour(sc, shape->fFillColour, shape->fFillOpacity, kind));
}

void RenderShapeIntoMask8(CScanConverterBase* sc, CShape* shape, Utility::CAffine2D* affine,
                          Utility::CMask8* mask, Utility::CRect* clip) {
    // The mask receives the shape's plain coverage: the opacity is fixed at full and the shape's
    // fill opacity is ignored.
    if (shape == nullptr) return;
    FillShapeFigure(sc, shape, affine, mask, clip, [&](Utility::CMask8& view, const Utility::CRect&) {
        TMaskSpan span{&view, kFull};
        sc->Render(&span, scanprocmask8);
    });
}

void RenderStrokedShapeIntoPicture(CScanConverterBase* sc, CShape* shape, short kind,
                                   Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip,
                                   const unsigned char* table, short value, bool flag) {
    if (shape == nullptr) return;
    StrokeShapeFigure(
        sc, shape, affine, picture, clip,
        PictureColour(sc, shape->fStrokeColour, shape->fStrokeOpacity, kind, flag, table, value));
}

void RenderStrokedShapeIntoPicture16(CScanConverterBase* sc, CShape* shape, short kind,
                                     Utility::CAffine2D* affine, Utility::CPicture16* picture, Utility::CRect* clip) {
    if (shape == nullptr) return;
    StrokeShapeFigure(sc, shape, affine, picture, clip,
                      Picture16Colour(sc, shape->fStrokeColour, shape->fStrokeOpacity, kind));
}

// Fills the shape with a row of colours instead of one colour. For each span the procedure builds
// the row in scratch, the tinted fill with the plain fill laid in through the shadow mask, and
// then composites it under the shape's coverage. shadowRect is given in the picture's pixels, like
// clip.
void RenderInsideShadow8ShapeIntoPicture(CScanConverterBase* sc, CShape* shape, short kind,
                                         Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip,
                                         Utility::CMask8* shadowMask, Utility::CRect* shadowRect, CPixel shadowColour,
                                         int mixAmount, short maskKind) {
    if (shape == nullptr || shadowRect == nullptr) return;
    FillShapeFigure(
        sc, shape, affine, picture, clip, [&](Utility::CPicture& view, const Utility::CRect& w) {
            const int width = w.right - w.left;
            // One row as wide as the working rectangle serves every span in turn, as each span
            // lies within that width.
            auto* scratch =
                reinterpret_cast<CPixel*>(Utility::SMmalloc(width * int(sizeof(CPixel))));
            // Without memory for the row the shape is left unpainted.
            if (scratch == nullptr) return;
            // The shadow rectangle relative to the working rectangle, held to
            // what the shadow mask holds.
            Utility::CRect shadow = *shadowRect;
            // Without a usable mask the span gets null, and its whole row stays in the tinted
            // colour.
            const bool haveMask = shadowMask != nullptr && shadowMask->valid && shadowMask->pixels != nullptr;
            if (haveMask) {
                // A rectangle 100 wide over a mask 80 wide is cut to 80, so mask rows are not read
                // past their end. The sum is 64-bit because left plus width may overflow; the
                // smaller of the two always fits back into 32 bits.
                shadow.right = int32_t(std::min<int64_t>(shadow.right, int64_t(shadow.left) + shadowMask->width));
                shadow.bottom = int32_t(std::min<int64_t>(shadow.bottom, int64_t(shadow.top) + shadowMask->height));
            }
            TInsideShadowSpan span{&view,
                                   shape->fFillColour,
                                   shape->fFillOpacity,
                                   kind,
                                   haveMask ? shadowMask : nullptr,
                                   shadow.left - w.left,
                                   shadow.top - w.top,
                                   shadow.right - w.left,
                                   shadow.bottom - w.top,
                                   shadowColour,
                                   mixAmount,
                                   maskKind,
                                   scratch};
            sc->Render(&span, inside_shadow_scanproc8);
            Utility::SMmfree(reinterpret_cast<char*>(scratch));
        });
}

// ---- rectangles, ovals, quadrilaterals ----

void RenderRectIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds, CPixel colour, int opacity,
                           short kind, Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip) {
    if (bounds == nullptr) return;
    DrawFigure(
        sc, *bounds, affine, 0, picture, clip, true,
        [&](const Utility::CRect& w) {
            // The rectangle is mapped as a box, so a rotating transform fills the upright box
            // around the turned rectangle. A turned rectangle needs the quadrilateral calls, which
            // map each corner.
            Utility::CBounds box = *bounds;
            affine->TransformBounds(&box);
            box.Translate(Utility::CFixedVector2(NegatedPixels(w.left), NegatedPixels(w.top)));
            const Utility::CFixedPoint2 corners[4] = {Utility::CFixedPoint2(box.left, box.top), Utility::CFixedPoint2(box.right, box.top),
                                             Utility::CFixedPoint2(box.right, box.bottom), Utility::CFixedPoint2(box.left, box.bottom)};
            for (int i = 0; i < 4; ++i)
                Edge(sc, corners[i], corners[(i + 1) % 4]);
        },
        PictureColour(sc, colour, opacity, kind));
}

void RenderOvalIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds, CPixel colour, int opacity,
                           short kind, Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip) {
    if (bounds == nullptr) return;
    DrawFigure(
        sc, *bounds, affine, 0, picture, clip, true,
        [&](Utility::CRect w) { OvalSegments(sc, bounds, affine, &w); },
        PictureColour(sc, colour, opacity, kind));
}

// The bounds serve only to find the working rectangle; the edges come from the four points, joined
// in the order given. Both pass through the same transform, so a point outside the bounds can have
// its part of the figure cut off.
void RenderQuadrilateralIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds, const Utility::CFixedPoint2& p0,
                                    const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2,
                                    const Utility::CFixedPoint2& p3, CPixel colour, int opacity, short kind,
                                    Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip) {
    if (bounds == nullptr) return;
    const Utility::CFixedPoint2 points[4] = {p0, p1, p2, p3};
    DrawFigure(
        sc, *bounds, affine, 0, picture, clip, true,
        [&](const Utility::CRect& w) { PolygonEdges(sc, RelativeTo(*affine, w), points, 4); },
        PictureColour(sc, colour, opacity, kind));
}

void RenderQuadrilateralIntoMask8(CScanConverterBase* sc, Utility::CBounds* bounds, const Utility::CFixedPoint2& p0,
                                  const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2,
                                  const Utility::CFixedPoint2& p3, int opacity, Utility::CAffine2D* affine,
                                  Utility::CMask8* mask, Utility::CRect* clip) {
    if (bounds == nullptr) return;
    const Utility::CFixedPoint2 points[4] = {p0, p1, p2, p3};
    DrawFigure(
        sc, *bounds, affine, 0, mask, clip, true,
        [&](const Utility::CRect& w) { PolygonEdges(sc, RelativeTo(*affine, w), points, 4); },
        [&](Utility::CMask8& view, const Utility::CRect&) {
            TMaskSpan span{&view, opacity};
            sc->Render(&span, scanprocmask8);
        });
}

// The mask lives in the top byte of each 32-bit pixel, and the three colour bytes are left as they
// are.
void RenderQuadrilateralIntoMask32(CScanConverterBase* sc, Utility::CBounds* bounds, const Utility::CFixedPoint2& p0,
                                   const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2,
                                   const Utility::CFixedPoint2& p3, int opacity, Utility::CAffine2D* affine,
                                   Utility::CPicture* picture, Utility::CRect* clip) {
    if (bounds == nullptr) return;
    const Utility::CFixedPoint2 points[4] = {p0, p1, p2, p3};
    DrawFigure(
        sc, *bounds, affine, 0, picture, clip, true,
        [&](const Utility::CRect& w) { PolygonEdges(sc, RelativeTo(*affine, w), points, 4); },
        [&](Utility::CPicture& view, const Utility::CRect&) {
            TMaskSpan span{&view, opacity};
            sc->Render(&span, scanprocmask32);
        });
}

// Draws the frame as four quadrilaterals, each rendered on its own. The corners go first through
// bandAffine and then, inside the quadrilateral call, through affine.
void RenderHollowRectIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds,
                                 Utility::CAffine2D* bandAffine, int thicknessX, int thicknessY,
                                 CPixel colour, int opacity, short kind, Utility::CAffine2D* affine,
                                 Utility::CPicture* picture, Utility::CRect* clip) {
    if (bounds == nullptr || bandAffine == nullptr) return;
    const int32_t l = bounds->left, t = bounds->top, r = bounds->right, b = bounds->bottom;
    // The sums are made in 64 bits and cut back by at(), so that a large thickness wraps instead
    // of overflowing a signed int.
    const int64_t tx = thicknessX, ty = thicknessY;
    const auto at = [](int64_t v) { return int32_t(v); }; // 32-bit wrap, as the transform's arithmetic
    // The left, right, top and bottom bands, each as (left, top, right, bottom).
    const int32_t bands[4][4] = {
        {l, t, at(l + tx), b},
        {at(r - tx), t, r, b},
        {at(l + tx), t, at(r - tx), at(t + ty)},
        {at(l + tx), at(b - ty), at(r - tx), b},
    };
    // The bands must not overlap, or a partly opaque colour would be laid twice at the corners.
    // With l = 0, r = 100 and a thickness of 10 the side bands take 0 to 10 and 90 to 100 over the
    // full height, and the top and bottom bands run from 10 to 90.
    for (const auto& band : bands) {
        Utility::CFixedPoint2 corners[4] = {Utility::CFixedPoint2(band[0], band[1]), Utility::CFixedPoint2(band[2], band[1]),
                                   Utility::CFixedPoint2(band[2], band[3]), Utility::CFixedPoint2(band[0], band[3])};
        for (Utility::CFixedPoint2& c : corners) bandAffine->Transform(c);
        // The box is taken from the corners after bandAffine has moved them, as a turned band
        // reaches outside its original sides.
        Utility::CBounds box = BoxOfPoints(corners, 4);
        RenderQuadrilateralIntoPicture(sc, &box, corners[0], corners[1], corners[2], corners[3], colour, opacity,
                                       kind, affine, picture, clip);
    }
}

// ---- spans ----

Utility::Pixel16 ShapeColourToPixel16(CPixel colour) {
    // One mask bit on top, then five bits each of red, green and blue; the lower bits are dropped
    // without rounding. Red 0xFF, green 0x80 and blue 0x40 with mask 0 give 0x7C00 + 0x0200 +
    // 0x0008 = 0x7E08.
    return Utility::Pixel16(((colour.mask() & 0x80) << 8) | ((colour.red() & 0xF8) << 7) | ((colour.green() & 0xF8) << 2) |
                   (colour.blue() >> 3));
}

#if defined(__SSE2__)
namespace {
// The union of one block of eight coverage values into eight mask bytes, as
// the pixel-by-pixel rule below unites them: m + (c x (255 - m) + 0x8000) >> 16
// in 16-bit lanes, c being below 0x10000 there (the high half of the
// product, plus one where its low half reaches 0x8000).
void UniteBlock(unsigned char* mask, const int* coverage) {
    // The code below loads exactly two groups of four coverage values and eight mask bytes, so
    // another block size must not compile. The loads are unaligned because a span may start at any
    // column.
    static_assert(Utility::kCoverageBlock == 8);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + 4));
    const __m128i one = _mm_set1_epi32(1), below_full = _mm_set1_epi32(kFull - 1);
    // Lanes that keep their byte, and lanes that become full.
    const __m128i empty = _mm_packs_epi32(_mm_cmplt_epi32(a, one), _mm_cmplt_epi32(b, one));
    // Comparing for greater than 0xFFFF stands for "at least full", as the comparison at hand is a
    // strict one.
    const __m128i full = _mm_packs_epi32(_mm_cmpgt_epi32(a, below_full), _mm_cmpgt_epi32(b, below_full));
    // 0 .. 0xFFFF into unsigned 16-bit lanes (the saturated others are chosen away).
    const __m128i bias32 = _mm_set1_epi32(0x8000), bias16 = _mm_set1_epi16(int16_t(0x8000));
    // SSE2 packs 32-bit lanes to 16 bits only with signed saturation. Taking 0x8000 off first
    // brings 0 to 0xFFFF into the signed range, and flipping the top bit puts it back: 0xC000
    // becomes 0x4000, packs unchanged and returns as 0xC000.
    const __m128i c = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(a, bias32), _mm_sub_epi32(b, bias32)), bias16);
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)), zero);
    const __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), m);
    const __m128i high = _mm_mulhi_epu16(c, k), low = _mm_mullo_epi16(c, k);
    // The top bit of the low half is the carry that adding 0x8000 would cause. For m = 100 and c =
    // 0x8000 the product with 155 is 0x4D8000: high half 77, carry 1, result 178, the same as the
    // scalar rule gives.
    const __m128i united = _mm_add_epi16(_mm_add_epi16(m, high), _mm_srli_epi16(low, 15));
    // The choice is made by masks instead of branches: empty lanes take back their old byte, and
    // the next line sets full lanes to 255. Both must follow the sum, whose value in those lanes
    // is meaningless.
    __m128i out = _mm_or_si128(_mm_and_si128(empty, m), _mm_andnot_si128(empty, united));
    out = _mm_or_si128(_mm_and_si128(full, _mm_set1_epi16(255)), _mm_andnot_si128(full, out));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(mask), _mm_packus_epi16(out, zero));
}
} // namespace
#endif

// Unites coverage with what the mask already holds: each byte moves towards 255 by the covered
// share of the distance left, so figures drawn one after another add up and no byte ever falls. An
// opacity of 0 changes nothing, and full opacity takes the faster path by blocks.
void composite_mask8(int opacity, unsigned char* mask, int* coverage, short count) {
    if (opacity == 0) return;
    if (opacity == kFull) {
        const auto unite = [mask, coverage](int i) {
            const int c = coverage[i];
            if (c <= 0) return;
            if (c >= kFull) {
                mask[i] = 255;
                return;
            }
            const int m = mask[i];
            mask[i] = uint8_t(std::min<int64_t>(255, m + ((int64_t(c) * (255 - m) + 0x8000) >> 16)));
        };
        // Whole blocks of a large glyph's rows empty or full at once.
        int i = 0;
        // A span of 20 pixels is handled as blocks at 0 and 8, and the last four pixels go one by
        // one in the loop after this one.
        for (; i + Utility::kCoverageBlock <= count; i += Utility::kCoverageBlock) {
            const Utility::CoverageBlock block = Utility::coverage_block(coverage + i);
            if (block == Utility::CoverageBlock::kEmpty) continue;
            if (block == Utility::CoverageBlock::kFull) {
                std::memset(mask + i, 255, Utility::kCoverageBlock);
                continue;
            }
#if defined(__SSE2__)
            UniteBlock(mask + i, coverage + i);
#else
            for (int k = i; k < i + Utility::kCoverageBlock; ++k)
                unite(k);
#endif
        }
        for (; i < count; ++i) unite(i);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Coverage times opacity; the product of two in-range halves fits in
        // 32 bits, and out-of-range opacities are held by the wider product.
        const int64_t a = (int64_t(opacity >> 1) * (coverage[i] >> 1)) >> 14;
        if (a >= kFull) {
            mask[i] = 255;
            continue;
        }
        if (a <= 0) continue;
        const int m = mask[i];
        // At opacity 0x8000 and whole coverage a is 0x8000; halved to 0x4000 and applied to an
        // empty byte, it gives (0x4000 x 255 + 0x4000) >> 15 = 128. Adding 0x4000 rounds to
        // nearest, and halving a matches the shift by 15.
        mask[i] = uint8_t(std::min<int64_t>(255, m + (((a >> 1) * (255 - m) + 0x4000) >> 15)));
    }
}

// The converter calls this with a row and column counted from the working rectangle's corner,
// which is the view's own origin. An opacity of 0 leaves before the row is touched.
void scanproc(void* context, int y, int x, int count, int* coverage) {
    auto* span = static_cast<TPictureSpan*>(context);
    if (span->opacity == 0) return;
    ClampCoverage(coverage, count);
    Utility::composite_flat_color(span->kind, span->opacity, span->picture->Row(y) + x, span->colour, coverage, short(count));
}

void scanproc16(void* context, int y, int x, int count, int* coverage) {
    auto* span = static_cast<TPicture16Span*>(context);
    if (span->opacity == 0) return;
    ClampCoverage(coverage, count);
    Utility::composite_flat_color16(span->kind, span->opacity, span->picture->Row(y) + x,
                                    span->colour, coverage, short(count));
}

void scanprocmask8(void* context, int y, int x, int count, int* coverage) {
    auto* span = static_cast<TMaskSpan*>(context);
    // No clamping is needed on this path: composite_mask8 itself skips values of 0 or less and
    // writes 255 for those at or above full.
    composite_mask8(span->opacity, static_cast<Utility::CMask8*>(span->mask)->Row(y) + x, coverage, short(count));
}

void scanprocmask32(void* context, int y, int x, int count, int* coverage) {
    auto* span = static_cast<TMaskSpan*>(context);
    if (span->opacity == 0) return;
    CPixel* pixels = static_cast<Utility::CPicture*>(span->mask)->Row(y) + x;
    // The mask byte holds the complement of the mask value.
    unsigned char values[256];
    // The row goes through a fixed buffer in pieces: 600 pixels are taken as 256, 256 and 88.
    // Coverage and pixels advance by the same offset, so the pieces join without a seam.
    for (int from = 0; from < count; from += 256) {
        const int n = std::min(256, count - from);
        // The byte is turned round for composite_mask8, which raises values, and turned back when
        // stored. A pixel with mask byte 255 reads as 0; whole coverage at full opacity makes it
        // 255, stored as 0.
        for (int i = 0; i < n; ++i) values[i] = uint8_t(255 - pixels[from + i].mask());
        composite_mask8(span->opacity, values, coverage + from, short(n));
        for (int i = 0; i < n; ++i)
            pixels[from + i] = CPixel((pixels[from + i].value & 0x00FFFFFFu) | (uint32_t(255 - values[i]) << 24));
    }
}

void inside_shadow_scanproc8(void* context, int y, int x, int count, int* coverage) {
    auto* span = static_cast<TInsideShadowSpan*>(context);
    if (span->opacity == 0) return;
    const CPixel tinted = Utility::mix(span->fillColour, span->shadowColour, span->mixAmount);
    // The mix decides only the three colour bytes; the top byte is taken from the fill colour.
    const CPixel g((tinted.value & 0x00FFFFFFu) | (span->fillColour.value & 0xFF000000u));
    for (int i = 0; i < count; ++i) span->scratch[i] = g;
    // The mask is consulted only where the span meets the shadow rectangle; elsewhere the row
    // stays tinted. Right and bottom are exclusive.
    if (span->shadowMask != nullptr && y >= span->shadowTop && y < span->shadowBottom && x < span->shadowRight &&
        x + count > span->shadowLeft) {
        // A span from column 5 over 20 pixels with a shadow from 10 to 18 gives s = 10 and e = 18:
        // eight colours from scratch[5] on, read against the mask row from its column 0.
        const int s = std::max(span->shadowLeft, x);
        const int e = std::min(span->shadowRight, x + count);
        const unsigned char* maskRow = span->shadowMask->Row(y - span->shadowTop) + (s - span->shadowLeft);
        // Puts the untinted fill colour back over the tinted row through the mask bytes, at full
        // opacity. The shape's own opacity waits for the final composite, so it is applied once.
        Utility::composite_flat_color8(span->maskKind, kFull, span->scratch + (s - x), span->fillColour, maskRow,
                              short(e - s));
    }
    ClampCoverage(coverage, count);
    // Up to here only the scratch row has changed. This step lays it into the picture under the
    // shape's coverage, so the shadow stays inside the shape.
    Utility::composite_scan(span->kind, span->opacity, span->picture->Row(y) + x, span->scratch, coverage, short(count));
}

} // namespace Zantiq::Orvella::ShapeKernel
