// The fixed-point kernel's path, one contour of cubic Bezier segments in 16.16
// with the contours nested inside it as children, its fill and stroke style
// and cached bounds. Every query or edit is a walk over the tree with a table
// of procedures.
#pragma once

#include <cstdint>

#include "platform/core/pixel_word.h"
#include "shapekernel/kernel_queue.h"
#include "utility/fixed_vector.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

// Point record flags: bits 16-19 hold the kind of the segment that starts at
// the record (1: a cubic to the next record, 0: none); bit 20 marks a corner
// whose two handles are independent. Other bits are carried unread.
inline constexpr uint32_t kSegmentKindMask = 0x000F0000;
inline constexpr uint32_t kSegmentCubic = 0x00010000;
inline constexpr uint32_t kCornerPoint = 0x00100000;

struct TControlPoint {
    uint32_t flags;
    Utility::CFixedPoint2 anchor; // the on-curve point
    Utility::CFixedPoint2 c1;     // first control of the segment that starts here
    Utility::CFixedPoint2 c2;     // second control of that segment
    int32_t reserved[3]; // carried and copied, never read

    bool StartsSegment() const { return (flags & kSegmentKindMask) == kSegmentCubic; }
    void SetSegmentKind(uint32_t kind) { flags = (flags & ~kSegmentKindMask) | (kind << 16); }
};

// Shape flags.
inline constexpr uint32_t kShapeOpen = 0x01;
inline constexpr uint32_t kShapeFilled = 0x02;
inline constexpr uint32_t kShapeStroked = 0x04;
inline constexpr uint32_t kShapeEvenOdd = 0x08;       // clear: nonzero winding
inline constexpr uint32_t kShapeBuildFailed = 0x10;   // an allocation failed while building

// Style byte: low nibble the cap, high nibble the join.
enum : uint8_t { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum : uint8_t { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };

// Walk flags of a procedure table.
inline constexpr uint16_t kWalkStop = 0x01;          // a nonzero result ends the walk
inline constexpr uint16_t kWalkInvert = 0x02;        // Process answers 0 on a stop, 1 on completion
inline constexpr uint16_t kWalkControlPoints = 0x04; // fCPProc once per record
inline constexpr uint16_t kWalkEdges = 0x08;         // fFPProc / fNPProc over the flattened contour
inline constexpr uint16_t kWalkThisShapeOnly = 0x20; // no children, no fEndProc
inline constexpr uint16_t kWalkCloseOpen = 0x40;     // one more edge back to the start of an open contour

class CShape;

struct TShapeProcs {
    uint16_t flags;
    void (*fStartProc)(void* context, CShape* shape);
    void (*fUpProc)(void* context, CShape* child, CShape* parent);
    void (*fFirstProc)(void* context, CShape* shape, TControlPoint* first);
    int16_t (*fLastProc)(void* context, CShape* shape);
    int16_t (*fCPProc)(void* context, TControlPoint* record, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* anchor,
                       Utility::CFixedPoint2* outgoing);
    int16_t (*fFPProc)(void* context, Utility::CFixedPoint2* position, TControlPoint* record);
    int16_t (*fNPProc)(void* context, Utility::CFixedPoint2* position, TControlPoint* record);
    void (*fEndProc)(void* context, CShape* shape);
    int32_t tolerance; // 16.16 flattening tolerance
    int16_t stopIndex; // where the point walk stopped
    CShape* stopShape; // the contour where it stopped
};

// Clears the table and sets its flags and the tolerance 1.0.
void StandardShapeProcs(TShapeProcs* procs, int16_t flags);
// The box of the control polygon of the segment from a to b.
void BezierBounds(const TControlPoint* a, const TControlPoint* b, Utility::CBounds* out);

class CShape : public CQueue {
public:
    CShape();
    ~CShape() override;

    // Resets the fields the constructor sets, except the links and children;
    // a point array it holds is released.
    void Init();
    // Deep copy of the tree, or null when memory runs out.
    CShape* Copy() const;

    // Building one contour: AddStart, AddMoveTo, AddLineTo / AddCurveTo...,
    // AddEnd. A failed allocation sets kShapeBuildFailed, after which the
    // adding operations do nothing.
    void AddStart();
    void AddMoveTo(const Utility::CFixedPoint2& p);
    void AddLineTo(const Utility::CFixedPoint2& p);
    void AddCurveTo(const Utility::CFixedPoint2& c1, const Utility::CFixedPoint2& c2, const Utility::CFixedPoint2& end);
    void ClosePath();
    void AddEnd();
    void Grow();
    void Truncate();
    bool BuildFailed() const { return (fFlags & kShapeBuildFailed) != 0; }

    // Ready-made closed contours of four segments.
    void MakeEmptyRectangle();
    void UpdateRectangle(const Utility::CBounds* b);
    void UpdateOval(const Utility::CBounds* b);

    // The walk over the tree and over this contour's points (see the table flags).
    int16_t Process(TShapeProcs* procs, void* context);
    int16_t ProcessEdgeList(TShapeProcs* procs, void* context);

    void ComputeBounds();
    void QuickOutlineBounds();
    // 1 when the contour's signed area is >= 0 (y down), else 0.
    int16_t BoundaryOrientation();
    void Orient(int16_t direction);
    void ReverseBoundary();
    float Area();
    bool PtInside(const Utility::CFixedPoint2& p);
    bool Inside(CShape* other);
    void Transform(void* context, void (*fn)(void*, Utility::CFixedPoint2&));
    void Translate(const Utility::CFixedVector2& v);

    // Children in queue order.
    void AppendChild(CShape* child) { fChildren.Append(child); }
    template <class F>
    void ForEachChild(F&& f) const {
        for (CQueue* q = fChildren.Next(); q != &fChildren;) {
            CQueue* next = q->Next(); // f may unlink the child
            f(static_cast<CShape*>(q));
            q = next;
        }
    }
    int ChildCount() const;
    bool IsClosed() const { return (fFlags & kShapeOpen) == 0; }
    // The record after the last point: the closing copy of a closed contour.
    bool HasClosingCopy() const { return IsClosed() && fPoints != nullptr && fCapacity > fCount; }

    TControlPoint* fPoints = nullptr; // owned (SMmalloc)
    int16_t fCapacity = 0;
    int16_t fCount = 0;
    uint32_t fFlags = kShapeOpen | kShapeFilled;
    uint8_t fSpare1 = 1;
    uint8_t fStatus = 0;
    uint8_t fStyle = 0;
    uint8_t fSpare2 = 0;
    CPixel fFillColour = 0;
    CPixel fStrokeColour = 0;
    int32_t fStrokeWidth = 0x10000;
    int32_t fMiterLimit = 0x10000;
    int16_t fSpare3 = 1;
    CQueue fChildren;
    Utility::CBounds fBounds;
    int32_t fFillOpacity = 0x10000;
    int32_t fStrokeOpacity = 0x10000;

    uint8_t CapStyle() const { return fStyle & 0x0F; }
    uint8_t JoinStyle() const { return fStyle >> 4; }

private:
    bool MakeRoom();
    bool ReplaceWithFiveRecords();
    // Ends the last point's segment at `end` with its control points (the
    // first one left as it is when null) and appends `end`.
    void AddSegment(const Utility::CFixedPoint2* c1, const Utility::CFixedPoint2& c2,
                    const Utility::CFixedPoint2& end);
};

} // namespace Zantiq::Orvella::ShapeKernel
