// The float outline of the text engine: one contour of cubic Bezier segments
// in single precision with the contours nested inside it as subshapes, a fill
// and stroke style and cached bounds. Every query and edit is a walk over the
// tree with a table of callbacks, flattening curves with the shared evaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/pixel_word.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/float_shape_point.h"

namespace Zantiq::Orvella::ShapeKernel {

class DTShape;

// Walk flags of a callback table (the same vocabulary as the fixed-point kernel's).
inline constexpr uint16_t kDTWalkStop = 0x01;
inline constexpr uint16_t kDTWalkInvert = 0x02;
inline constexpr uint16_t kDTWalkControlPoints = 0x04;
inline constexpr uint16_t kDTWalkEdges = 0x08;
inline constexpr uint16_t kDTWalkThisShapeOnly = 0x20;
inline constexpr uint16_t kDTWalkCloseOpen = 0x40;

// The callbacks of a walk; each answers 0 and does nothing unless overridden.
class DTShapeProcs {
public:
    virtual ~DTShapeProcs() = default;
    virtual int16_t fStartProc(DTShape*) { return 0; }
    virtual int16_t fUpProc(DTShape* /*child*/, DTShape* /*parent*/) { return 0; }
    virtual int16_t fFirstProc(DTShape*, TShapePoint* /*first*/) { return 0; }
    virtual int16_t fLastProc(DTShape*) { return 0; }
    // incoming is null for the first point of an open contour.
    virtual int16_t fCPProc(TShapePoint* /*record*/, Utility::Vector2D* /*incoming*/, Utility::Vector2D* /*anchor*/,
                            Utility::Vector2D* /*outgoing*/) {
        return 0;
    }
    virtual int16_t fFPProc(Utility::Vector2D /*position*/, TShapePoint* /*record*/) { return 0; }
    virtual int16_t fNPProc(Utility::Vector2D /*position*/, TShapePoint* /*record*/) { return 0; }
    virtual int16_t fEndProc(DTShape*) { return 0; }

    uint16_t flags = 0;
    float tolerance = 1.0f;
    int16_t stop_index = 0;
    DTShape* stop_shape = nullptr;
};

// Sets the flags, tolerance 1.0, stop index 0 and no stop shape.
void StandardShapeProcs(DTShapeProcs* procs, uint16_t flags);
// The box of the control polygon of the segment from a to b, which holds the curve.
void BezierBounds(const TShapePoint& a, const TShapePoint& b, DTBounds& out);

class DTShape {
public:
    // Shape flags.
    static constexpr uint32_t kOpen = 0x01;
    static constexpr uint32_t kFilled = 0x02;
    static constexpr uint32_t kStroked = 0x04;
    static constexpr uint32_t kEvenOdd = 0x08; // clear: nonzero winding
    static constexpr uint8_t kCapProjecting = 2;
    static constexpr uint8_t kJoinMiter = 0;

    DTShape();
    ~DTShape();
    DTShape(const DTShape&) = delete;
    DTShape& operator=(const DTShape&) = delete;

    // The fresh state of a new shape (open and filled, width and miter limit
    // 1, opaque); the subshapes are left as they are.
    void Init();
    // Replaces the contour by count records and a copy of the first after
    // them (so that every walk may read the record after the last point).
    // False when memory runs out; the shape keeps its old contour then.
    bool SetPoints(const TShapePoint* records, int16_t count, bool closed);
    void AddSubshape(std::unique_ptr<DTShape> child) { subshapes.push_back(std::move(child)); }

    // The walk over the tree and over this contour alone: -1 when a curve could
    // not be flattened, else the stop or completion value the flags ask for.
    int16_t Process(DTShapeProcs* procs);
    int16_t ProcessEdgeList(DTShapeProcs* procs);

    // Under the root's fill rule, holes outside and islands inside; a failed
    // walk answers true. The transformed form maps every position through t
    // and takes p as already mapped.
    bool PtInside(const Utility::Vector2D& p);
    bool PtInsideTransformed(const Utility::Vector2D& p, const DTFullTransform& t);
    // Bounds of the flattened tree, grown by the stroke and its miter tips.
    bool ComputeBounds();
    // ComputeBounds and BoundaryOrientation at once, in one walk for a
    // contour without subshapes: the same bounds, answer and orientation.
    bool ComputeBoundsAndOrientation(int16_t& orientation);
    // The same, also telling in turn_flips whether ReverseBoundary is certain
    // to make BoundaryOrientation answer the other way; extremes are the
    // bounds of every point and control point of the contour.
    bool ComputeBoundsAndOrientation(int16_t& orientation, const DTBounds& extremes, bool& turn_flips);
    // Only the miter tips, added to the bounds as they are.
    bool QuickOutlineBounds();
    // 1 counter-clockwise on screen, 0 clockwise, -1 when the walk fails.
    int16_t BoundaryOrientation();
    bool IsReversed();
    // Bodies take the direction, their holes the other, and so on down.
    bool Orient(int16_t direction);
    // The same for a contour whose BoundaryOrientation the caller holds
    // (`own`, from the contour as it stands), and for one of its subshapes
    // too (`known_child`, whose own is `known_child_own`) when given.
    bool OrientKnowing(int16_t direction, int16_t own, const DTShape* known_child = nullptr,
                       int16_t known_child_own = -1);
    // Orient, with the BoundaryOrientation of one subshape in hand.
    bool OrientKnowingChild(int16_t direction, const DTShape* child, int16_t child_own);
    void ReverseBoundary();
    bool Translate(const Utility::Vector2D& v);

    bool IsOpen() const { return (flags & kOpen) != 0; }
    // The stroke's share of ComputeBounds, after the walk.
    bool GrowBoundsByStroke();
    uint8_t CapStyle() const { return style & 0x0F; }
    uint8_t JoinStyle() const { return style >> 4; }

    uint32_t flags = kOpen | kFilled;
    uint8_t status = 0;
    uint8_t style = 0;
    CPixel fill_colour = 0;
    CPixel stroke_colour = 0;
    float stroke_width = 1.0f;
    float miter_limit = 1.0f;
    int16_t count = 0;
    TShapePoint* points = nullptr; // count + 1 records, owned
    std::vector<std::unique_ptr<DTShape>> subshapes;
    DTBounds bounds;
    int16_t orientation = 0;
    float fill_opacity = 1.0f;
    float stroke_opacity = 1.0f;

private:
    // PtInside's stopping, inverted crossing walk over this shape and its
    // subshapes under the root's rule: -1 when a curve could not be
    // flattened, 0 outside this contour or inside a subshape answering 1,
    // else 1.
    int16_t InsideWalk(const Utility::Vector2D& p, bool nonzero);
    // A walk reads record [0] even of an empty contour.
    TShapePoint empty_record_;
    TShapePoint* Records() { return points ? points : &empty_record_; }
};

} // namespace Zantiq::Orvella::ShapeKernel
