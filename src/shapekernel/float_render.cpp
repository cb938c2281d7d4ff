// Float shape and quadrilateral rendering: the shared frame (map the box,
// clip, cut the slice, start the converter), the edges of shape trees, and
// the span procedures that composite each covered span.
#include "shapekernel/float_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "shapekernel/float_bezier.h"
#include "shapekernel/float_shape.h"
#include "shapekernel/nearest_even.h"
#include "shapekernel/render_shape.h"
#include "shapekernel/text_composite.h"
#include "utility/composite.h"
#include "utility/memory_savers.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

constexpr int kFullCoverage = 0x10000;
// The subdivision of a transformed side stops here whatever the transform
// gives (a NaN midpoint is never within a quarter pixel).
constexpr int kMaxSideDepth = 16;

int32_t OpacityToFixed(double opacity) { return int32_t(std::trunc(opacity * 65536.0 + 0.5)); }

void ClampFloatCoverage(int* coverage, int count) {
    for (int i = 0; i < count; ++i) coverage[i] = std::clamp(coverage[i], 0, kFullCoverage);
}


void MapThrough(const DTAffine2D& m, Utility::Vector2D& p) { m.Transform(p); }

// Asks for the cache lines of count pixels from row onward to be fetched.
template <class Pixel>
void PrefetchSpan(const Pixel* row, int count) {
    constexpr int kLine = 64 / int(sizeof(Pixel));
    for (int i = 0; i < count; i += kLine) __builtin_prefetch(row + i, 1);
    if (count > 0) __builtin_prefetch(row + count - 1, 1);
}

// The pixels right of a span, `widths` times its width and at most `reach`
// pixels, fetched while the span is drawn: in a line of text the next glyphs
// draw there, and their first rows would otherwise wait for memory. They may
// lie beyond the picture, so the address is worked out as a number: a fetch
// asked for there is only dropped.
template <class Pixel>
void PrefetchBeside(const Pixel* span, int count, int widths = 2, int reach = 128) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(span + count);
    const uintptr_t end = from + uintptr_t(std::min(widths * count, reach)) * sizeof(Pixel);
    for (uintptr_t a = from; a < end; a += 64) __builtin_prefetch(reinterpret_cast<const void*>(a), 1);
}

// The span eight rows on of a slice, fetched while this row is drawn: the
// rows of a large glyph lie a picture's width apart, too far for the
// processor to foresee, and the pixels at its edges are read. A row of a
// large glyph takes less time than a fetch from memory on a busy machine,
// so the fetch is asked for well before the row is reached.
template <class Block>
void PrefetchRowsAhead(const Block& slice, int y, int x, int count) {
    const int ahead = std::min(y + 8, slice.height - 1);
    if (ahead > y) PrefetchSpan(slice.Row(ahead) + x, count);
}

// The affine map followed by the move to the rectangle's top-left corner.
DTAffine2D SliceAffine(const DTAffine2D& affine, const Utility::CRect& rect) {
    DTAffine2D local = affine;
    local.Translate(Utility::Vector2D{-float(rect.left), -float(rect.top)});
    return local;
}

// The rectangle to render into: the box mapped (through full when given, then
// affine), rounded out and clipped to clip and to the target. False when
// nothing is to be drawn.
// The box through full alone goes to `mapped` when asked for (the frame of
// the shape's edges starts from it).
bool PrepareFloatRender(DTBounds box, const DTFullTransform* full, const DTAffine2D& affine, const Utility::CRect& clip, int32_t width,
             int32_t height, Utility::CRect& rect, DTBounds* mapped_out = nullptr) {
    if (box.Null()) return false;
    if (full) {
        DTBounds mapped;
        full->TransformBounds(box, mapped);
        box = mapped;
        if (mapped_out != nullptr) *mapped_out = mapped;
    }
    affine.TransformBounds(&box);
    if (box.Null()) return false;
    Utility::CRect r;
    box.ConvertToRect(r);
    if (int16_t(r.bottom - r.top) <= 0 || int16_t(r.right - r.left) <= 0) return false;
    if (r.Outside(clip)) return false;
    r.Intersect(clip);
    r.Intersect(Utility::CRect(0, 0, height, width));
    if (r.right <= r.left || r.bottom <= r.top) return false;
    rect = r;
    return true;
}

template <class Block>
bool CutFloatSlice(Block* target, const Utility::CRect& rect, Block& slice) {
    Utility::CRect whole(0, 0, target->height, target->width);
    Utility::CRect area = rect;
    target->SubSlice(&whole, &area, &slice);
    return slice.valid != 0;
}

bool EdgeStoredOrOutside(CScanConverterBase* sc, bool added) { return added || sc->Status() == ScanStatus::kOk; }

// Where a shape's edges are worked out: `local` maps what the full
// transform gives into the frame the edges are flattened in, and the frame
// lies (dx, dy) whole pixels from the slice.
struct FloatFrame {
    DTAffine2D local;
    int32_t dx = 0, dy = 0;
};

// The frame of a shape drawn through affine onto the slice at rect. A float
// keeps fewer fraction bits the farther it lies from its origin, so the same
// curve flattened about two origins gives edges a little apart, and the two
// parts of a target cut in bands (the display's blocks, the composite's
// rows) would cover a pixel differently. Under a map that only moves by whole
// pixels the edges are therefore worked out about the whole-pixel corner of
// the shape's own bounds, the same for every band, and moved to the slice
// exactly, in 16.16. Any other map works in the slice's frame.
// `mapped`, when given, is the shape's bounds through full, worked out already.
FloatFrame FrameOf(const DTShape& shape, const DTFullTransform& full, const DTAffine2D& affine, const Utility::CRect& rect,
                   const DTBounds* mapped = nullptr) {
    FloatFrame frame{SliceAffine(affine, rect)};
    const bool whole_move = affine.a == 1.0f && affine.d == 1.0f && affine.b == 0.0f && affine.c == 0.0f &&
                            std::fabs(affine.tx) < 32768.0f && std::fabs(affine.ty) < 32768.0f &&
                            affine.tx == std::floor(affine.tx) && affine.ty == std::floor(affine.ty);
    if (!whole_move || shape.bounds.Null()) return frame;
    DTBounds box;
    if (mapped != nullptr)
        box = *mapped;
    else
        full.TransformBounds(shape.bounds, box);
    if (box.Null() || !(std::fabs(box.left) < 32768.0f) || !(std::fabs(box.top) < 32768.0f)) return frame;
    const float left = std::floor(box.left), top = std::floor(box.top);
    frame.local.InitIdent();
    frame.local.Translate(Utility::Vector2D{-left, -top});
    frame.dx = int32_t(left) + int32_t(affine.tx) - rect.left;
    frame.dy = int32_t(top) + int32_t(affine.ty) - rect.top;
    return frame;
}

// An edge given in the frame, on the slice.
bool AddFrameEdge(CScanConverterBase* sc, const FloatFrame& frame, const Utility::Vector2D& a, const Utility::Vector2D& b) {
    if (frame.dx == 0 && frame.dy == 0) return sc->AddEdge(a.x, a.y, b.x, b.y);
    const Utility::Vector2D ends[2] = {a, b};
    return sc->AddPolyline(ends, 2, frame.dx, frame.dy);
}

bool StraightSegment(const DTShape& s, int i) {
    const TShapePoint& ra = s.points[i];
    const TShapePoint& rb = s.points[i + 1];
    return (SamePosition(ra.c1, ra.anchor) || SamePosition(ra.c1, rb.anchor)) &&
           (SamePosition(ra.c2, ra.anchor) || SamePosition(ra.c2, rb.anchor));
}

bool SameAnchor(const DTShape& s, int i, int j) {
    return s.points[i].anchor.x == s.points[j].anchor.x && s.points[i].anchor.y == s.points[j].anchor.y;
}

// The first of two straight segments of a closed contour, one after the
// other, that go out and straight back (a glyph's contour joined to its
// origin has one), taller than a pixel; -1 when there are none. Their edges
// have the same ends the other way round, so every row's area terms of the
// one take back the other's exactly (only a piece within one row and one
// column would round apart, and a piece taller than a pixel has none), and
// their crossings meet at the same x: they cover nothing and change no
// coverage value, they only widen the columns handed out.
// `mapped` gives a point as the edges are worked out from it; the ends are
// compared there, as the edges will be given.
template <class Mapped>
int RetracedPair(const DTShape& s, int segments, const Mapped& mapped) {
    if (s.IsOpen() || segments < 3) return -1;
    const auto same = [](const Utility::Vector2D& p, const Utility::Vector2D& q) { return p.x == q.x && p.y == q.y; };
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        if (!SameAnchor(s, i + 1, j) || !SameAnchor(s, i, j + 1) || !StraightSegment(s, i) || !StraightSegment(s, j))
            continue;
        const Utility::Vector2D a = mapped(i).anchor, b = mapped(i + 1).anchor;
        if (!same(mapped(j).anchor, b) || !same(mapped(j + 1).anchor, a)) continue;
        // A margin beyond a pixel covers the rounding to 1/65536 of both ends.
        if (std::fabs(a.y - b.y) >= 1.0f + 1.0f / 1024.0f) return i;
    }
    return -1;
}

// A point of a shape as FloatContourSegments works its edges out from it:
// through full, then into the frame.
TShapePoint MappedPoint(const DTShape& s, int i, const DTFullTransform& full, const FloatFrame& frame) {
    TShapePoint out;
    full.TransformShape(s.points[i], out);
    MapThrough(frame.local, out.anchor), MapThrough(frame.local, out.c1), MapThrough(frame.local, out.c2);
    return out;
}

// The words a shape's render name holds of each shape of its tree (see
// PutShapeWords): a head of 4 words, then for each point the 6 words of its
// anchor and controls as mapped, each but the last followed by whether its
// piece is straight, then for an open shape the 6 words of its last point.
constexpr size_t kShapeHeadWords = 4;
constexpr size_t kPointWords = 6;
size_t ShapeOwnWords(const DTShape& s) {
    if (s.points == nullptr || s.count <= 0) return kShapeHeadWords;
    const int segments = s.IsOpen() ? s.count - 1 : s.count;
    return kShapeHeadWords + size_t(segments) * (kPointWords + 1) + kPointWords + (s.IsOpen() ? kPointWords : 0);
}

// Point i of a shape as its render name holds it (the very floats
// MappedPoint gives, so the edges are the same without mapping again).
TShapePoint NamedPoint(const int32_t* words, int i) {
    const int32_t* w = words + kShapeHeadWords + size_t(i) * (kPointWords + 1);
    TShapePoint out;
    out.anchor = {std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1])};
    out.c1 = {std::bit_cast<float>(w[2]), std::bit_cast<float>(w[3])};
    out.c2 = {std::bit_cast<float>(w[4]), std::bit_cast<float>(w[5])};
    return out;
}

// Whether a curve whose box through the frame is `box` lies wholly outside
// the band's rows once moved by dy: its box rounded out to whole pixels
// (DTBounds::ConvertToRect) ends above row 0 or starts at or below
// band_height. For a box within 16384 pixels, where that rounding gives the
// whole numbers floor and ceil give, compared as floats without rounding.
bool CurveOutsideBand(const DTBounds& box, int32_t dy, int32_t band_height) {
    constexpr float kNear = 16384.0f;
    if (box.top > -kNear && box.top < kNear && box.bottom > -kNear && box.bottom < kNear && dy > -65536 &&
        dy < 65536 && band_height < 65536) {
        // floor(top) + dy >= h exactly when top >= h - dy; ceil(bottom) + dy < 0
        // exactly when bottom <= -dy - 1 (whole numbers, exact in float).
        return box.top >= float(band_height - dy) || box.bottom <= float(-dy - 1);
    }
    Utility::CRect r;
    box.ConvertToRect(r);
    r.top += dy, r.bottom += dy;
    return r.top >= band_height || r.bottom < 0;
}

// drop_retraced: the render's scan procedure leaves a pixel of no coverage
// as it was, so a retraced pair of segments (above) need not be drawn.
// `named`, when given, points at the shape tree's words in the render's
// name, whose points are taken as mapped there; it is moved past them.
bool FloatContourSegments(CScanConverterBase* sc, DTBezierEvaluator* ev, DTShape* s, const DTFullTransform& full,
                          const FloatFrame& frame, int32_t band_height, bool drop_retraced,
                          const int32_t** named) {
    const int32_t* own = named != nullptr ? *named : nullptr;
    if (named != nullptr) *named += ShapeOwnWords(*s);
    if (s->points != nullptr && s->count > 0) {
        const bool closed = !s->IsOpen();
        const int segments = closed ? s->count : s->count - 1;
        auto mapped = [&](int i) { return own != nullptr ? NamedPoint(own, i) : MappedPoint(*s, i, full, frame); };
        const int retraced = drop_retraced ? RetracedPair(*s, segments, mapped) : -1;
        TShapePoint a = mapped(0);
        for (int i = 0; i < segments; ++i) {
            const TShapePoint b = mapped(i + 1);
            if (retraced >= 0 && (i == retraced || i == (retraced + 1) % segments)) {
                // Drawn out and back: nothing.
            } else if (own != nullptr ? own[kShapeHeadWords + size_t(i) * (kPointWords + 1) + kPointWords] != 0
                                      : StraightSegment(*s, i)) {
                // (The name holds whether each piece is straight.)
                AddFrameEdge(sc, frame, a.anchor, b.anchor);
            } else {
                DTBounds box;
                BezierBounds(a, b, box);
                if (!CurveOutsideBand(box, frame.dy, band_height)) {
                    ev->Evaluate(a.anchor, a.c1, a.c2, b.anchor, 0.25f);
                    int16_t n = 0;
                    Utility::Vector2D* out = nullptr;
                    ev->GetBezier(&n, &out);
                    sc->AddPolyline(out, n, frame.dx, frame.dy);
                }
            }
            a = b;
        }
        if (!closed) {
            const TShapePoint last = mapped(s->count - 1), first = mapped(0);
            if (!EdgeStoredOrOutside(sc, AddFrameEdge(sc, frame, last.anchor, first.anchor))) return false;
        }
    }
    for (const auto& child : s->subshapes)
        if (!FloatContourSegments(sc, ev, child.get(), full, frame, band_height, drop_retraced, named)) return false;
    return true;
}

DTBezierEvaluator* FloatEvaluator() { return SharedFloatBezierEvaluator(); }

// ---- naming a render by the geometry its edges follow from ----

int32_t FloatWord(float v) { return std::bit_cast<int32_t>(v); }

int32_t* PutPointWords(int32_t* out, const TShapePoint& p) {
    out[0] = FloatWord(p.anchor.x), out[1] = FloatWord(p.anchor.y), out[2] = FloatWord(p.c1.x);
    out[3] = FloatWord(p.c1.y), out[4] = FloatWord(p.c2.x), out[5] = FloatWord(p.c2.y);
    return out + kPointWords;
}

// The words of a shape tree (ShapeOwnWords of each shape).
size_t ShapeTreeWords(const DTShape* s) {
    size_t words = ShapeOwnWords(*s);
    for (const auto& child : s->subshapes) words += ShapeTreeWords(child.get());
    return words;
}

// Every word FloatContourSegments works a shape tree's edges out from: each
// contour's shape, its points as mapped into the frame and whether each piece
// is straight. Children follow their parent, each tree level marked. Written
// from `out` on, ShapeTreeWords of them; the end is given back.
int32_t* PutShapeWords(int32_t* out, const DTShape* s, const DTFullTransform& full, const FloatFrame& frame) {
    const bool drawn = s->points != nullptr && s->count > 0;
    out[0] = -1, out[1] = drawn ? int32_t(s->count) : 0, out[2] = s->IsOpen() ? 1 : 0;
    out[3] = int32_t(s->subshapes.size());
    out += kShapeHeadWords;
    if (drawn) {
        const int segments = s->IsOpen() ? s->count - 1 : s->count;
        // Every point as MappedPoint gives it, the shape's points mapped at once.
        const int points = std::max(segments, 0) + 1;
        thread_local std::vector<TShapePoint> mapped;
        if (mapped.size() < size_t(points)) mapped.resize(size_t(points));
        full.TransformShapes(s->points, mapped.data(), points);
        for (int i = 0; i < points; ++i) {
            TShapePoint& p = mapped[size_t(i)];
            MapThrough(frame.local, p.anchor), MapThrough(frame.local, p.c1), MapThrough(frame.local, p.c2);
            out = PutPointWords(out, p);
            if (i < segments) *out++ = StraightSegment(*s, i) ? 1 : 0;
        }
        if (s->IsOpen()) {
            // The closing edge runs from the last point to the first.
            out = PutPointWords(out, mapped[size_t(s->count - 1)]);
        }
    }
    for (const auto& child : s->subshapes) out = PutShapeWords(out, child.get(), full, frame);
    return out;
}

// The words of a render's name before its shape tree's.
constexpr size_t kRenderNameHeadWords = 6;

// The name of a float shape's render on a slice: the fill rule, whether
// retraced segments are left out (the rows handed out differ), the slice's
// size, the frame's whole-pixel move onto it and the shape tree's words.
// The edges follow from these alone (FloatContourSegments takes the points
// as the name holds them, mapped into the frame already), so the frame's
// own map is left out: a glyph drawn elsewhere at the same place within its
// pixel whose points map to the very same floats in its frame (the same
// letter at the same phase, its place within the same power of two) gives
// the same rows and finds them.
const std::vector<int32_t>& FloatRenderName(const DTShape* shape, bool nonzero, bool drop_retraced,
                                            const DTFullTransform& full, const FloatFrame& frame, const Utility::CRect& rect) {
    thread_local std::vector<int32_t> name;
    name.clear();
    const std::array<int32_t, kRenderNameHeadWords> head{
        nonzero ? 1 : 0, drop_retraced ? 1 : 0, rect.right - rect.left, rect.bottom - rect.top,
        frame.dx,        frame.dy};
    name.resize(kRenderNameHeadWords + ShapeTreeWords(shape));
    std::copy(head.begin(), head.end(), name.begin());
    PutShapeWords(name.data() + kRenderNameHeadWords, shape, full, frame);
    return name;
}

// Areas whose renders are named (the converter remembers no larger ones).
constexpr int64_t kNamedArea = 192 * 192;

struct InsideShadowRenderer {
    Utility::CPicture* slice;
    float opacity;
    int16_t kind;
    CPixel colour;
    Utility::CMask8* shadow_mask;
    Utility::CRect shadow_rect;
    CPixel shadow_colour;
    float shadow_opacity;
    int16_t shadow_kind;
    CPixel* scratch;

    static void ISscanproc(void* context, int y, int x, int count, int* coverage) {
        auto* r = static_cast<InsideShadowRenderer*>(context);
        if (r->opacity == 0.0f) return;
        ClampFloatCoverage(coverage, count);
        std::fill(r->scratch, r->scratch + count, r->colour);
        Utility::composite_overlay_flat_color(r->shadow_kind, OpacityToFixed(r->shadow_opacity), r->scratch, r->shadow_colour,
                                     short(count));
        const Utility::CRect& m = r->shadow_rect;
        if (r->shadow_mask != nullptr && m.top <= y && y < m.bottom && x < m.right && m.left < x + count) {
            const int16_t start = int16_t(std::max(x, m.left)), end = int16_t(std::min(x + count, m.right));
            Utility::composite_flat_color8(0, kFullCoverage, r->scratch + (start - x), r->colour,
                                  r->shadow_mask->Row(y - m.top) + (start - m.left), short(end - start));
        }
        Utility::composite_scan(r->kind, OpacityToFixed(r->opacity), r->slice->Row(y) + x, r->scratch, coverage, short(count));
    }
};

struct MaskRenderer {
    Utility::CMask8* slice;
    float opacity;
    static void MRscanproc(void* context, int y, int x, int count, int* coverage) {
        auto* r = static_cast<MaskRenderer*>(context);
        if (r->opacity == 0.0f) return;
        const int32_t opacity = OpacityToFixed(r->opacity);
        // At full strength the mask takes coverage below 0 as 0 and above
        // full as full by itself; any other strength is given it clamped.
        if (opacity != kFullCoverage) ClampFloatCoverage(coverage, count);
        PrefetchRowsAhead(*r->slice, y, x, count);
        composite_mask8(opacity, r->slice->Row(y) + x, coverage, short(count));
    }
};

struct QuadrilateralRenderer {
    Utility::CPicture* slice;
    CPixel colour;
    int32_t opacity;
    int16_t kind;
    static void qscanproc(void* context, int y, int x, int count, int* coverage) {
        auto* r = static_cast<QuadrilateralRenderer*>(context);
        if (r->opacity == 0) return;
        ClampFloatCoverage(coverage, count);
        Utility::composite_flat_color(r->kind, r->opacity, r->slice->Row(y) + x, r->colour, coverage, short(count));
    }
};

void InvertSpanMaskBytes(CPixel* row, int count) {
    for (int i = 0; i < count; ++i) row[i] = CPixel(row[i].value ^ 0xFF000000u);
}

void AddTransformedLine(CScanConverterBase* sc, const Utility::Vector2D& a, const Utility::Vector2D& b, const DTFullTransform& full,
                        const DTAffine2D& local, int depth) {
    Utility::Vector2D ma, mb, mm;
    full.TransformPoint(a, ma);
    full.TransformPoint(b, mb);
    const Utility::Vector2D m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    full.TransformPoint(m, mm);
    MapThrough(local, ma), MapThrough(local, mb), MapThrough(local, mm);
    const float dx = (ma.x + mb.x) * 0.5f - mm.x, dy = (ma.y + mb.y) * 0.5f - mm.y;
    if (std::sqrt(dx * dx + dy * dy) < 0.25f || depth >= kMaxSideDepth) {
        sc->AddEdge(ma.x, ma.y, mb.x, mb.y);
        return;
    }
    AddTransformedLine(sc, a, m, full, local, depth + 1);
    AddTransformedLine(sc, m, b, full, local, depth + 1);
}

// `mapped`: the shape's bounds through full when the caller has them;
// drop_retraced: proc leaves a pixel of no coverage as it was.
// packedproc, when given, takes the remembered rows kept in 16 bits.
bool RenderFloatOnSlice(CScanConverterBase* sc, DTShape* shape, bool nonzero, const DTFullTransform& full,
                   const DTAffine2D& affine, const Utility::CRect& rect, void* context, ScanProc proc,
                   const DTBounds* mapped = nullptr, bool drop_retraced = false, PackedScanProc packedproc = nullptr,
                   bool* edgeless = nullptr, const std::vector<int32_t>** named_by = nullptr) {
    if (!sc->StartRender(nonzero, rect.right - rect.left, rect.bottom - rect.top)) return false;
    DTBezierEvaluator* ev = FloatEvaluator();
    if (ev == nullptr) return false;
    const FloatFrame frame = FrameOf(*shape, full, affine, rect, mapped);
    // The shape tree's words of the name, whose points are mapped already.
    const int32_t* named = nullptr;
    if (int64_t(rect.right - rect.left) * (rect.bottom - rect.top) <= kNamedArea) {
        // A glyph drawn again where it was drawn before: its rows as they were.
        try {
            const std::vector<int32_t>& name = FloatRenderName(shape, nonzero, drop_retraced, full, frame, rect);
            if (sc->Recall(name.data(), name.size(), context, proc, packedproc)) return true;
            sc->NameNextRender(name.data(), name.size());
            named = name.data() + kRenderNameHeadWords;
            if (named_by != nullptr) *named_by = &name;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!FloatContourSegments(sc, ev, shape, full, frame, rect.bottom - rect.top, drop_retraced,
                              named != nullptr ? &named : nullptr))
        return false;
    // A render refused with the converter sound had too few edges to cover a
    // pixel: the same shape through the same maps draws nothing again.
    if (!sc->Render(context, proc) && sc->Status() == ScanStatus::kOk && edgeless != nullptr) *edgeless = true;
    return true;
}

} // namespace


bool DTShapeSegments(CScanConverterBase* sc, DTBezierEvaluator* evaluator, DTShape* shape, const DTFullTransform& full,
                     const DTAffine2D& affine, const Utility::CRect& rect, bool drop_retraced) {
    if (sc == nullptr || evaluator == nullptr || shape == nullptr) return false;
    return FloatContourSegments(sc, evaluator, shape, full, FrameOf(*shape, full, affine, rect),
                                rect.bottom - rect.top, drop_retraced, nullptr);
}

void DTShapeRenderer::scanproc(void* context, int y, int x, int count, int* coverage) {
    auto* r = static_cast<DTShapeRenderer*>(context);
    if (r->opacity == 0.0f) return;
    const short kind = convert_composite_method(r->method);
    const int32_t opacity = OpacityToFixed(r->opacity);
    // The normal method at full opacity takes coverage below 0 as 0 and above
    // full as full by itself; every other one is given it clamped.
    if (kind != Utility::kCompositeNormal || opacity != kFullCoverage) ClampFloatCoverage(coverage, count);
    PrefetchRowsAhead(*r->slice, y, x, count);
    PrefetchBeside(r->slice->Row(y) + x, count);
    Utility::composite_flat_color(kind, opacity, r->slice->Row(y) + x, r->colour, coverage, short(count));
}

namespace {

// A remembered row in 16 bits by the normal method at full opacity onto a
// block's rows.
template <class Block>
void PackedRowOnto(const Block& rows, CPixel colour, int y, int x, int count, const uint16_t* coverage) {
    CPixel* row = rows.Row(y) + x;
    PrefetchRowsAhead(rows, y, x, count);
    // A replayed row takes less time than a walked one, so the next glyphs'
    // pixels are asked for further on.
    PrefetchBeside(row, count, 3, 256);
    Utility::composite_flat_color_packed(row, colour, coverage, short(count));
}

// The rows of a kept render's rectangle addressed straight in the picture,
// for a replay by the normal method at full opacity: no slice is cut.
struct KeptRows {
    unsigned char* origin; // the rectangle's top-left pixel
    ptrdiff_t rowStep;
    int height;
    CPixel colour;
    CPixel* Row(int y) const { return reinterpret_cast<CPixel*>(origin + ptrdiff_t(y) * rowStep); }
};

void KeptRowsScanProc(void* context, int y, int x, int count, int* coverage) {
    const auto* t = static_cast<const KeptRows*>(context);
    CPixel* row = t->Row(y) + x;
    PrefetchRowsAhead(*t, y, x, count);
    PrefetchBeside(row, count, 3, 256);
    composite_flat_color(Utility::kCompositeNormal, kFullCoverage, row, t->colour, coverage, short(count));
}

void KeptRowsPackedProc(void* context, int y, int x, int count, const uint16_t* coverage) {
    const auto* t = static_cast<const KeptRows*>(context);
    PackedRowOnto(*t, t->colour, y, x, count, coverage);
}

void KeptRowsPackedRows(void* context, const unsigned char* spans, uint32_t span_count, const uint16_t* coverage) {
    static_assert(sizeof(Utility::PackedCoverageSpan) == 3 * sizeof(int32_t));
    const auto* t = static_cast<const KeptRows*>(context);
    Utility::composite_flat_color_packed_spans(t->origin, t->rowStep, t->height, t->colour, spans, span_count, coverage);
}

} // namespace

void DTShapeRenderer::packedscanproc(void* context, int y, int x, int count, const uint16_t* coverage) {
    auto* r = static_cast<DTShapeRenderer*>(context);
    PackedRowOnto(*r->slice, r->colour, y, x, count, coverage);
}

void DTShapeRenderer::layerscanproc(void* context, int y, int x, int count, int* coverage) {
    auto* r = static_cast<DTShapeRenderer*>(context);
    if (r->opacity == 0.0f) return;
    ClampFloatCoverage(coverage, count);
    CPixel* row = r->slice->Row(y) + x;
    for (int k = 0; k < count; ++k) {
        const uint32_t m = 255u - ((uint32_t(coverage[k]) * 255u + 32768u) >> 16);
        row[k] = CPixel((row[k].value & 0x00FFFFFFu) | (m << 24));
    }
}

void DTShapeRenderer::specialscanproc(void* context, int y, int x, int count, int* coverage) {
    auto* r = static_cast<DTShapeRenderer*>(context);
    if (r->opacity == 0.0f) return;
    CPixel* row = r->slice->Row(y) + x;
    InvertSpanMaskBytes(row, count);
    scanproc(context, y, x, count, coverage);
    InvertSpanMaskBytes(row, count);
}

namespace {

// The scan procedures of a shape's body on a picture.
struct ShapeProcs {
    ScanProc proc;
    PackedScanProc packed; // for remembered rows kept in 16 bits, or null
    bool untouched_outside;
};

ShapeProcs ShapeProcsFor(const DTShapeRenderer& renderer, bool layer, bool special) {
    ShapeProcs p{};
    p.proc = layer && special ? DTShapeRenderer::specialscanproc
             : layer          ? DTShapeRenderer::layerscanproc
                              : DTShapeRenderer::scanproc;
    // The normal method leaves a pixel of no coverage as it was; the layer
    // forms write the mask byte of every pixel handed out.
    p.untouched_outside = !layer && convert_composite_method(renderer.method) == Utility::kCompositeNormal;
    // The normal method at full opacity composites remembered rows straight from their 16 bits.
    const bool packed = p.untouched_outside && OpacityToFixed(renderer.opacity) == kFullCoverage;
    p.packed = packed ? DTShapeRenderer::packedscanproc : nullptr;
    return p;
}

} // namespace

bool DTRenderShapeIntoPicture(CScanConverterBase* sc, DTShape* shape, int16_t method, const DTFullTransform& full,
                              const DTAffine2D& affine, Utility::CPicture* picture, const Utility::CRect& clip, bool layer, bool special,
                              DTKeptShapeRender* kept) {
    if (kept != nullptr) {
        // The name's room stays for the next render noted here.
        kept->kind = DTKeptShapeRender::kAfresh;
        kept->rect = Utility::CRect();
        kept->rows = CScanConverterBase::Kept{};
        kept->name.clear();
        kept->nameKeyed = false;
    }
    if (sc == nullptr || shape == nullptr || picture == nullptr || !picture->valid) return false;
    Utility::CRect rect;
    DTBounds mapped;
    Utility::CPicture slice;
    if (!PrepareFloatRender(shape->bounds, &full, affine, clip, picture->width, picture->height, rect, &mapped) ||
        !CutFloatSlice(picture, rect, slice)) {
        if (kept != nullptr) kept->kind = DTKeptShapeRender::kNothing;
        return true;
    }
    DTShapeRenderer renderer(&slice, shape->fill_opacity, method, shape->fill_colour);
    const ShapeProcs procs = ShapeProcsFor(renderer, layer, special);
    bool edgeless = false;
    const std::vector<int32_t>* name = nullptr;
    const bool ok = RenderFloatOnSlice(sc, shape, (shape->flags & DTShape::kEvenOdd) == 0, full, affine, rect,
                                       &renderer, procs.proc, &mapped, procs.untouched_outside, procs.packed,
                                       &edgeless, &name);
    if (ok && kept != nullptr && edgeless) {
        kept->kind = DTKeptShapeRender::kNothing;
    } else if (ok && kept != nullptr && sc->KeptLastRender(kept->rows)) {
        kept->kind = DTKeptShapeRender::kRows;
        kept->rect = rect;
    } else if (ok && kept != nullptr && name != nullptr) {
        // Drawn afresh and not kept: the name finds the rows next time
        // without mapping a point again, should a render keep them meanwhile.
        try {
            kept->name.assign(name->begin(), name->end());
            kept->kind = DTKeptShapeRender::kNamed;
            kept->rect = rect;
            // The key the converter looked the name up by, so that the
            // next look-up need not work it out again.
            kept->nameKeyed = sc->LastNameKey(kept->nameKey);
        } catch (const std::bad_alloc&) {
        }
    }
    return ok;
}

bool DTReplayShapeIntoPicture(CScanConverterBase* sc, const DTShape& shape, int16_t method, Utility::CPicture* picture,
                              bool layer, bool special, DTKeptShapeRender& kept) {
    if (kept.kind == DTKeptShapeRender::kNothing) return true;
    if (kept.kind == DTKeptShapeRender::kNamed) {
        // The rows a render of the name kept since, held from now on.
        if (sc == nullptr) return false;
        const bool held = kept.nameKeyed ? sc->KeptByNameKey(kept.name.data(), kept.name.size(), kept.nameKey, kept.rows)
                                         : sc->KeptByName(kept.name.data(), kept.name.size(), kept.rows);
        if (!held) return false;
        kept.kind = DTKeptShapeRender::kRows;
        kept.nameKeyed = false;
        std::vector<int32_t>().swap(kept.name);
    }
    if (kept.kind != DTKeptShapeRender::kRows || sc == nullptr || picture == nullptr || !picture->valid) return false;
    const Utility::CRect& r = kept.rect;
    const bool nonzero = (shape.flags & DTShape::kEvenOdd) == 0;
    const ShapeProcs procs = ShapeProcsFor(DTShapeRenderer(nullptr, shape.fill_opacity, method, shape.fill_colour),
                                           layer, special);
    if (procs.packed != nullptr) {
        // The normal method at full opacity: the rows straight in the picture.
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > picture->width ||
            r.bottom > picture->height)
            return false;
        KeptRows rows{reinterpret_cast<unsigned char*>(picture->Row(r.top) + r.left), picture->rowStep,
                      r.bottom - r.top, shape.fill_colour};
        if (!sc->StartRender(nonzero, r.right - r.left, r.bottom - r.top)) return false;
        return sc->ReplayKept(kept.rows, &rows, KeptRowsScanProc, KeptRowsPackedProc, KeptRowsPackedRows);
    }
    Utility::CPicture slice;
    if (!CutFloatSlice(picture, kept.rect, slice)) return false;
    DTShapeRenderer renderer(&slice, shape.fill_opacity, method, shape.fill_colour);
    if (!sc->StartRender(nonzero, r.right - r.left, r.bottom - r.top)) return false;
    return sc->ReplayKept(kept.rows, &renderer, procs.proc, procs.packed);
}

bool DTRenderInsideShadowShapeIntoPicture(CScanConverterBase* sc, DTShape* shape, int16_t kind,
                                          const DTFullTransform& full, const DTAffine2D& affine, Utility::CPicture* picture,
                                          const Utility::CRect& clip, Utility::CMask8* shadow_mask, const Utility::CRect& shadow_rect,
                                          CPixel shadow_colour, float shadow_opacity, int16_t shadow_kind) {
    if (sc == nullptr || shape == nullptr || picture == nullptr || !picture->valid) return false;
    Utility::CRect rect;
    if (!PrepareFloatRender(shape->bounds, &full, affine, clip, picture->width, picture->height, rect)) return true;
    Utility::CPicture slice;
    if (!CutFloatSlice(picture, rect, slice)) return true;
    Utility::CRect mask_rect = shadow_rect;
    mask_rect.left -= rect.left, mask_rect.right -= rect.left;
    mask_rect.top -= rect.top, mask_rect.bottom -= rect.top;
    return dtrender_inside_shadow_shape(sc, shape, false, kind, full, affine, rect, &slice, shadow_mask, mask_rect,
                                        shadow_colour, shadow_opacity, shadow_kind);
}

bool dtrender_inside_shadow_shape(CScanConverterBase* sc, DTShape* shape, bool stroke, int16_t kind,
                                  const DTFullTransform& full, const DTAffine2D& affine, const Utility::CRect& rect,
                                  Utility::CPicture* slice, Utility::CMask8* shadow_mask, const Utility::CRect& shadow_rect, CPixel shadow_colour,
                                  float shadow_opacity, int16_t shadow_kind) {
    if (sc == nullptr || shape == nullptr || slice == nullptr) return false;
    const bool nonzero = stroke || (shape->flags & DTShape::kEvenOdd) == 0;
    if (!sc->StartRender(nonzero, rect.right - rect.left, rect.bottom - rect.top)) return false;
    DTBezierEvaluator* ev = FloatEvaluator();
    if (ev == nullptr || !DTShapeSegments(sc, ev, shape, full, affine, rect)) return false;
    auto* scratch = static_cast<CPixel*>(
        Utility::MallocWithRetry(size_t(std::max(slice->width, 1)) * sizeof(CPixel)));
    if (scratch == nullptr) return false;
    InsideShadowRenderer renderer{slice,        stroke ? shape->stroke_opacity : shape->fill_opacity,
                                  kind,         stroke ? shape->stroke_colour : shape->fill_colour,
                                  shadow_mask,  shadow_rect,
                                  shadow_colour, shadow_opacity,
                                  shadow_kind,  scratch};
    sc->Render(&renderer, InsideShadowRenderer::ISscanproc);
    std::free(scratch);
    return true;
}

bool DTRenderShapeIntoMask(CScanConverterBase* sc, DTShape* shape, const DTFullTransform& full,
                           const DTAffine2D& affine, Utility::CMask8* mask, const Utility::CRect& clip) {
    if (sc == nullptr || shape == nullptr || mask == nullptr || !mask->valid) return false;
    Utility::CRect rect;
    DTBounds mapped;
    if (!PrepareFloatRender(shape->bounds, &full, affine, clip, mask->width, mask->height, rect, &mapped)) return true;
    Utility::CMask8 slice;
    if (!CutFloatSlice(mask, rect, slice)) return true;
    // Full strength for the render; the shape's opacities come back on every path.
    struct Restore {
        DTShape* s;
        float fill, stroke;
        ~Restore() { s->fill_opacity = fill, s->stroke_opacity = stroke; }
    } restore{shape, shape->fill_opacity, shape->stroke_opacity};
    shape->fill_opacity = shape->stroke_opacity = 1.0f;
    MaskRenderer renderer{&slice, shape->fill_opacity};
    // A mask takes nothing where there is no coverage.
    return RenderFloatOnSlice(sc, shape, (shape->flags & DTShape::kEvenOdd) == 0, full, affine, rect, &renderer,
                              MaskRenderer::MRscanproc, &mapped, true);
}

bool dtrender_shape_into_mask(CScanConverterBase* sc, DTShape* shape, bool stroke, const DTFullTransform& full,
                              const DTAffine2D& affine, const Utility::CRect& rect, Utility::CMask8* slice) {
    if (sc == nullptr || shape == nullptr || slice == nullptr) return false;
    MaskRenderer renderer{slice, stroke ? shape->stroke_opacity : shape->fill_opacity};
    const bool nonzero = stroke || (shape->flags & DTShape::kEvenOdd) == 0;
    return RenderFloatOnSlice(sc, shape, nonzero, full, affine, rect, &renderer, MaskRenderer::MRscanproc);
}

void DTRenderQuadrilateralIntoPicture(CScanConverterBase* sc, const DTBounds& bounds, const Utility::Vector2D& p1,
                                      const Utility::Vector2D& p2, const Utility::Vector2D& p3, const Utility::Vector2D& p4, CPixel colour,
                                      float opacity, int16_t kind, const DTAffine2D& affine, Utility::CPicture* picture,
                                      const Utility::CRect& clip) {
    if (sc == nullptr || picture == nullptr || !picture->valid) return;
    Utility::CRect rect;
    if (!PrepareFloatRender(bounds, nullptr, affine, clip, picture->width, picture->height, rect)) return;
    Utility::CPicture slice;
    if (!CutFloatSlice(picture, rect, slice)) return;
    if (!sc->StartRender(true, rect.right - rect.left, rect.bottom - rect.top)) return;
    const DTAffine2D local = SliceAffine(affine, rect);
    Utility::Vector2D q[4] = {p1, p2, p3, p4};
    for (Utility::Vector2D& p : q) MapThrough(local, p);
    for (int i = 0; i < 4; ++i) sc->AddEdge(q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y);
    QuadrilateralRenderer renderer{&slice, colour, OpacityToFixed(opacity), kind};
    sc->Render(&renderer, QuadrilateralRenderer::qscanproc);
}

void DTRenderTransformedQuadrilateralIntoPicture(CScanConverterBase* sc, const DTBounds& bounds, const Utility::Vector2D& p1,
                                                 const Utility::Vector2D& p2, const Utility::Vector2D& p3, const Utility::Vector2D& p4,
                                                 CPixel colour, float opacity, int16_t kind,
                                                 const DTFullTransform& full, const DTAffine2D& affine,
                                                 Utility::CPicture* picture, const Utility::CRect& clip) {
    if (sc == nullptr || picture == nullptr || !picture->valid) return;
    Utility::CRect rect;
    if (!PrepareFloatRender(bounds, &full, affine, clip, picture->width, picture->height, rect)) return;
    Utility::CPicture slice;
    if (!CutFloatSlice(picture, rect, slice)) return;
    if (!sc->StartRender(true, rect.right - rect.left, rect.bottom - rect.top)) return;
    const DTAffine2D local = SliceAffine(affine, rect);
    const Utility::Vector2D q[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i) AddTransformedLine(sc, q[i], q[(i + 1) % 4], full, local, 0);
    QuadrilateralRenderer renderer{&slice, colour, OpacityToFixed(opacity), kind};
    sc->Render(&renderer, QuadrilateralRenderer::qscanproc);
}

void DTRenderHollowRectIntoPicture(CScanConverterBase* sc, const DTBounds& b, const DTFullTransform& full, float h,
                                   float v, CPixel colour, float opacity, int16_t kind, const DTAffine2D& affine,
                                   Utility::CPicture* picture, const Utility::CRect& clip) {
    const DTBounds bars[4] = {
        {b.left, b.top, b.left + h, b.bottom},
        {b.right - h, b.top, b.right, b.bottom},
        {b.left + h, b.top, b.right - h, b.top + v},
        {b.left + h, b.bottom - v, b.right - h, b.bottom},
    };
    for (const DTBounds& bar : bars) {
        Utility::Vector2D corners[4];
        bar.GetPoints(corners[0], corners[1], corners[2], corners[3]);
        DTBounds box;
        for (Utility::Vector2D& c : corners) {
            Utility::Vector2D mapped;
            full.TransformPoint(c, mapped);
            c = mapped;
            box.Add(DTBounds(c.x, c.y, c.x, c.y));
        }
        DTRenderQuadrilateralIntoPicture(sc, box, corners[0], corners[1], corners[2], corners[3], colour, opacity, kind,
                                         affine, picture, clip);
    }
}

} // namespace Zantiq::Orvella::ShapeKernel
