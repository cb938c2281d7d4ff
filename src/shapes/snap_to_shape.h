// Snapping stroke points onto the path of a nearby shape layer: the shape
// is chosen at the stroke's start (the preferred shape first, while it is
// recent, still in the document and near), then every point moves to the
// closest point of the segment last used or its neighbours.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "shapes/shape_walk.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Shapes {

// The distance within which a point snaps (16.16 pixels) and how long a
// preferred shape stays preferred (ticks).
constexpr int32_t kSnapDistance = 0x140000;
constexpr uint32_t kPreferredShapeTicks = 300;

class SnapToShape {
public:
    static bool Begin(Utility::BrushSavePnt& p, bool enabled);
    static bool Move(Utility::BrushSavePnt& p, bool enabled);
    static bool End(Utility::BrushSavePnt& p, bool enabled);
    static void SetSnapShape(const Utility::BrushSavePnt& p);
    static void ResetSnapShape();
    static bool SnapPoint(Utility::BrushSavePnt& p);
    static int AdjustControlPointIndex(int index);
    static Utility::BrushSavePnt GetClosestPointBezier(const control_point& from,
                                                       const control_point& to,
                                                       const Utility::BrushSavePnt& p);
    static Utility::BrushSavePnt GetClosestPointSegment(const control_point& from,
                                                        const control_point& to,
                                                        const Utility::BrushSavePnt& p);
    static int32_t GetDistance(const Utility::BrushSavePnt& a, const Utility::BrushSavePnt& b);
    static void SetPreferredShape(Picture::shape* s);

    static Picture::shape* m_pShape;
    static Picture::shape* m_pPreferredShape;
    static uint32_t m_nLastTimeShapeUsage;
    static int32_t m_nCurrentPoint;
    static bool m_bNeedDrawStart;
    // Lets hidden shape layers be chosen.
    static bool m_bHiddenShapes;
};

// The closest point of the straight piece from a to b to p (16.16).
Utility::CFixedPoint2 closest_point_on_piece(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, const Utility::CFixedPoint2& p);
// The main canvas's current layer made the preferred shape when it is one.
void set_preferred_snap_path();
// Whether the layer is among the main canvas's layers at any depth.
bool CheckCruiserValid(const Picture::cruiser* item);

// Start-up: the brush tool's snapping.
void install_snap_to_shape();

} // namespace Zantiq::Orvella::Shapes
