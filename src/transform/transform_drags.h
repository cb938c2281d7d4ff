// The drag operations of the transform frame: move, scale (keeping the
// sides' directions, proportional, about the centre, by an edge), rotate
// (15-degree steps with Shift), skew, distort, perspective distort, and
// placing the centre. Each works from the frame as it was at the mouse-down,
// the start point and the current point, all in document pixels.
#pragma once

#include <cstdint>

#include "transform/transform_handles.h"

namespace Zantiq::Orvella::Transform {

// Modifier bits of a drag.
enum : uint32_t {
    kDragShift = 0x200,
    kDragOption = 0x800,
};

// The corners a drag works on: R0 the dragged corner (for an edge its first
// corner); for a corner R1 the previous, R2 the next and R3 the opposite
// corner; for edge i R1 to R3 are corners i + 1 to i + 3.
struct DragRoles {
    int r[4] = {0, 3, 1, 2};
    static DragRoles ForCorner(int corner);
    static DragRoles ForEdge(int edge);
};

// What a drag on the frame does, as the tool's mode chooses it.
enum class DragKind { move, scale, rotate, skew, distort, perspective, centre };

// sign(a)·⌊(|a| + step/2) / step⌋·step, in degrees.
double SnapDegrees(double degrees, double step);
// The frame's fixed-point angle and sine and cosine (16.16 in, 2.30 out).
double DistortAtan2(double dx, double dy);
double DistortSin(double angle);
double DistortCos(double angle);

class CTransformDrags {
public:
    explicit CTransformDrags(CHandles& handles) : handles(handles) {}

    void SetRoles(const DragRoles& roles) { dragRoles = roles; }
    void SetModifiers(uint32_t mods) { modifiers = mods; }

    // Puts the corners back as they were at the mouse-down (BackupNodes)
    // and runs the drag of `kind` from start to current; false when it did
    // not apply (nothing to redraw).
    bool Drag(DragKind kind, const CHandles::CNode& start, const CHandles::CNode& current, bool edge);

    bool DoMove(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    bool DoScale(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    bool DoRotate(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    void DoRotate(double angle);
    bool DoSkew(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    bool DoDistort(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    bool DoPerspectiveDistort(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    bool MoveCenter(const CHandles::CNode& start, const CHandles::CNode& current);

    static double GetParallelizedScale(const CHandles::CNode& n1, const CHandles::CNode& n2,
                                       const CHandles::CNode& n3, const CHandles::CNode& n4,
                                       const CHandles::CNode& p);
    static CHandles::CNode GetParallelizedProjectionPoint(const CHandles::CNode& n1, const CHandles::CNode& n2,
                                                          const CHandles::CNode& n3, const CHandles::CNode& p);

private:
    CHandles::CNode& R(int k) { return handles.corners[dragRoles.r[k]]; }
    bool shift() const { return (modifiers & kDragShift) != 0; }
    bool option() const { return (modifiers & kDragOption) != 0; }
    CHandles::CNode Pivot() const;
    void SnapCorners();
    void Recentre();
    void DoStandardScale(const CHandles::CNode& start, const CHandles::CNode& current, bool edge);
    void DoConvolutedScale(const CHandles::CNode& current);
    bool ScaleAboutCentre(const CHandles::CNode& start, const CHandles::CNode& current, bool both);

    CHandles& handles;
    DragRoles dragRoles;
    uint32_t modifiers = 0;
};

} // namespace Zantiq::Orvella::Transform
