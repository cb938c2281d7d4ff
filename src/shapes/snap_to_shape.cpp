// Snapping stroke points onto the path of a nearby shape layer.
#include "shapes/snap_to_shape.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/picture.h"
#include "platform/classic/events.h"
#include "platform/core/main_thread.h"
#include "shapes/shape_flatten.h"
#include "shapes/shape_paths.h"
#include "tools/shape_snap.h"

namespace Zantiq::Orvella::Shapes {

// The shape the running stroke snaps to; null between strokes and while no shape is near.
Picture::shape* SnapToShape::m_pShape = nullptr;
Picture::shape* SnapToShape::m_pPreferredShape = nullptr;
uint32_t SnapToShape::m_nLastTimeShapeUsage = 0;
// The record index of the segment last snapped to; -1 makes the next SnapPoint search the whole
// path.
int32_t SnapToShape::m_nCurrentPoint = -1;
bool SnapToShape::m_bNeedDrawStart = false;
bool SnapToShape::m_bHiddenShapes = false;

namespace {

constexpr int kNoSegment = -100;

int32_t SnapFixed(double v) { return int32_t(v * 65536.0 + 0.5); }

// Walks the circular list until it is back at the group's own link, descending into nested groups.
// The item is compared by address and never read, so a pointer whose layer may be gone can be
// asked about.
bool Holds(const Picture::cruiser_group* group, const Picture::cruiser* item) {
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        const Picture::cruiser* each = Picture::cruiser::FromLink(q);
        if (each == item) return true;
        if (each->kind == Picture::kCruiserGroup && Holds(static_cast<const Picture::cruiser_group*>(each), item)) return true;
    }
    return false;
}

// Searches depth first in list order. The first shape within reach wins, even if a later one lies
// nearer.
Picture::shape* FirstNearShape(const Picture::cruiser_group* group, const Utility::CFixedPoint2& p) {
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* each = Picture::cruiser::FromLink(q);
        if (each->kind == Picture::kCruiserGroup) {
            if (Picture::shape* s = FirstNearShape(static_cast<const Picture::cruiser_group*>(each), p)) return s;
        } else if (each->kind == Picture::kCruiserShape) {
            auto* s = static_cast<Picture::shape*>(each);
            const bool hidden = (s->flags & Picture::kCruiserHidden) != 0;
            if ((!hidden || SnapToShape::m_bHiddenShapes) &&
                IsShapeInDistance(s, &p, kSnapDistance, SnapToShape::m_bHiddenShapes))
                return s;
        }
    }
    return nullptr;
}

// The count is zeroed before the tests, so a null shape or one without points reads as an empty
// path.
const control_point* SnapRecords(Picture::shape* s, int& n) {
    n = 0;
    if (s == nullptr || s->points == nullptr) return nullptr;
    n = s->point_count;
    return reinterpret_cast<const control_point*>(*s->points);
}

// The brush tool's road to the snapping.
class ShapeSnapServices final : public Zantiq::Orvella::Tools::IShapeSnap {
public:
    bool Begin(Utility::BrushSavePnt& p, bool enabled) override {
        return SnapToShape::Begin(p, enabled);
    }
    bool Move(Utility::BrushSavePnt& p, bool enabled) override {
        return SnapToShape::Move(p, enabled);
    }
    bool End(Utility::BrushSavePnt& p, bool enabled) override {
        return SnapToShape::End(p, enabled);
    }
    void SetPreferredSnapPath() override { set_preferred_snap_path(); }
};

} // namespace

bool CheckCruiserValid(const Picture::cruiser* item) {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr && item != nullptr && Holds(c, item);
}

// Writes the line through A and B as a*x + b*y + k = 0, finds the y of the perpendicular's foot
// from P, clamps it to the piece and works x back from the line. In pixels, A (0,0), B (10,10), P
// (10,0) give a = 10, b = -10, k = 0, d = 200, so y = 1000 / 200 = 5 and x = 5. With P (30,0), y
// comes to 15, is clamped to 10, and x becomes 10.
Utility::CFixedPoint2 closest_point_on_piece(const Utility::CFixedPoint2& A, const Utility::CFixedPoint2& B, const Utility::CFixedPoint2& P) {
    const double ax = A.x / 65536.0, ay = A.y / 65536.0, bx = B.x / 65536.0, by = B.y / 65536.0;
    const double px = P.x / 65536.0, py = P.y / 65536.0;
    const double a = by - ay, b = ax - bx, k = -(a * ax + b * ay);
    const double d = a * a + b * b;
    // d is 0 when A and B coincide; y is then ay and the line below gives ax, so the result is A.
    double y = d != 0 ? -(a * (b * px - a * py) + b * k) / d : ay;
    y = std::clamp(y, std::min(ay, by), std::max(ay, by));
    // A level piece gives no x from y, so px itself is clamped between the ends.
    const double x = a != 0 ? (-b * y - k) / a : std::clamp(px, std::min(ax, bx), std::max(ax, bx));
    return Utility::CFixedPoint2(SnapFixed(x), SnapFixed(y));
}

// The coordinates are widened before the subtraction, so the difference cannot overflow 32 bits.
// The result is 16.16 like kSnapDistance: offsets of 3 and 4 pixels give 0x50000.
int32_t SnapToShape::GetDistance(const Utility::BrushSavePnt& a, const Utility::BrushSavePnt& b) {
    const double dx = (double(a.x) - b.x) / 65536.0, dy = (double(a.y) - b.y) / 65536.0;
    return int32_t(std::sqrt(dx * dx + dy * dy) * 65536.0 + 0.5);
}

// Wraps by one turn at most: with 5 records, -1 becomes 4 and 5 becomes 0. Without a shape the
// index comes back unchanged.
int SnapToShape::AdjustControlPointIndex(int index) {
    const int n = m_pShape != nullptr ? m_pShape->point_count : 0;
    if (index < 0) return index + n;
    if (index >= n) return index - n;
    return index;
}

Utility::BrushSavePnt SnapToShape::GetClosestPointSegment(const control_point& from,
                                                          const control_point& to,
                                                          const Utility::BrushSavePnt& p) {
    Utility::BrushSavePnt out = p;
    const Utility::CFixedPoint2 c = closest_point_on_piece(from.point, to.point, Utility::CFixedPoint2(p.x, p.y));
    out.x = c.x;
    out.y = c.y;
    return out;
}

// Flattens the curve between two neighbouring records and takes the nearest flattened point. Both
// inner control points, wing and handle, come from the first record; the second gives only the
// end.
Utility::BrushSavePnt SnapToShape::GetClosestPointBezier(const control_point& from,
                                                         const control_point& to,
                                                         const Utility::BrushSavePnt& p) {
    bez_segment segment;
    const Utility::CFixedPoint2 k[4] = {from.point, from.wing, from.handle, to.point};
    for (int i = 0; i < 4; ++i) {
        segment.x[i] = k[i].x;
        segment.y[i] = k[i].y;
    }
    path_xy flat[kBezPointsMost];
    const int count = bezeval(segment, 0x10000, flat);
    Utility::BrushSavePnt out = p;
    out.x = from.point.x;
    out.y = from.point.y;
    if (count <= 0) return out;
    const auto at = [&](int i) { return Utility::CFixedPoint2(flat[i].x, flat[i].y); };
    if (count == 2) {
        const Utility::CFixedPoint2 c = closest_point_on_piece(at(0), at(1), Utility::CFixedPoint2(p.x, p.y));
        out.x = c.x;
        out.y = c.y;
        return out;
    }
    int32_t best = INT_MAX;
    for (int i = 0; i < count; ++i) {
        Utility::BrushSavePnt candidate = p;
        candidate.x = flat[i].x;
        candidate.y = flat[i].y;
        if (i + 1 < count) {
            Utility::BrushSavePnt next = p;
            next.x = flat[i + 1].x;
            next.y = flat[i + 1].y;
            // Points up to 20 pixels apart are tried as they stand. In a gap of 30 pixels the
            // middle would be 15 from either end, so there the nearest spot on the chord is tried
            // instead.
            if (GetDistance(candidate, next) > kSnapDistance) {
                const Utility::CFixedPoint2 c = closest_point_on_piece(at(i), at(i + 1), Utility::CFixedPoint2(p.x, p.y));
                candidate.x = c.x;
                candidate.y = c.y;
            }
        }
        const int32_t d = GetDistance(candidate, p);
        if (d < best) {
            best = d;
            out.x = candidate.x;
            out.y = candidate.y;
        }
    }
    return out;
}

void SnapToShape::SetPreferredShape(Picture::shape* s) {
    m_pPreferredShape = s;
    m_nLastTimeShapeUsage = TickCount();
}

// The preferred shape is kept, so the next stroke can return to it.
void SnapToShape::ResetSnapShape() {
    m_pShape = nullptr;
    m_nCurrentPoint = -1;
}

void SnapToShape::SetSnapShape(const Utility::BrushSavePnt& p) {
    m_pShape = nullptr;
    const uint32_t now = TickCount();
    // With the last use at tick 1000 the preference holds through 1300 and is dropped at 1301.
    if (m_nLastTimeShapeUsage + kPreferredShapeTicks < now) m_pPreferredShape = nullptr;
    // The layer may have been deleted since the last stroke, so its address is looked up before
    // the distance test reads it.
    if (m_pPreferredShape != nullptr && !CheckCruiserValid(m_pPreferredShape)) m_pPreferredShape = nullptr;
    const Utility::CFixedPoint2 at(p.x, p.y);
    if (m_pPreferredShape != nullptr && IsShapeInDistance(m_pPreferredShape, &at, kSnapDistance, m_bHiddenShapes)) {
        m_pShape = m_pPreferredShape;
    } else {
        const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        // The shape found also becomes the preferred one; when none is near, the old preference
        // goes too.
        m_pShape = m_pPreferredShape = c != nullptr ? FirstNearShape(c, at) : nullptr;
    }
    m_nLastTimeShapeUsage = now;
    m_nCurrentPoint = -1;
}

// Searches the whole path at first, afterwards only the segment last used and its neighbours, so a
// stroke does not jump to another part of the path that passes close by. On failure p is
// unchanged.
bool SnapToShape::SnapPoint(Utility::BrushSavePnt& p) {
    int n = 0;
    const control_point* r = SnapRecords(m_pShape, n);
    if (r == nullptr || n <= 0) return false;
    const bool open = (m_pShape->flags & kShapePathOpen) != 0;
    // An open path of n records has n - 1 segments; a closed one has another from the last record
    // back to the first.
    int first = 0, last = open ? n - 2 : n - 1;
    const bool windowed = m_nCurrentPoint != -1;
    if (windowed) {
        first = m_nCurrentPoint - 1;
        last = m_nCurrentPoint + 1;
        if (open) {
            first = std::max(first, 0);
            last = std::min(last, n - 2);
        }
    }
    int found = kNoSegment;
    if (first <= last) {
        int32_t best = INT_MAX;
        Utility::BrushSavePnt kept = p;
        for (int i = first; i <= last; ++i) {
            // On a closed path of 5 records with current segment 0, the window -1 to 1 becomes
            // segments 4, 0 and 1. A full search is in range already.
            const int from = windowed && !open ? AdjustControlPointIndex(i) : i;
            const int to = open ? from + 1 : AdjustControlPointIndex(from + 1);
            const Utility::BrushSavePnt c = GetClosestPointBezier(r[from], r[to], p);
            const int32_t d = GetDistance(c, p);
            // The limit is exclusive: a point exactly 20 pixels away does not snap.
            if (d < best && d < kSnapDistance) {
                best = d;
                found = from;
                kept = c;
            }
        }
        if (found != kNoSegment) {
            p.x = kept.x;
            p.y = kept.y;
            m_nCurrentPoint = AdjustControlPointIndex(found);
            return true;
        }
    }
    // The window is dropped, so the next point may catch the path anywhere.
    m_nCurrentPoint = -1;
    m_bNeedDrawStart = true;
    return false;
}

bool SnapToShape::Begin(Utility::BrushSavePnt& p, bool enabled) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!enabled) return true;
    SetSnapShape(p);
    if (m_pShape == nullptr) {
        m_nCurrentPoint = -1;
        return false;
    }
    return SnapPoint(p);
}

bool SnapToShape::Move(Utility::BrushSavePnt& p, bool enabled) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!enabled) {
        // Snapping switched off in mid-stroke forgets the shape, so switching it on again chooses
        // afresh.
        ResetSnapShape();
        return true;
    }
    if (m_pShape == nullptr) {
        SetSnapShape(p);
        if (m_pShape == nullptr) {
            m_nLastTimeShapeUsage = TickCount();
            return false;
        }
    }
    // Stamped on each move, so a long stroke does not let the preference run out.
    m_nLastTimeShapeUsage = TickCount();
    return SnapPoint(p);
}

bool SnapToShape::End(Utility::BrushSavePnt& p, bool enabled) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!enabled) return true;
    const bool snapped = m_pShape != nullptr && SnapPoint(p);
    ResetSnapShape();
    m_nLastTimeShapeUsage = TickCount();
    return snapped;
}

// With another kind of layer selected, or none, the earlier preference stands.
void set_preferred_snap_path() {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr || c->selected_cruiser->kind != Picture::kCruiserShape) return;
    SnapToShape::SetPreferredShape(static_cast<Picture::shape*>(c->selected_cruiser));
}

void install_snap_to_shape() {
    // Static because its address is handed over and must outlive this call.
    static ShapeSnapServices services;
    Zantiq::Orvella::Tools::ShapeSnap::set(&services);
}

} // namespace Zantiq::Orvella::Shapes
