// Building, copying and walking the kernel's shapes: the contour's point
// array, the ready-made rectangle and oval, and the walk that hands a tree's
// control points or flattened edges to a table of procedures.
#include "shapekernel/shape.h"

#include <cstring>
#include <new>

#include "shapekernel/bezier_evaluator.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Growth is linear. The 31st record takes an array of 30 to 60, and steps of 30 from AddStart
// reach at most 32760 records, as 32790 would pass kShapeMaxRecords.
constexpr int16_t kShapeGrowStep = 30;
// Records a point array can hold: its capacity is a signed 16-bit count.
constexpr int kShapeMaxRecords = 32767;

// A null `points` asks for a new array. Code that resizes an existing array tests the result
// before storing it, so that fPoints keeps the former array on failure.
TControlPoint* ShapeRealloc(TControlPoint* points, int records) {
    return reinterpret_cast<TControlPoint*>(
        Utility::SMrealloc(reinterpret_cast<char*>(points), records * int(sizeof(TControlPoint))));
}

// Both handles start on the anchor, so a segment leaving this point is straight at its start
// unless AddSegment gives it another c1.
TControlPoint ShapeRecord(const Utility::CFixedPoint2& p) {
    TControlPoint r;
    r.flags = 0;
    r.anchor = r.c1 = r.c2 = p;
    r.reserved[0] = r.reserved[1] = r.reserved[2] = 0;
    return r;
}

} // namespace

// Clearing the whole table first leaves every procedure null, and the walks skip null procedures.
// A caller therefore fills in only those it wants, after this call.
void StandardShapeProcs(TShapeProcs* procs, int16_t flags) {
    std::memset(static_cast<void*>(procs), 0, sizeof(TShapeProcs));
    procs->flags = uint16_t(flags);
    procs->tolerance = 0x10000;
    procs->stopShape = nullptr;
}

// Takes the box of the four control points. A Bezier curve stays within their hull, so the box
// holds the curve but may be larger than it.
void BezierBounds(const TControlPoint* a, const TControlPoint* b, Utility::CBounds* out) {
    out->Nullify();
    const Utility::CFixedPoint2* pts[4] = {&a->anchor, &a->c1, &a->c2, &b->anchor};
    for (const Utility::CFixedPoint2* p : pts) {
        // The four tests are independent, not else-branches, because the first point has to set
        // opposite sides of the empty box at once.
        if (p->x < out->left) out->left = p->x;
        if (p->x > out->right) out->right = p->x;
        if (p->y < out->top) out->top = p->y;
        if (p->y > out->bottom) out->bottom = p->y;
    }
}

CShape::CShape() { fBounds.Nullify(); }

CShape::~CShape() {
    // The shape owns its children. Each is unlinked before it is deleted, and its own destructor
    // then releases the subtree below it.
    ForEachChild([](CShape* child) {
        child->Unlink();
        delete child;
    });
    Utility::SMmfree(reinterpret_cast<char*>(fPoints));
}

// Resets the contour and style but leaves the children alone. Assigning fFlags whole also clears
// kShapeBuildFailed, which AddStart keeps.
void CShape::Init() {
    Utility::SMmfree(reinterpret_cast<char*>(fPoints));
    fPoints = nullptr;
    fCapacity = 0;
    fCount = 0;
    fFlags = kShapeOpen | kShapeFilled;
    fSpare1 = 1;
    fStatus = 0;
    fStyle = 0;
    fSpare2 = 0;
    fFillColour = 0;
    fStrokeColour = 0;
    fStrokeWidth = 0x10000;
    fMiterLimit = 0x10000;
    fSpare3 = 1;
    fBounds.Nullify();
    fFillOpacity = 0x10000;
    fStrokeOpacity = 0x10000;
}

int CShape::ChildCount() const {
    int n = 0;
    ForEachChild([&](CShape*) { ++n; });
    return n;
}

// ---- building ----

void CShape::AddStart() {
    // A contour starts afresh: an array left from an earlier contour is
    // released rather than leaked with a count that no longer fits it.
    Utility::SMmfree(reinterpret_cast<char*>(fPoints));
    fPoints = nullptr;
    fCount = 0;
    // A failed build stays failed: the adding methods do nothing while this bit is set. All other
    // flags, kShapeFilled among them, are dropped here.
    fFlags &= kShapeBuildFailed;
    fCapacity = kShapeGrowStep;
    fPoints = ShapeRealloc(nullptr, kShapeGrowStep);
    if (fPoints == nullptr) {
        fCapacity = 0;
        fFlags |= kShapeBuildFailed;
    }
}

// Ensures one free slot at fPoints[fCount]. The array may move, so pointers and references to
// records must be taken after the call. On failure the old array and count stand and only the flag
// changes.
bool CShape::MakeRoom() {
    if (fCount < fCapacity) return true;
    // Worked out as int so that the sum can be compared with the limit before it is narrowed to 16
    // bits.
    const int capacity = fCapacity + kShapeGrowStep;
    TControlPoint* grown = capacity > kShapeMaxRecords ? nullptr : ShapeRealloc(fPoints, capacity);
    if (grown == nullptr) {
        fFlags |= kShapeBuildFailed;
        return false;
    }
    fPoints = grown;
    fCapacity = int16_t(capacity);
    return true;
}

void CShape::Grow() {
    if (fFlags & kShapeBuildFailed) return;
    MakeRoom();
}

// Leaves exactly one slot beyond the counted points, the place of the closing copy: 4 points in an
// array of 30 come down to 5 records. A full array grows by one instead.
void CShape::Truncate() {
    if (fCapacity == fCount + 1) return;
    TControlPoint* cut = ShapeRealloc(fPoints, fCount + 1);
    if (cut == nullptr) {
        fFlags |= kShapeBuildFailed;
        return;
    }
    fPoints = cut;
    fCapacity = int16_t(fCount + 1);
}

// The record before is not marked as starting a segment, so nothing is drawn to the new point. On
// a closed contour the new record overwrites the closing copy, which lies at fPoints[fCount].
void CShape::AddMoveTo(const Utility::CFixedPoint2& p) {
    if (fFlags & kShapeBuildFailed) return;
    fFlags |= kShapeOpen;
    if (!MakeRoom()) return;
    fPoints[fCount++] = ShapeRecord(p);
}

// A segment is kept in the record it starts from, which holds both handles, while its end is the
// anchor of the next record. A line from (0,0) to (10,0) gives record 0 the handles (0,0) and
// (10,0), and record 1 the anchor (10,0).
void CShape::AddSegment(const Utility::CFixedPoint2* c1, const Utility::CFixedPoint2& c2,
                        const Utility::CFixedPoint2& end) {
    if (fFlags & kShapeBuildFailed) return;
    fFlags |= kShapeOpen;
    if (!MakeRoom()) return;
    // In an empty contour there is no start to carry the handles, so they are dropped and `end`
    // becomes the first point.
    if (fCount > 0) {
        TControlPoint& last = fPoints[fCount - 1];
        last.SetSegmentKind(1);
        if (c1 != nullptr) last.c1 = *c1;
        last.c2 = c2;
    }
    fPoints[fCount++] = ShapeRecord(end);
}

// A line keeps the last point's first control point and ends its second one
// at `p`.
void CShape::AddLineTo(const Utility::CFixedPoint2& p) {
    AddSegment(nullptr, p, p);
}

void CShape::AddCurveTo(const Utility::CFixedPoint2& c1, const Utility::CFixedPoint2& c2, const Utility::CFixedPoint2& end) {
    AddSegment(&c1, c2, end);
}

void CShape::ClosePath() {
    if (!(fFlags & kShapeOpen) || fCount == 0 || fPoints == nullptr) return;
    fFlags &= ~kShapeOpen;
    // A square drawn as five points ending on its start goes from a count of 5 to 4, and slot 4
    // then takes the copy of record 0. A lone point matches itself, which leaves a count of 0,
    // walked as empty.
    if (fPoints[fCount - 1].anchor == fPoints[0].anchor) {
        --fCount; // the closing copy takes the duplicate's place
    } else {
        TControlPoint& last = fPoints[fCount - 1];
        last.SetSegmentKind(1);
        // The last record's own c1 stands. With c2 on the first anchor, a last point fresh from
        // ShapeRecord gets a straight closing line.
        last.c2 = fPoints[0].anchor;
    }
    if (fCapacity != fCount + 1) {
        TControlPoint* cut = ShapeRealloc(fPoints, fCount + 1);
        if (cut == nullptr) {
            fFlags |= kShapeBuildFailed;
            // The old array is still in use here, so the closing copy is written if a slot is free
            // for it.
            if (fCapacity > fCount) fPoints[fCount] = fPoints[0];
            return;
        }
        fPoints = cut;
        fCapacity = int16_t(fCount + 1);
    }
    fPoints[fCount] = fPoints[0];
}

// The bounds come last because closing can change both the count and the last segment's handles.
void CShape::AddEnd() {
    ClosePath();
    ComputeBounds();
}

// ---- ready-made contours ----

bool CShape::ReplaceWithFiveRecords() {
    // The new array is obtained before the old one is released, so a failure leaves the present
    // contour whole.
    TControlPoint* points = ShapeRealloc(nullptr, 5);
    if (points == nullptr) {
        fFlags |= kShapeBuildFailed;
        return false;
    }
    Utility::SMmfree(reinterpret_cast<char*>(fPoints));
    fPoints = points;
    // Four points count; the fifth record is the closing copy.
    fCount = 4;
    fCapacity = 5;
    for (int i = 0; i < 5; ++i) {
        fPoints[i] = ShapeRecord(Utility::CFixedPoint2(0, 0));
        fPoints[i].SetSegmentKind(1);
    }
    return true;
}

void CShape::MakeEmptyRectangle() {
    if (!ReplaceWithFiveRecords()) return;
    fFlags = (fFlags & ~kShapeOpen) | kShapeFilled;
    ComputeBounds();
}

// The flags are left as they are, so whether the rectangle is closed or filled is decided by what
// the shape was before.
void CShape::UpdateRectangle(const Utility::CBounds* b) {
    if (!ReplaceWithFiveRecords()) return;
    const Utility::CFixedPoint2 corners[5] = {Utility::CFixedPoint2(b->left, b->top), Utility::CFixedPoint2(b->right, b->top),
                                     Utility::CFixedPoint2(b->right, b->bottom), Utility::CFixedPoint2(b->left, b->bottom),
                                     Utility::CFixedPoint2(b->left, b->top)};
    for (int i = 0; i < 5; ++i) {
        fPoints[i].anchor = corners[i];
        fPoints[i].c1 = corners[i];
        // Each side is straight: c1 on its own corner, c2 on the next. Record 4 repeats corner 0,
        // so its c2 is corner 1, just as in record 0.
        fPoints[i].c2 = corners[i == 4 ? 1 : i + 1];
    }
    ComputeBounds();
}

void CShape::UpdateOval(const Utility::CBounds* b) {
    if (!ReplaceWithFiveRecords()) return;
    // The sum is taken in 64 bits because two large coordinates of the same sign could overflow
    // 32. Halving truncates toward zero, so -3 and 0 give -1.
    const int32_t cx = int32_t((int64_t(b->left) + b->right) / 2);
    const int32_t cy = int32_t((int64_t(b->top) + b->bottom) / 2);
    // The handles of a quarter circle: centre * k' + edge * k, each product
    // truncated by itself.
    const auto mix = [](int32_t c, int32_t e) {
        // For centre 100 and edge 200 the products are 44.82 and 110.36, cut to 44 and 110, giving
        // 154. Truncating the sum instead would give 155.
        return int32_t(int64_t(double(c) * 0.448211669921875) + int64_t(double(e) * 0.551788330078125));
    };
    const int32_t l = b->left, t = b->top, r = b->right, bo = b->bottom;
    // Each row is a quarter's start and two handles, going from bottom centre to right, top and
    // left. The handles lie on the sides of the box, so neighbouring quarters meet without a
    // corner.
    const Utility::CFixedPoint2 rows[4][3] = {
        {Utility::CFixedPoint2(cx, bo), Utility::CFixedPoint2(mix(cx, r), bo), Utility::CFixedPoint2(r, mix(cy, bo))},
        {Utility::CFixedPoint2(r, cy), Utility::CFixedPoint2(r, mix(cy, t)), Utility::CFixedPoint2(mix(cx, r), t)},
        {Utility::CFixedPoint2(cx, t), Utility::CFixedPoint2(mix(cx, l), t), Utility::CFixedPoint2(l, mix(cy, t))},
        {Utility::CFixedPoint2(l, cy), Utility::CFixedPoint2(l, mix(cy, bo)), Utility::CFixedPoint2(mix(cx, l), bo)},
    };
    for (int i = 0; i < 4; ++i) {
        fPoints[i].anchor = rows[i][0];
        fPoints[i].c1 = rows[i][1];
        fPoints[i].c2 = rows[i][2];
    }
    fPoints[4] = fPoints[0];
    if (IsClosed()) Orient(0);
    ComputeBounds();
}

// ---- copy ----

CShape* CShape::Copy() const {
    CShape* copy = new (std::nothrow) CShape;
    if (copy == nullptr) return nullptr;
    copy->fFlags = fFlags;
    copy->fSpare1 = fSpare1;
    copy->fStatus = fStatus;
    copy->fStyle = fStyle;
    copy->fSpare2 = fSpare2;
    copy->fFillColour = fFillColour;
    copy->fStrokeColour = fStrokeColour;
    copy->fStrokeWidth = fStrokeWidth;
    copy->fMiterLimit = fMiterLimit;
    copy->fSpare3 = fSpare3;
    copy->fBounds = fBounds;
    copy->fFillOpacity = fFillOpacity;
    copy->fStrokeOpacity = fStrokeOpacity;
    if (fPoints != nullptr) {
        // Room for a closing copy is kept even if the source array is exactly full.
        const int capacity = fCapacity > fCount + 1 ? fCapacity : fCount + 1;
        // The records that exist: the closing copy of a closed contour too.
        int existing = HasClosingCopy() ? fCount + 1 : fCount;
        // Keeps the memcpy within the source array when it has no slot for a closing copy.
        if (existing > fCapacity) existing = fCapacity;
        copy->fPoints = ShapeRealloc(nullptr, capacity);
        if (copy->fPoints == nullptr) {
            delete copy;
            return nullptr;
        }
        std::memcpy(static_cast<void*>(copy->fPoints), fPoints, size_t(existing) * sizeof(TControlPoint));
        copy->fCapacity = int16_t(capacity);
    }
    copy->fCount = fCount;
    bool failed = false;
    ForEachChild([&](CShape* child) {
        // The lambda cannot end the iteration, so after a failure the remaining children are
        // passed over.
        if (failed) return;
        CShape* c = child->Copy();
        if (c == nullptr) {
            failed = true;
            return;
        }
        copy->AppendChild(c);
    });
    if (failed) {
        // The destructor also deletes the children already appended, so no partial tree is left
        // behind.
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---- walks ----

int16_t CShape::Process(TShapeProcs* procs, void* context) {
    // Without kWalkInvert a finished walk returns 0 and a stopped one 1; the flag swaps the two.
    const int16_t inv = (procs->flags & kWalkInvert) ? 1 : 0;
    const bool stop = (procs->flags & kWalkStop) != 0;
    if (procs->fStartProc) procs->fStartProc(context, this);
    if (ProcessEdgeList(procs, context) != 0 && stop) return int16_t(1 - inv);
    // This return, like a stopped walk, skips fEndProc, so fStartProc is not matched by an end
    // call in each case.
    if (procs->flags & kWalkThisShapeOnly) return inv;
    // The children form a ring closed by fChildren itself. The next link is read after the child's
    // procedures have run, so they must leave that child in the ring.
    for (CQueue* q = fChildren.Next(); q != &fChildren; q = q->Next()) {
        CShape* child = static_cast<CShape*>(q);
        if (child->Process(procs, context) != 0 && stop) return int16_t(1 - inv);
        if (procs->fUpProc) procs->fUpProc(context, child, this);
    }
    if (procs->fEndProc) procs->fEndProc(context, this);
    return inv;
}

int16_t CShape::ProcessEdgeList(TShapeProcs* procs, void* context) {
    const uint16_t flags = procs->flags;
    const bool stop = (flags & kWalkStop) != 0;
    const bool edges = (flags & kWalkEdges) != 0;
    procs->stopIndex = -1;
    procs->stopShape = nullptr;
    // A contour without records is walked as an empty one.
    if (fPoints != nullptr && fCount > 0) {
        if (edges && procs->fFPProc) {
            // The procedure gets a copy of the position, so writing to it does not move the
            // contour; the record passed beside it is the shape's own.
            Utility::CFixedPoint2 first = fPoints[0].anchor;
            const int16_t r = procs->fFPProc(context, &first, &fPoints[0]);
            if (r != 0 && stop) {
                procs->stopIndex = 0;
                procs->stopShape = this;
                return r;
            }
        } else if (procs->fFirstProc) {
            procs->fFirstProc(context, this, &fPoints[0]);
        }
        for (int i = 0; i < fCount; ++i) {
            TControlPoint* record = &fPoints[i];
            // Control points take precedence: with this flag and fCPProc both set, no segment is
            // flattened.
            if ((flags & kWalkControlPoints) && procs->fCPProc) {
                // The handle arriving at a point is c2 of the record before. For point 0 of a
                // closed contour of four that is record 3; an open contour has none there, hence
                // null.
                TControlPoint* previous = &fPoints[i == 0 ? fCount - 1 : i - 1];
                Utility::CFixedPoint2* incoming = (i == 0 && !IsClosed()) ? nullptr : &previous->c2;
                const int16_t r = procs->fCPProc(context, record, incoming, &record->anchor, &record->c1);
                if (r != 0 && stop) {
                    procs->stopIndex = int16_t(i);
                    procs->stopShape = this;
                    return r;
                }
            } else if (edges && procs->fNPProc && record->StartsSegment()) {
                // The segment ends at the next record: the closing copy for the
                // last point of a closed contour, nothing past an open one.
                if (i + 1 >= fCount && !HasClosingCopy()) continue;
                CBezierEvaluator* evaluator = SharedBezierEvaluator();
                if (evaluator == nullptr) continue;
                evaluator->Evaluate(record->anchor, record->c1, record->c2, fPoints[i + 1].anchor, procs->tolerance);
                int16_t n;
                Utility::CFixedPoint2* positions;
                evaluator->GetBezier(&n, &positions);
                // Position 0 is left out so that a joint between segments is not handed out twice:
                // 5 positions make 4 calls.
                for (int k = 1; k < n; ++k) {
                    const int16_t r = procs->fNPProc(context, &positions[k], record);
                    if (r != 0 && stop) {
                        // The index names the record the segment starts from, not the flattened
                        // point reached.
                        procs->stopIndex = int16_t(i);
                        procs->stopShape = this;
                        return r;
                    }
                }
            }
        }
        // Returns to the first anchor without changing the shape. The result is ignored, so this
        // closing edge cannot stop the walk.
        if (!IsClosed() && (flags & kWalkCloseOpen) && edges && procs->fNPProc) {
            Utility::CFixedPoint2 first = fPoints[0].anchor;
            procs->fNPProc(context, &first, &fPoints[fCount - 1]);
        }
    }
    if (procs->fLastProc) {
        const int16_t r = procs->fLastProc(context, this);
        // With kWalkStop the last procedure's result decides: nonzero stops the walk, zero lets
        // Process go on to the children. stopShape is set in both cases, so it alone does not show
        // a stop.
        if (stop) {
            procs->stopIndex = -1;
            procs->stopShape = this;
            return r;
        }
    }
    return 0;
}

} // namespace Zantiq::Orvella::ShapeKernel
