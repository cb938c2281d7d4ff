// A text character's glyph building from outline callbacks (contours grown in
// steps, closed, nested into outer shapes and holes), its bounds after the
// placement, its hit test and its renders.
#include "text/character.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/font/kvo_font.h"
#include "resources/alerts.h"
#include "shapekernel/float_render.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/kept_glyph_traces.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/text_composite.h"
#include "text/object_placement.h"
#include "utility/memory_savers.h"

namespace Zantiq::Orvella::Text {

namespace {

constexpr int kFailed = int(kGlyphOutlineFailed);

// The build of one glyph: where its contours go and the contour under way.
struct GlyphOutline {
    std::vector<std::unique_ptr<ShapeKernel::DTShape>>* shapes = nullptr;
    size_t first_of_glyph = 0; // shapes already there when the build began
    std::unique_ptr<ShapeKernel::DTShape> contour;
    // The points of the contour under way, grown here and handed to the
    // contour at its close at their final size.
    std::vector<ShapeKernel::TShapePoint>* building = nullptr;
    bool open = false;
    bool error = false;
    bool failed = false;
    TOutlinePoint last;
    ShapeKernel::DTAffine2D transform; // font point to placement space
    // The extremes of the points of each contour this build filed, where
    // every coordinate is finite: the hole test and the glyph's point
    // bounds take them instead of going over the points again.
    std::vector<std::pair<const ShapeKernel::DTShape*, ShapeKernel::DTBounds>>* boxes = nullptr;
    const ShapeKernel::DTBounds* BoxOf(const ShapeKernel::DTShape* s) const {
        for (size_t i = boxes->size(); i-- > 0;)
            if ((*boxes)[i].first == s) return &(*boxes)[i].second;
        return nullptr;
    }
    // The outer shapes filed by this build whose boundary measures 0: those
    // that measured 0 were never turned, and those turned from 1 where that
    // was certain to flip the measure, so adopting a hole needs no walk to
    // find it (the first few; others are walked).
    // Where the build at the origin is kept for later builds elsewhere
    // (null for any other build), with how the controls of each record of
    // the contour under way were made.
    ShapeKernel::DTGlyphTrace* recording = nullptr;
    std::vector<uint8_t> controls;

    static constexpr int kUnturnedKept = 8;
    const ShapeKernel::DTShape* unturned[kUnturnedKept] = {};
    int unturned_count = 0;

    void NoteUnturned(const ShapeKernel::DTShape* s) {
        if (unturned_count < kUnturnedKept) unturned[unturned_count++] = s;
    }
    bool Unturned(const ShapeKernel::DTShape* s) const {
        for (int i = 0; i < unturned_count; ++i)
            if (unturned[i] == s) return true;
        return false;
    }

    // DTAffine2D::Transform's sums, in its order, inline: every point of
    // every glyph passes here.
    Utility::Vector2D Map(const TOutlinePoint& p) const {
        const ShapeKernel::DTAffine2D& t = transform;
        return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
    }
#if defined(__SSE2__)
    // The transform's factors twice over, for two points side by side.
    __m128 ab{}, cd{}, moved{};
    void Prepare() {
        const ShapeKernel::DTAffine2D& t = transform;
        ab = _mm_setr_ps(t.a, t.b, t.a, t.b);
        cd = _mm_setr_ps(t.c, t.d, t.c, t.d);
        moved = _mm_setr_ps(t.tx, t.ty, t.tx, t.ty);
    }
    // Map of p and q in the lanes of one register, the very sums of Map.
    __m128 MapPair(const TOutlinePoint& p, const TOutlinePoint& q) const {
        const __m128 x = _mm_setr_ps(p.x, p.x, q.x, q.x), y = _mm_setr_ps(p.y, p.y, q.y, q.y);
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ab, x), _mm_mul_ps(cd, y)), moved);
    }
#else
    void Prepare() {}
#endif
};

#if defined(__SSE2__)
// A record's two controls lie side by side: one register fills both.
static_assert(offsetof(ShapeKernel::TShapePoint, c2) ==
              offsetof(ShapeKernel::TShapePoint, c1) + sizeof(Utility::Vector2D));
void SetControls(ShapeKernel::TShapePoint& r, __m128 c1c2) { _mm_storeu_ps(&r.c1.x, c1c2); }
#endif

// The controls of the straight segment from r's anchor to p, at its thirds:
// p / 3 + 2 r / 3 and 2 p / 3 + r / 3.
void StraightControls(ShapeKernel::TShapePoint& r, const Utility::Vector2D& p) {
    const Utility::Vector2D l = r.anchor;
#if defined(__SSE2__)
    const __m128 third = _mm_setr_ps(0.33333334f, 0.33333334f, 0.6666667f, 0.6666667f);
    const __m128 two_thirds = _mm_setr_ps(0.6666667f, 0.6666667f, 0.33333334f, 0.33333334f);
    SetControls(r, _mm_add_ps(_mm_mul_ps(third, _mm_setr_ps(p.x, p.y, p.x, p.y)),
                              _mm_mul_ps(two_thirds, _mm_setr_ps(l.x, l.y, l.x, l.y))));
#else
    r.c1 = {0.33333334f * p.x + 0.6666667f * l.x, 0.33333334f * p.y + 0.6666667f * l.y};
    r.c2 = {0.6666667f * p.x + 0.33333334f * l.x, 0.6666667f * p.y + 0.33333334f * l.y};
#endif
}

void SetSegment(ShapeKernel::TShapePoint& r) {
    r.flags = (r.flags & ~ShapeKernel::TShapePoint::kSegmentMask) |
              (ShapeKernel::TShapePoint::kCubicSegment << ShapeKernel::TShapePoint::kSegmentShift);
}

// The contours of glyphs built again and their point buffers, kept for the
// next builds on this thread instead of being freed and allocated again: a
// kept contour is as a new one, its buffer handed to a contour of as many
// records or a few fewer.
class SpareContours {
public:
    static SpareContours& Mine() {
        thread_local SpareContours spare;
        return spare;
    }
    SpareContours() = default;
    SpareContours(const SpareContours&) = delete;
    SpareContours& operator=(const SpareContours&) = delete;
    ~SpareContours() {
        for (const Buffer& b : buffers_) std::free(b.at);
    }

    // Takes every contour of the list, with its subshapes; the list is left empty.
    void Keep(std::vector<std::unique_ptr<ShapeKernel::DTShape>>& list) {
        for (std::unique_ptr<ShapeKernel::DTShape>& s : list) Keep(std::move(s));
        list.clear();
    }
    std::unique_ptr<ShapeKernel::DTShape> Shape() {
        if (shapes_.empty()) return std::make_unique<ShapeKernel::DTShape>();
        std::unique_ptr<ShapeKernel::DTShape> s = std::move(shapes_.back());
        shapes_.pop_back();
        return s;
    }
    // Room for `records` records; null when memory runs out.
    ShapeKernel::TShapePoint* Points(size_t records) {
        for (size_t i = buffers_.size(), looked = 0; i-- > 0 && looked < kLooked; ++looked) {
            const Buffer b = buffers_[i];
            if (b.records >= records && b.records - records <= records / 4 + 2) {
                buffers_[i] = buffers_.back();
                buffers_.pop_back();
                return b.at;
            }
        }
        return static_cast<ShapeKernel::TShapePoint*>(
            Utility::MallocWithRetry(records * sizeof(ShapeKernel::TShapePoint)));
    }

private:
    static constexpr size_t kKept = 512;  // contours, and buffers, kept at most
    static constexpr size_t kLooked = 16; // buffers looked at for one contour
    struct Buffer {
        ShapeKernel::TShapePoint* at;
        size_t records;
    };
    void Keep(std::unique_ptr<ShapeKernel::DTShape> s) {
        if (!s) return;
        for (std::unique_ptr<ShapeKernel::DTShape>& child : s->subshapes) Keep(std::move(child));
        s->subshapes.clear();
        // A contour's buffer holds its count and the closing copy.
        if (s->points != nullptr && s->count >= 0 && buffers_.size() < kKept)
            buffers_.push_back({s->points, size_t(s->count) + 1});
        else
            std::free(s->points);
        s->points = nullptr;
        s->Init();
        if (shapes_.size() < kKept) shapes_.push_back(std::move(s));
    }
    std::vector<std::unique_ptr<ShapeKernel::DTShape>> shapes_;
    std::vector<Buffer> buffers_;
};

bool StartContour(GlyphOutline& g) {
    g.contour = SpareContours::Mine().Shape();
    g.error = false;
    g.building->clear();
    return true;
}

enum class Segment { kNone, kLine, kQuad, kCubic };

// Appends end (font coordinates) and shapes the segment from the point before.
int AppendPoint(GlyphOutline& g, const TOutlinePoint& end, Segment kind, const TOutlinePoint* c1 = nullptr,
                const TOutlinePoint* c2 = nullptr) {
    const TOutlinePoint from = g.last;
    g.last = end;
    if (!g.open) {
        if (!StartContour(g)) return kFailed;
        g.open = true;
    }
    if (g.error) return kFailed;
    ShapeKernel::DTShape& s = *g.contour;
    s.flags |= ShapeKernel::DTShape::kOpen;
    std::vector<ShapeKernel::TShapePoint>& points = *g.building;
    // A contour holds at most the count's range.
    if (points.size() >= size_t(INT16_MAX)) {
        g.error = true;
        return kFailed;
    }
    const Utility::Vector2D p = g.Map(end);
    points.emplace_back();
    ShapeKernel::TShapePoint& added = points.back();
    added.anchor = added.c1 = added.c2 = p;
    if (kind != Segment::kNone && points.size() > 1) {
        ShapeKernel::TShapePoint& prev = points[points.size() - 2];
        SetSegment(prev);
        if (kind == Segment::kLine) {
            StraightControls(prev, p);
        } else if (kind == Segment::kQuad) {
            const TOutlinePoint q = *c1;
            prev.c1 = g.Map({0.33333334f * from.x + 0.6666667f * q.x, 0.33333334f * from.y + 0.6666667f * q.y});
            prev.c2 = g.Map({0.6666667f * q.x + 0.33333334f * end.x, 0.6666667f * q.y + 0.33333334f * end.y});
        } else {
#if defined(__SSE2__)
            SetControls(prev, g.MapPair(*c1, *c2));
#else
            prev.c1 = g.Map(*c1);
            prev.c2 = g.Map(*c2);
#endif
        }
    }
    return 0;
}

// Closes the contour: a straight edge back to the first point, or the last
// point dropped when it repeats the first; then the points handed to the
// contour, count of them and the closing copy of the first after them.
void CloseContour(GlyphOutline& g) {
    ShapeKernel::DTShape* s = g.contour.get();
    std::vector<ShapeKernel::TShapePoint>& points = *g.building;
    if (s == nullptr || !s->IsOpen() || points.empty()) return;
    s->flags &= ~ShapeKernel::DTShape::kOpen;
    ShapeKernel::TShapePoint& last = points.back();
    const ShapeKernel::TShapePoint& first = points.front();
    const bool returns = last.anchor.x == first.anchor.x && last.anchor.y == first.anchor.y;
    if (!returns) {
        SetSegment(last);
        last.c1 = last.anchor;
        last.c2 = first.anchor;
    }
    const size_t count = returns ? points.size() - 1 : points.size();
    ShapeKernel::TShapePoint* room = SpareContours::Mine().Points(count + 1);
    if (room == nullptr) {
        g.error = true;
        return;
    }
    std::memcpy(room, points.data(), count * sizeof(ShapeKernel::TShapePoint));
    room[count] = points.front();
    s->points = room;
    s->count = int16_t(count);
    points.clear();
}

// The extremes of the points and control points of s (its closing copy of
// the first point aside: the same point) grown into box; false when a
// coordinate is not finite. The minima and maxima are taken in registers,
// four coordinates at a time: in another order than one by one, which
// changes nothing but the sign of a zero bound (which no caller tells apart).
bool PointExtremes(const ShapeKernel::DTShape& s, ShapeKernel::DTBounds& box) {
    if (s.points == nullptr) return true;
#if defined(__SSE2__)
    __m128 low = _mm_setr_ps(box.left, box.top, box.left, box.top);
    __m128 high = _mm_setr_ps(box.right, box.bottom, box.right, box.bottom);
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    __m128i unbounded = _mm_setzero_si128();
    for (int i = 0; i < s.count; ++i) {
        const ShapeKernel::TShapePoint& r = s.points[i];
        const __m128 ends = _mm_loadu_ps(&r.anchor.x); // anchor, c1
        const __m128 half = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&r.c2)));
        const __m128 c2 = _mm_movelh_ps(half, half);
        for (const __m128 v : {ends, c2}) {
            unbounded = _mm_or_si128(unbounded, _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(v), exponent), exponent));
            low = _mm_min_ps(v, low), high = _mm_max_ps(v, high);
        }
    }
    if (_mm_movemask_epi8(unbounded) != 0) return false;
    float lo[4], hi[4];
    _mm_storeu_ps(lo, low);
    _mm_storeu_ps(hi, high);
    box = ShapeKernel::DTBounds(std::min(lo[0], lo[2]), std::min(lo[1], lo[3]),
                                std::max(hi[0], hi[2]), std::max(hi[1], hi[3]));
    return true;
#else
    for (int i = 0; i < s.count; ++i)
        for (const Utility::Vector2D* p : {&s.points[i].anchor, &s.points[i].c1, &s.points[i].c2}) {
            if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
            box.left = std::min(box.left, p->x), box.right = std::max(box.right, p->x);
            box.top = std::min(box.top, p->y), box.bottom = std::max(box.bottom, p->y);
        }
    return true;
#endif
}

// The box no point holds: every point grows it.
ShapeKernel::DTBounds NoPoints() {
    return ShapeKernel::DTBounds(HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF);
}

// Whether p lies above, below or to the right of every point and control
// point of the closed contour s, which answers PtInside without its walk:
// flattening only ever takes halves between these points, and half the
// rounded sum of two floats lies between them, so no flattened edge reaches
// p's row or the ray from p towards +x, and p is outside. A contour this
// build filed is judged by its extremes found then.
bool ClearOfContour(const GlyphOutline& g, const ShapeKernel::DTShape& s, const Utility::Vector2D& p) {
    if (s.IsOpen() || s.points == nullptr || s.count <= 0) return false;
    constexpr float kFar = 1e37f; // no sum of two coordinates overflows below this
    ShapeKernel::DTBounds box = NoPoints();
    if (const ShapeKernel::DTBounds* known = g.BoxOf(&s)) {
        box = *known;
    } else {
        if (!PointExtremes(s, box)) return false;
        // The closing copy too, for a contour made elsewhere.
        for (const Utility::Vector2D* q : {&s.points[s.count].anchor, &s.points[s.count].c1, &s.points[s.count].c2}) {
            if (!std::isfinite(q->x) || !std::isfinite(q->y)) return false;
            box.Add(ShapeKernel::DTBounds(q->x, q->y, q->x, q->y));
        }
    }
    for (float v : {box.left, box.top, box.right, box.bottom})
        if (!(std::fabs(v) < kFar)) return false;
    return p.y < box.top || p.y > box.bottom || p.x > box.right;
}

int BeginPath(const TOutlinePoint& point, bool, void* data) {
    return AppendPoint(*static_cast<GlyphOutline*>(data), point, Segment::kNone);
}

int LineTo(const TOutlinePoint& point, void* data) {
    return AppendPoint(*static_cast<GlyphOutline*>(data), point, Segment::kLine);
}

int CurveTo(const TOutlinePoint& control, const TOutlinePoint& end, void* data) {
    return AppendPoint(*static_cast<GlyphOutline*>(data), end, Segment::kQuad, &control);
}

int BezierTo(const TOutlinePoint& c1, const TOutlinePoint& c2, const TOutlinePoint& end, void* data) {
    return AppendPoint(*static_cast<GlyphOutline*>(data), end, Segment::kCubic, &c1, &c2);
}

int EndPath(void* data) {
    GlyphOutline& g = *static_cast<GlyphOutline*>(data);
    if (!g.open) return 0;
    CloseContour(g);
    if (g.error) {
        g.contour.reset();
        return kFailed;
    }
    g.open = false;
    if (!g.contour) {
        if (g.recording == nullptr) stop_alert(2); // the glyph is traced again, and tells then
        return kFailed;
    }
    if (g.contour->IsOpen()) {
        CloseContour(g);
        if (g.error) g.failed = true;
    }
    int16_t own = -1;
    ShapeKernel::DTBounds box = NoPoints();
    bool finite = false, turn_flips = false;
    if (!g.failed) {
        g.contour->status = 1;
        finite = PointExtremes(*g.contour, box);
        // The bounds and the boundary's orientation in one walk.
        if (!(finite ? g.contour->ComputeBoundsAndOrientation(own, box, turn_flips)
                     : g.contour->ComputeBoundsAndOrientation(own)))
            g.failed = true;
    }
    if (g.failed) {
        if (g.recording == nullptr) stop_alert(2);
        g.contour.reset();
        return kFailed;
    }
    g.contour->orientation = own;
    // Turning a contour later takes its points in another order, the same points.
    if (finite) g.boxes->emplace_back(g.contour.get(), box);
    std::vector<std::unique_ptr<ShapeKernel::DTShape>>& list = *g.shapes;
    const Utility::Vector2D first = g.contour->points[0].anchor;
    // A hole: the nearest earlier shape that holds the contour's first point adopts it.
    for (size_t i = list.size(); i-- > 0;) {
        if (!ClearOfContour(g, *list[i], first) && list[i]->PtInside(first)) {
            ShapeKernel::DTShape* outer = list[i].get();
            const ShapeKernel::DTShape* hole = g.contour.get();
            outer->AddSubshape(std::move(g.contour));
            // The hole is as it was measured, and so is an outer never turned.
            const bool oriented = g.Unturned(outer) ? outer->OrientKnowing(0, 0, hole, own)
                                                    : outer->OrientKnowingChild(0, hole, own);
            return oriented ? 0 : kFailed;
        }
    }
    std::unique_ptr<ShapeKernel::DTShape> added = std::move(g.contour);
    ShapeKernel::DTShape* contour = added.get();
    list.push_back(std::move(added));
    // An outer contour delivered after its holes takes them in.
    for (size_t i = list.size() - 1; i-- > g.first_of_glyph;) {
        ShapeKernel::DTShape* s = list[i].get();
        if (s->count > 0 && s->points && !ClearOfContour(g, *contour, s->points[0].anchor) &&
            contour->PtInside(s->points[0].anchor)) {
            std::unique_ptr<ShapeKernel::DTShape> hole = std::move(list[i]);
            list.erase(list.begin() + long(i));
            contour->AddSubshape(std::move(hole));
        }
    }
    // Its own boundary is as it was measured: only the holes it took in are
    // measured again.
    // A contour turned here measures 0 after, where that is certain.
    const bool turned = own == 1 && contour->count > 1;
    if (!contour->OrientKnowing(0, own)) return kFailed;
    if (own == 0 || (turned && turn_flips)) g.NoteUnturned(contour);
    return 0;
}

// The callbacks of the build at the origin that is kept: each does what the
// build's own does, notes how the controls of the records it shaped were
// made, and the close keeps the contour's records as they stand before it
// closes them. Any failure leaves the glyph to be traced each time.
int RecordPoint(GlyphOutline& g, const TOutlinePoint& end, Segment kind, const TOutlinePoint* c1 = nullptr,
                const TOutlinePoint* c2 = nullptr) {
    const size_t before = g.open ? g.building->size() : 0;
    const int result = AppendPoint(g, end, kind, c1, c2);
    const size_t n = g.building->size();
    if (before == 0) g.controls.clear(); // a contour started
    g.controls.resize(n, ShapeKernel::DTGlyphTrace::kOnAnchor);
    if (n == before + 1 && n > 1 && kind != Segment::kNone)
        g.controls[n - 2] = kind == Segment::kLine ? ShapeKernel::DTGlyphTrace::kStraight
                                                   : ShapeKernel::DTGlyphTrace::kMapped;
    if (result != 0) g.recording->replayable = false;
    return result;
}

int RecordBeginPath(const TOutlinePoint& point, bool, void* data) {
    return RecordPoint(*static_cast<GlyphOutline*>(data), point, Segment::kNone);
}

int RecordLineTo(const TOutlinePoint& point, void* data) {
    return RecordPoint(*static_cast<GlyphOutline*>(data), point, Segment::kLine);
}

int RecordCurveTo(const TOutlinePoint& control, const TOutlinePoint& end, void* data) {
    return RecordPoint(*static_cast<GlyphOutline*>(data), end, Segment::kQuad, &control);
}

int RecordBezierTo(const TOutlinePoint& c1, const TOutlinePoint& c2, const TOutlinePoint& end, void* data) {
    return RecordPoint(*static_cast<GlyphOutline*>(data), end, Segment::kCubic, &c1, &c2);
}

int RecordEndPath(void* data) {
    GlyphOutline& g = *static_cast<GlyphOutline*>(data);
    ShapeKernel::DTGlyphTrace& trace = *g.recording;
    if (g.open && g.contour) {
        const std::vector<ShapeKernel::TShapePoint>& points = *g.building;
        trace.contours.push_back({uint32_t(trace.records.size()), uint32_t(points.size())});
        trace.records.insert(trace.records.end(), points.begin(), points.end());
        trace.controls.insert(trace.controls.end(), g.controls.begin(), g.controls.end());
    }
    const int result = EndPath(data);
    if (result != 0) trace.replayable = false;
    return result;
}

// The build of a kept glyph with its char point at d: each contour's records
// as the font's build would hold them there when the font closes the contour,
// then closed and filed by that build's close. Mapping a font point adds the
// char point last, to the sums of the origin's build, so the anchors and the
// mapped controls are the kept ones plus d in every bit (d not -0); the
// thirds of a straight segment are taken again from the moved anchors.
void ReplayTrace(GlyphOutline& g, const ShapeKernel::DTGlyphTrace& trace, const Utility::Vector2D& d) {
    std::vector<ShapeKernel::TShapePoint>& points = *g.building;
    for (const ShapeKernel::DTGlyphTrace::Contour& c : trace.contours) {
        points.resize(c.count);
        const ShapeKernel::TShapePoint* from = trace.records.data() + c.first;
        const uint8_t* how = trace.controls.data() + c.first;
        for (uint32_t i = 0; i < c.count; ++i) {
            ShapeKernel::TShapePoint r = from[i];
            r.anchor.x += d.x, r.anchor.y += d.y;
            if (how[i] == ShapeKernel::DTGlyphTrace::kMapped) {
                r.c1.x += d.x, r.c1.y += d.y;
                r.c2.x += d.x, r.c2.y += d.y;
            } else {
                r.c1 = r.c2 = r.anchor;
            }
            points[i] = r;
        }
        for (uint32_t i = 0; i + 1 < c.count; ++i)
            if (how[i] == ShapeKernel::DTGlyphTrace::kStraight)
                StraightControls(points[i], points[i + 1].anchor);
        g.contour = SpareContours::Mine().Shape();
        g.error = false;
        g.open = true;
        EndPath(&g);
    }
}

// The buffers of the glyph builds, kept between glyphs: the points of the
// contour under way and the extremes of the contours filed.
std::vector<ShapeKernel::TShapePoint>& BuildingPoints() {
    thread_local std::vector<ShapeKernel::TShapePoint> building;
    return building;
}

std::vector<std::pair<const ShapeKernel::DTShape*, ShapeKernel::DTBounds>>& FiledBoxes() {
    thread_local std::vector<std::pair<const ShapeKernel::DTShape*, ShapeKernel::DTBounds>> boxes;
    return boxes;
}

// A build into shapes through t (36 units per em at the font's size s).
void StartGlyph(GlyphOutline& g, std::vector<std::unique_ptr<ShapeKernel::DTShape>>& shapes,
                const ShapeKernel::DTAffine2D& t, float s) {
    FiledBoxes().clear();
    g.building = &BuildingPoints();
    g.boxes = &FiledBoxes();
    g.shapes = &shapes;
    g.first_of_glyph = shapes.size();
    g.transform = t;
    g.transform.a *= 1.0f / s, g.transform.b *= 1.0f / s;
    g.transform.c *= -1.0f / s, g.transform.d *= -1.0f / s;
    g.Prepare();
}

// Whether v is -0, which the origin's build cannot stand for.
bool NegativeZero(float v) { return v == 0.0f && std::signbit(v); }

// The font's kept build of code at the origin through the layout's t
// (36 units per em), made now when none is kept; null where the glyph
// cannot be built from one at t's char point.
const ShapeKernel::DTGlyphTrace* KeptGlyph(ShapeKernel::CFont& font, TKvoFont& platform,
                                           uint16_t code, const ShapeKernel::DTAffine2D& t) {
    ShapeKernel::DTGlyphTraces& traces = font.TextTraces();
    if (traces.KeepsNone() || NegativeZero(t.tx) || NegativeZero(t.ty)) return nullptr;
    const float s = platform.GetSize();
    if (const ShapeKernel::DTGlyphTrace* kept = traces.Find(s, code))
        return kept->replayable ? kept : nullptr;
    ShapeKernel::DTGlyphTrace trace;
    trace.replayable = true;
    std::vector<std::unique_ptr<ShapeKernel::DTShape>> scratch;
    GlyphOutline g;
    ShapeKernel::DTAffine2D origin = t;
    origin.tx = origin.ty = 0.0f;
    StartGlyph(g, scratch, origin, s);
    g.recording = &trace;
    TKvoCharacterMetrics m{};
    if (platform.BuildOutline(RecordBeginPath, RecordLineTo, RecordCurveTo, RecordBezierTo, RecordEndPath, code, m,
                              &g) != 0)
        trace.replayable = false;
    trace.offset = m.offset, trace.advance_width = m.advanceWidth, trace.advance_height = m.advanceHeight;
    const ShapeKernel::DTGlyphTrace* kept = traces.Keep(s, code, std::move(trace));
    return kept != nullptr && kept->replayable ? kept : nullptr;
}

} // namespace

CCharacter::CCharacter(CObjectPlacement* placement_) : placement(placement_) {}

bool CCharacter::GetCharacter(uint16_t code_, const ShapeKernel::DTAffine2D* t,
                              ShapeKernel::CFont* font_) {
    return Trace(code_, t, font_, false);
}

bool CCharacter::Trace(uint16_t code_, const ShapeKernel::DTAffine2D* t, ShapeKernel::CFont* font_,
                       bool laid_out) {
    const bool into_none = shapes.empty();
    ShapesChanged();
    TKvoFont* platform = font_ ? font_->PlatformFont() : nullptr;
    if (platform == nullptr || t == nullptr || platform->GetSize() == 0.0f) return false;
    const float s = platform->GetSize();
    // A size, angle, slant or base point that is no finite number lays out
    // no glyph.
    for (const float v : {s, t->a, t->b, t->c, t->d, t->tx, t->ty})
        if (!std::isfinite(v)) return false;
    // A glyph laid out alone is built from its font's kept build at the origin.
    const ShapeKernel::DTGlyphTrace* kept =
        laid_out && into_none ? KeptGlyph(*font_, *platform, code_, *t) : nullptr;
    GlyphOutline g;
    StartGlyph(g, shapes, *t, s);
    TKvoCharacterMetrics m{};
    if (kept != nullptr) {
        ReplayTrace(g, *kept, {t->tx, t->ty});
        m = TKvoCharacterMetrics{kept->offset, kept->advance_width, kept->advance_height};
    } else if (platform->BuildOutline(BeginPath, LineTo, CurveTo, BezierTo, EndPath, code_, m, &g) != 0) {
        return false;
    }
    const ShapeKernel::DTAffine2D& l = g.transform;
    const double m0 = std::trunc(double(m.offset) * 65536.0 + 0.5);
    const double m1 = std::trunc(double(m.advanceWidth) * 65536.0 + 0.5);
    const double m2 = std::trunc(double(m.advanceHeight) * 65536.0 + 0.5);
    const double metrics[4] = {std::trunc(l.a * m0), std::trunc(l.b * m0), std::trunc(l.a * m1 + l.c * m2),
                               std::trunc(l.b * m1 + l.d * m2)};
    // An advance beyond the 16.16 numbers (a size near no size) is refused
    // with the glyph.
    for (const double v : metrics) {
        if (v >= -2147483648.0 && v <= 2147483647.0) continue;
        if (into_none) shapes.clear();
        return false;
    }
    metricOffset = Utility::CFixedVector2(int(metrics[0]), int(metrics[1]));
    advance = Utility::CFixedVector2(int(metrics[2]), int(metrics[3]));
    boundsValid = false;
    // Nesting takes in earlier contours, so only a build into none is the glyph alone.
    if (into_none) {
        built = BuildKey{font_, s, code_, *t};
        asBuilt = true;
        // The glyph's point bounds from its top-level contours' extremes.
        pointBounds = NoPoints();
        pointBoundsKnown = !shapes.empty();
        for (const auto& shape : shapes) {
            const ShapeKernel::DTBounds* box = g.BoxOf(shape.get());
            if (box == nullptr) {
                pointBoundsKnown = false;
                break;
            }
            pointBounds.Add(*box);
        }
    }
    return true;
}

ShapeKernel::DTAffine2D CCharacter::LayoutTransform() const {
    ShapeKernel::DTAffine2D t;
    // The char point enters as 16.16.
    const float x = float(std::trunc(double(charPoint.x) * 65536.0 + 0.5) / 65536.0);
    const float y = float(std::trunc(double(charPoint.y) * 65536.0 + 0.5) / 65536.0);
    t.Init(36.0f, 0.0f, 0.0f, 36.0f, x, y);
    return t;
}

bool CCharacter::BuildGlyph() {
    if (code == kCarriageReturn) return true;
    const ShapeKernel::DTAffine2D t = LayoutTransform();
    return Trace(code, &t, font, true);
}

bool CCharacter::SameBuild(const ShapeKernel::DTAffine2D& t) const {
    const TKvoFont* platform = font ? font->PlatformFont() : nullptr;
    const ShapeKernel::DTAffine2D& b = built.transform;
    // Bit for bit: a build through -0 or another NaN may differ.
    const auto same = [](float u, float v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return asBuilt && platform != nullptr && built.font == font && built.code == code &&
           same(built.size, platform->GetSize()) && same(b.a, t.a) && same(b.b, t.b) && same(b.c, t.c) &&
           same(b.d, t.d) && same(b.tx, t.tx) && same(b.ty, t.ty);
}

bool CCharacter::RebuildGlyph() {
    if (code != kCarriageReturn) {
        const ShapeKernel::DTAffine2D t = LayoutTransform();
        if (SameBuild(t)) {
            boundsValid = false;
            return true;
        }
        // The contours let go of are kept for the glyphs built next.
        SpareContours::Mine().Keep(shapes);
        ShapesChanged();
        return Trace(code, &t, font, true);
    }
    Dispose();
    return true;
}

bool CCharacter::Translate(const Utility::Vector2D& d) {
    charPoint.x += d.x;
    charPoint.y += d.y;
    boundsValid = false;
    asBuilt = false;
    ShapesMoved();
    bool closed = true;
    for (const auto& s : shapes) {
        if (!s->Translate(d)) {
            pointBoundsKnown = false; // some contours moved, some not
            return false;
        }
        closed = closed && !s->IsOpen();
    }
    // Every coordinate of a closed contour moves by the one rounded sum, which
    // keeps their order: the extremes move as the points do.
    if (pointBoundsKnown) {
        pointBounds = ShapeKernel::DTBounds(pointBounds.left + d.x, pointBounds.top + d.y,
                                            pointBounds.right + d.x, pointBounds.bottom + d.y);
        pointBoundsKnown = closed;
        for (float v : {pointBounds.left, pointBounds.top, pointBounds.right, pointBounds.bottom})
            pointBoundsKnown = pointBoundsKnown && std::isfinite(v);
    }
    return true;
}

void CCharacter::SetColor(CPixel colour) {
    color = colour;
    for (const auto& s : shapes) s->fill_colour = colour;
}

void CCharacter::SetOpacity(float opacity) {
    for (const auto& s : shapes) s->fill_opacity = opacity;
}

namespace {

// The bounds of every point and control point of the top-level shapes;
// false when a coordinate is not finite.
bool RawPointBounds(const std::vector<std::unique_ptr<ShapeKernel::DTShape>>& shapes,
                    ShapeKernel::DTBounds& out) {
    out = NoPoints();
    for (const auto& s : shapes)
        if (!PointExtremes(*s, out)) return false;
    return true;
}

// x' = k * x + (0 * y) + t + s, as the placement affine and the straight
// curve compute it one point at a time.
float MapAlongAxis(float k, float x, float zero, float y, float t, float s) { return k * x + zero * y + t + s; }

} // namespace

// On a straight curve through an affine without rotation or slant, each
// mapped coordinate is a sum and product of one coordinate with fixed
// numbers. Rounding is monotonic, so the extreme points stay the extremes
// and mapping the four extremes gives the very bounds mapping every point
// does. The exceptions are left to the point walk: a result of zero (whose
// sign could depend on the other coordinate), anything not finite or beyond
// the empty box's ends, and no points at all.
bool CCharacter::StraightBounds(ShapeKernel::DTBounds& out) const {
    const ShapeKernel::DTCurveTransformation& curve = *placement->curve;
    if (!(curve.curve_mode == ShapeKernel::DTCurveTransformation::kStraightLine ||
          curve.Sampling().Count() < 2))
        return false;
    const ShapeKernel::DTAffine2D& m = placement->placementAffine;
    if (m.b != 0.0f || m.c != 0.0f) return false;
    const Utility::Vector2D& start = curve.Start();
    for (float v : {m.a, m.d, m.tx, m.ty, start.x, start.y})
        if (!std::isfinite(v)) return false;
    ShapeKernel::DTBounds raw = pointBounds;
    if (!(pointBoundsKnown || RawPointBounds(shapes, raw)) || raw.left > raw.right) return false;
    // A negative scale swaps the ends.
    const float x0 = m.a < 0.0f ? raw.right : raw.left, x1 = m.a < 0.0f ? raw.left : raw.right;
    const float y0 = m.d < 0.0f ? raw.bottom : raw.top, y1 = m.d < 0.0f ? raw.top : raw.bottom;
    out = ShapeKernel::DTBounds(MapAlongAxis(m.a, x0, m.c, raw.top, m.tx, start.x),
                                MapAlongAxis(m.d, y0, m.b, raw.left, m.ty, start.y),
                                MapAlongAxis(m.a, x1, m.c, raw.top, m.tx, start.x),
                                MapAlongAxis(m.d, y1, m.b, raw.left, m.ty, start.y));
    // Within the empty box's ends, where the walk's union starts.
    for (float v : {out.left, out.top, out.right, out.bottom})
        if (v == 0.0f || !(std::fabs(v) < ShapeKernel::DTBounds::kEmptyMin)) return false;
    return true;
}

const ShapeKernel::DTBounds& CCharacter::BoundsAfterCurveTransform() {
    if (boundsValid) return cachedBounds;
    if (StraightBounds(cachedBounds)) {
        boundsValid = true;
        return cachedBounds;
    }
    cachedBounds.SetEmpty();
    const Utility::Vector2D middle = placement->MappedReference(GetMiddlePoint());
    for (const auto& s : shapes)
        for (int i = 0; i < s->count && s->points; ++i)
            for (const Utility::Vector2D* p : {&s->points[i].anchor, &s->points[i].c1, &s->points[i].c2}) {
                Utility::Vector2D q;
                placement->TransformPointMapped(*p, q, middle);
                cachedBounds.Add(ShapeKernel::DTBounds(q.x, q.y, q.x, q.y));
            }
    boundsValid = true;
    return cachedBounds;
}

void CCharacter::GetCharacterTextBounds(ShapeKernel::DTBounds& out) {
    out = BoundsAfterCurveTransform();
    placement->DefocusAndTranslate(out, false);
}

void CCharacter::GetCharacterShadowBounds(ShapeKernel::DTBounds& out) {
    out = BoundsAfterCurveTransform();
    placement->DefocusAndTranslate(out, true);
}

void CCharacter::GetCharacterTextAndShadowBounds(ShapeKernel::DTBounds& out) {
    GetCharacterTextBounds(out);
    if (!placement->shadowRequested) return;
    ShapeKernel::DTBounds shadow;
    GetCharacterShadowBounds(shadow);
    out.Add(shadow);
}

ShapeKernel::DTFullTransform CCharacter::Full(const Utility::Vector2D& offset) const {
    ShapeKernel::DTFullTransform t;
    t.placement = placement;
    t.offset = offset;
    t.reference = GetMiddlePoint();
    return t;
}

bool CCharacter::PtInCharacter(const Utility::Vector2D& p) {
    const Utility::CPoint whole{int32_t(std::floor(p.x)), int32_t(std::floor(p.y))};
    const ShapeKernel::DTFullTransform t = Full({0, 0});
    for (const auto& s : shapes) {
        ShapeKernel::DTBounds mapped;
        t.TransformBounds(s->bounds, mapped);
        if (mapped.Null()) continue;
        Utility::CRect r;
        mapped.ConvertToRect(r);
        if (r.PtInside(whole) && s->PtInsideTransformed(p, t)) return true;
    }
    return false;
}

template <class Render>
bool CCharacter::EachShape(Render&& render) {
    for (const auto& s : shapes)
        if (!render(s.get())) return false;
    return true;
}

bool CCharacter::MakeBodyKey(BodyKey& key, const Utility::CPicture& picture, const Utility::CRect& rect,
                             const ShapeKernel::DTAffine2D& view, int16_t method, bool layer,
                             bool special) const {
    const ShapeKernel::DTCurveTransformation& curve = *placement->curve;
    // A straight curve only moves every point to its start.
    if (!(curve.curve_mode == ShapeKernel::DTCurveTransformation::kStraightLine ||
          curve.Sampling().Count() < 2))
        return false;
    const ShapeKernel::DTAffine2D& m = placement->placementAffine;
    const Utility::Vector2D middle = GetMiddlePoint(), &start = curve.Start();
    const auto word = [](float v) { return std::bit_cast<uint32_t>(v); };
    const auto placement_words = std::bit_cast<std::array<uint32_t, 2>>(reinterpret_cast<uintptr_t>(placement));
    key = BodyKey{uint32_t(shapesVersion), uint32_t(shapesVersion >> 32), placement_words[0], placement_words[1],
                  word(view.a), word(view.b), word(view.c), word(view.d), word(view.tx), word(view.ty),
                  uint32_t(rect.left), uint32_t(rect.top), uint32_t(rect.right), uint32_t(rect.bottom),
                  uint32_t(picture.width), uint32_t(picture.height), uint32_t(uint16_t(method)),
                  uint32_t(layer ? 1 : 0) | uint32_t(special ? 2 : 0),
                  word(m.a), word(m.b), word(m.c), word(m.d), word(m.tx), word(m.ty),
                  word(start.x), word(start.y), word(middle.x), word(middle.y), uint32_t(shapes.size()), 0u};
    return true;
}

namespace {
// Asks for the bytes [from, from + bytes), bytes > 0.
void FetchBytesAhead(const void* from, size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(at + i);
    __builtin_prefetch(at + bytes - 1);
}
} // namespace

void CCharacter::FetchKeptBodyAhead(const ShapeKernel::CScanConverterBase& sc) const {
    if (!bodyMemo.valid) return;
    for (const ShapeKernel::DTKeptShapeRender& k : bodyMemo.kept)
        if (k.kind == ShapeKernel::DTKeptShapeRender::kRows) sc.FetchKeptAhead(k.rows);
    // The start of each shape, where a replay reads its kind and fill from.
    for (const auto& shape : shapes)
        FetchBytesAhead(shape.get(), std::min(sizeof(ShapeKernel::DTShape), size_t(128)));
}

void CCharacter::FetchBodyNoteAhead() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&shapes);
    __builtin_prefetch(&bodyMemo.valid);
    __builtin_prefetch(&bodyMemo.kept);
}

void CCharacter::FetchKeptListAhead() const {
    if (!bodyMemo.valid || bodyMemo.kept.empty() || shapes.empty()) return;
    FetchBytesAhead(bodyMemo.kept.data(),
                    bodyMemo.kept.size() * sizeof(ShapeKernel::DTKeptShapeRender));
    FetchBytesAhead(shapes.data(), shapes.size() * sizeof(shapes[0]));
}

bool CCharacter::RenderIntoPicture(Utility::CPicture* picture, const Utility::CRect& rect,
                                   const ShapeKernel::DTAffine2D& view, int16_t method, bool layer,
                                   bool special) {
    ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
    const ShapeKernel::DTFullTransform t = Full({0, 0});
    BodyKey key;
    const bool keyed = picture != nullptr && picture->valid && sc != nullptr &&
                       MakeBodyKey(key, *picture, rect, view, method, layer, special);
    if (keyed && bodyMemo.valid && bodyMemo.key == key && bodyMemo.kept.size() == shapes.size()) {
        // Drawn again as last time; a shape whose rows the converter has
        // forgotten is drawn afresh, and noted as that render left it.
        for (size_t i = 0; i < shapes.size(); ++i)
            if (!DTReplayShapeIntoPicture(sc, *shapes[i], method, picture, layer, special, bodyMemo.kept[i]) &&
                !DTRenderShapeIntoPicture(sc, shapes[i].get(), method, t, view, picture, rect, layer, special,
                                          &bodyMemo.kept[i])) {
                bodyMemo.valid = false;
                return false;
            }
        return true;
    }
    bodyMemo.valid = false;
    bool noted = keyed;
    if (noted) {
        try {
            bodyMemo.kept.resize(shapes.size());
        } catch (const std::bad_alloc&) {
            noted = false;
        }
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        if (!DTRenderShapeIntoPicture(sc, shapes[i].get(), method, t, view, picture, rect, layer, special,
                                      noted ? &bodyMemo.kept[i] : nullptr))
            return false;
    if (noted) {
        bodyMemo.key = key;
        bodyMemo.valid = true;
    }
    return true;
}

bool CCharacter::RenderIntoPictureShadow(Utility::CPicture* picture, const Utility::CRect& rect,
                                         const ShapeKernel::DTAffine2D& view, CPixel shadow_colour,
                                         float shadow_opacity, int16_t method, bool layer,
                                         bool special) {
    const ShapeKernel::DTFullTransform t = Full(placement->shadowOffset);
    return EachShape([&](ShapeKernel::DTShape* s) {
        const CPixel colour = s->fill_colour;
        const float opacity = s->fill_opacity;
        s->fill_colour = shadow_colour;
        s->fill_opacity = shadow_opacity;
        const bool ok = DTRenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s, method, t,
                                                 view, picture, rect, layer, special);
        s->fill_colour = colour;
        s->fill_opacity = opacity;
        return ok;
    });
}

bool CCharacter::RenderInsideShadowIntoPicture(Utility::CPicture* picture, const Utility::CRect& rect,
                                               const ShapeKernel::DTAffine2D& view,
                                               int16_t body_method, Utility::CMask8* shadow_mask,
                                               const Utility::CRect& shadow_rect, CPixel shadow_colour,
                                               float shadow_opacity, int16_t shadow_method) {
    const ShapeKernel::DTFullTransform t = Full({0, 0});
    const int16_t kind = ShapeKernel::convert_composite_method(body_method);
    const int16_t shadow_kind = ShapeKernel::convert_composite_method(shadow_method);
    return EachShape([&](ShapeKernel::DTShape* s) {
        return DTRenderInsideShadowShapeIntoPicture(ShapeKernel::the_scan_converter(), s, kind, t,
                                                    view, picture, rect, shadow_mask, shadow_rect,
                                                    shadow_colour, shadow_opacity, shadow_kind);
    });
}

bool CCharacter::RenderIntoMask(const Utility::Vector2D& offset, Utility::CMask8* mask, const Utility::CRect& rect,
                                const ShapeKernel::DTAffine2D& view) {
    const ShapeKernel::DTFullTransform t = Full(offset);
    for (const auto& s : shapes)
        DTRenderShapeIntoMask(ShapeKernel::the_scan_converter(), s.get(), t, view, mask, rect);
    return true;
}

bool CCharacter::RenderIntoMaskShadow(Utility::CMask8* mask, const Utility::CRect& rect,
                                      const ShapeKernel::DTAffine2D& view) {
    return RenderIntoMask(placement->shadowOffset, mask, rect, view);
}

} // namespace Zantiq::Orvella::Text
