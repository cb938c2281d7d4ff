// Perspective-guide snapping: a brush stroke is held at its start until the
// pointer has left it by 14 screen pixels, then bent onto the one line through
// the start, made from the canvas's vanishing points, that best fits the way
// the pointer moved. The brush tool reaches it through IStrokeGuides.
#pragma once

#include "picture/guide_settings.h"
#include "picture/picture_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Document {
class DocEvent;
}

namespace Zantiq::Orvella::Transform {

// A vector or point in picture coordinates, 16.16.
struct Fixed2DVector {
    int32_t x = 0, y = 0;
    // The unit vector in 16.16, rounded to nearest; (0, 0) for the zero vector.
    Fixed2DVector Normalize() const;
    // In picture pixels.
    double Length() const;
    double Dot(const Fixed2DVector& other) const;
    Fixed2DVector operator+(const Fixed2DVector& o) const { return Fixed2DVector{x + o.x, y + o.y}; }
    Fixed2DVector operator-(const Fixed2DVector& o) const { return Fixed2DVector{x - o.x, y - o.y}; }
    Fixed2DVector& operator+=(const Fixed2DVector& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    // Both components times a 16.16 factor, truncated toward zero.
    Fixed2DVector operator*(int32_t k) const;
};

// The line through two points; they may coincide, and the line then has no direction.
struct Fixed2DLine {
    Fixed2DVector pointA, pointB;
    // Where the two infinite lines cross, written to `at` only when they do
    // and the point lies strictly within 16000 picture pixels of the origin
    // on both axes.
    bool IntersectWith(const Fixed2DLine& other, Fixed2DVector& at) const;
};

// The snapping state of the stroke in progress.
class PerspectiveGuides {
public:
    // How far (in screen pixels) the pointer leaves the start before a line is chosen.
    static constexpr double kHoldScreenPixels = 14.0;
    // The candidates never number more than this.
    static constexpr int kMostLines = 3;

    void MouseDown(const Document::DocEvent& event);
    // Starts a stroke at a picture point (16.16) on a canvas.
    void Begin(Picture::canvas* on, Fixed2DVector start);
    // Moves the stroke point onto the chosen line; false while the stroke is
    // still held at its start (the point is then the start).
    bool MouseMove(int32_t& x, int32_t& y, bool force);
    void MouseUp() { strokeCanvas = nullptr; }

    // The candidate lines through `start` on the canvas, in `lines` (room
    // for kMostLines); their number. A vanishing point on the start gives a
    // line with no direction, which is left out.
    static int DetermineSnappingLines(const Picture::canvas* c, Fixed2DVector start, Fixed2DLine lines[kMostLines]);
    // The candidate best aligned with the movement; found false when there is none.
    static Fixed2DLine DetermineSnapLine(const Picture::canvas* c, Fixed2DVector start, Fixed2DVector movement, bool& found);
    // P projected onto the line along x or y, whichever the line is farther from.
    static void Project(const Fixed2DLine& line, int32_t& x, int32_t& y);

    bool lineChosen = false;
    Fixed2DVector strokeStart;
    Fixed2DLine snapLine;
    Picture::canvas* strokeCanvas = nullptr;
};

// Registers the snapping with the brush tool, once.
void AttachPerspectiveGuideSnapping();
// Ends a suspension of the snapping (Shift at a stroke's press): the next
// points snap again.
void ResumePerspectiveGuideSnapping();

} // namespace Zantiq::Orvella::Transform
