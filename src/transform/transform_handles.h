// The transform frame: four corners in document pixels with a backup, a
// centre that is either their average or placed by the user, the rectangle
// the frame started from, and the hit tests, window copy and redraw
// rectangles built on it.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Transform {

class CHandles {
public:
    // A point of the frame (document pixels, or window pixels in CWindowHandles).
    struct CNode {
        double x = 0;
        double y = 0;
        bool marked = false; // on the centre: placed by the user

        CNode GetPointAlongLine(const CNode& other, double t) const;
        double GetDistance(const CNode& other) const;
        double GetDistanceSquared(const CNode& other) const;
        // The direction towards `other` in [0, 2π).
        double GetAngle(const CNode& other) const;
        // Within 8 units in both coordinates.
        bool ContainsPoint(const Point& windowPoint) const;
        bool ContainsPoint(const CNode& node) const;
        // The foot of the perpendicular from p onto the line this–b, in whole
        // pixels (truncated) unless the line is too short to say.
        CNode GetPerpendicularIntersect(const CNode& b, const CNode& p) const;
        // This document point in the edit area's window coordinates.
        CNode DocToWindow(const Document::EditArea& area) const;
    };

    // The frame in one edit area's window: the corners, the centre and the
    // midpoints of edges 0 to 3.
    struct CWindowHandles {
        CNode nodes[9];
    };

    CNode corners[4];
    CNode backup[4];
    CNode centre;
    bool shown = false;
    Rect startRect = {0, 0, 0, 0};
    Rect previousRect = {0, 0, 0, 0};

    // Corners 0 to 3 at (left, top), (right, top), (right, bottom), (left, bottom).
    void Init(const Rect& r);
    void ResetCenter();
    CNode GetActualCenter() const;
    // The midpoint of edge i (corner i to corner i + 1); the centre for any other i.
    CNode GetMidNode(int i) const;
    void BackupNodes();
    // The corners from the backup; the centre follows them unless user-placed.
    void RestoreNodes();
    // Back to the start rectangle.
    void OnCancel();
    // Moves the whole frame so that its centre is n (n's flag taken along).
    void MoveTo(const CNode& n);
    // Whether the document point lies inside the frame (even-odd, half-open).
    bool ContainsPoint(const Point& documentPoint) const;
    // The factors taking b − a to c − a axis by axis (1 where b − a has no
    // extent); `ratio` receives |c − a| / |b − a| (1 when b = a).
    static void CalculateScale(const CNode& a, const CNode& b, const CNode& c, double& sx, double& sy,
                               double* ratio = nullptr);

    CWindowHandles GetWindowHandles(const Document::EditArea& area) const;
    // The document rectangle to redraw: the previous area, the corners and
    // the centre, grown by the handles' size at the area's zoom, with `extra`.
    Rect GetInvalidationRect(const Document::EditArea* area, const Rect* extra) const;
    void CapturePreviousRect(const Document::EditArea* area);
    // The four interior angles sum to less than 2π: concave or self-crossing.
    bool isConvoluted() const;
    // The angle at b of the triangle a–b–c; 0 when two of the points coincide.
    static double Angle(const CNode& a, const CNode& b, const CNode& c);
};

// The half-size of a handle in document pixels at a zoom (16.16): 4, or
// ⌈4 / zoom⌉ below 100 %.
int HandleGrowth(int zoomFixed);

} // namespace Zantiq::Orvella::Transform
