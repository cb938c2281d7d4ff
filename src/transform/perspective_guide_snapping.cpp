// Perspective-guide snapping of brush strokes and the brush tool's hook to it.
#include "transform/perspective_guide_snapping.h"

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "tools/brush_tool.h"
#include "transform/double_geometry.h"
#include "transform/perspective_guide_data_sources.h"

#include <cmath>
#include <cstdint>

namespace Zantiq::Orvella::Transform {

namespace {

// The value 1.0 in 16.16.
constexpr double kSnapFixedOne = 65536.0;
// Keeps crossings within int32_t once scaled: 16000 * 65536 is 1048576000, below 2147483647.
constexpr double kSnapMostPicturePixels = 16000.0;

Fixed2DVector SnapMinus(Fixed2DVector a, Fixed2DVector b) { return Fixed2DVector{a.x - b.x, a.y - b.y}; }

// Exact comparison of the raw values: two points a single 1/65536 apart still count as a
// direction.
bool SnapHasDirection(const Fixed2DLine& line) {
    return line.pointA.x != line.pointB.x || line.pointA.y != line.pointB.y;
}

// The brush tool's strokes, snapped while the guides and their snapping are on.
class PerspectiveGuideStrokes final : public Tools::IStrokeGuides {
public:
    bool SnappingEnabled() override {
        PerspectiveGuideDataSources& sources = PerspectiveGuideDataSources::getInstance();
        return sources.snappingEnabled.getValue() && sources.enabled.getValue();
    }
    void StrokeDown(const Document::DocEvent& event) override {
        if (!tempSuspended_) guides_.MouseDown(event);
    }
    // While suspended, the point goes back unchanged and is reported as usable.
    bool StrokePoint(int32_t& x, int32_t& y, bool force) override {
        if (tempSuspended_) return true;
        return guides_.MouseMove(x, y, force);
    }
    // Clearing the flag here keeps a suspension from outlasting its stroke.
    void StrokeUp() override {
        guides_.MouseUp();
        tempSuspended_ = false;
    }
    void SuspendStroke() override { tempSuspended_ = true; }
    void Resume() { tempSuspended_ = false; }

private:
    PerspectiveGuides guides_;
    bool tempSuspended_ = false;
};

} // namespace

Fixed2DVector Fixed2DVector::Normalize() const {
    const double length = std::hypot(double(x), double(y));
    // Guards the division below. A vector of 3 by 4 pixels has length 5 and gives (39322, 52429),
    // that is 0.6 and 0.8 in 16.16.
    if (length == 0) return Fixed2DVector{};
    return Fixed2DVector{int32_t(std::lround(double(x) / length * kSnapFixedOne)),
                         int32_t(std::lround(double(y) / length * kSnapFixedOne))};
}

// The product is formed in double, as two 16.16 values multiplied would overflow int32_t. A factor
// of 32768 halves the vector.
Fixed2DVector Fixed2DVector::operator*(int32_t k) const {
    return Fixed2DVector{int32_t(std::trunc(double(x) * double(k) / kSnapFixedOne)),
                         int32_t(std::trunc(double(y) * double(k) / kSnapFixedOne))};
}

double Fixed2DVector::Length() const { return std::hypot(double(x), double(y)) / kSnapFixedOne; }

// Both vectors are scaled back to ones first, so two normalized vectors give a result between
// about -1 and 1, the cosine of their angle.
double Fixed2DVector::Dot(const Fixed2DVector& o) const {
    return (double(x) / kSnapFixedOne) * (double(o.x) / kSnapFixedOne) +
           (double(y) / kSnapFixedOne) * (double(o.y) / kSnapFixedOne);
}

bool Fixed2DLine::IntersectWith(const Fixed2DLine& other, Fixed2DVector& at) const {
    const auto point = [](Fixed2DVector v) {
        return CDoublePoint{double(v.x) / kSnapFixedOne, double(v.y) / kSnapFixedOne};
    };
    CDoubleLine mine, theirs;
    // A true result counts as failure here, whereas for LinesIntersect below it is false that
    // does.
    if (mine.GetThruFloatPoints(point(pointA), point(pointB))) return false;
    if (theirs.GetThruFloatPoints(point(other.pointA), point(other.pointB))) return false;
    CDoublePoint crossing;
    if (!crossing.LinesIntersect(mine, theirs)) return false;
    // Tested before the conversion to 16.16, which could not hold a far crossing of nearly
    // parallel lines.
    const auto inside = [](double v) { return v > -kSnapMostPicturePixels && v < kSnapMostPicturePixels; };
    if (!inside(crossing.x) || !inside(crossing.y)) return false;
    at.x = int32_t(std::trunc(crossing.x * kSnapFixedOne + 0.5));
    at.y = int32_t(std::trunc(crossing.y * kSnapFixedOne + 0.5));
    return true;
}

void PerspectiveGuides::MouseDown(const Document::DocEvent& event) {
    // The fallback start is the window point itself in 16.16; it is replaced when the event is
    // valid and has an edit area.
    Fixed2DVector start{event.windowPoint.h * 65536, event.windowPoint.v * 65536};
    if (Document::EditArea* area = event.IsValid() ? event.GetArea() : nullptr) {
        Point window = event.windowPoint.toPoint();
        int picture[2] = {0, 0};
        area->window_point_to_picture_fixed(&window, picture);
        start = Fixed2DVector{picture[0], picture[1]};
    }
    // An invalid event begins a stroke with no canvas, and MouseMove then lets its points through
    // unchanged.
    Begin(event.IsValid() ? event.GetCanvas() : nullptr, start);
}

void PerspectiveGuides::Begin(Picture::canvas* on, Fixed2DVector start) {
    // Without this reset a new stroke would follow the previous one's line. snapLine keeps its old
    // value, which counts only while lineChosen is set.
    lineChosen = false;
    strokeStart = start;
    strokeCanvas = on;
}

int PerspectiveGuides::DetermineSnappingLines(const Picture::canvas* c, Fixed2DVector s, Fixed2DLine lines[kMostLines]) {
    if (c == nullptr) return 0;
    const Picture::PerspectiveGuidesData& data = c->perspective_guides;
    const int n = data.num_points < 0 ? 0 : (data.num_points > 3 ? 3 : data.num_points);
    int count = 0;
    const auto add = [&](Fixed2DVector b) {
        const Fixed2DLine line{s, b};
        // A vanishing point on the start gives no direction to follow.
        if (SnapHasDirection(line) && count < kMostLines) lines[count++] = line;
    };
    for (int i = 0; i < n; ++i)
        if (data.points[i].enable) add(Fixed2DVector{data.points[i].position.x, data.points[i].position.y});
    // With one vanishing point the horizontal and the vertical through the start join in, each
    // given by a second point one pixel (65536) away. That makes at most three lines.
    if (n == 1) {
        add(Fixed2DVector{s.x + 65536, s.y});
        add(Fixed2DVector{s.x, s.y + 65536});
    } else if (n == 2) {
        // With two points the third candidate is perpendicular to the line joining them: points at
        // (0, 0) and (100, 0) give d = (-1, 0) and so a vertical line. If the two coincide, d is
        // zero and `add` drops the line.
        const Fixed2DVector d = SnapMinus(Fixed2DVector{data.points[0].position.x, data.points[0].position.y},
                                          Fixed2DVector{data.points[1].position.x, data.points[1].position.y})
                                    .Normalize();
        add(Fixed2DVector{s.x + d.y, s.y - d.x});
    }
    return count;
}

Fixed2DLine PerspectiveGuides::DetermineSnapLine(const Picture::canvas* c, Fixed2DVector start, Fixed2DVector movement,
                                                 bool& found) {
    Fixed2DLine lines[kMostLines];
    const int count = DetermineSnappingLines(c, start, lines);
    found = count > 0;
    const Fixed2DVector m = movement.Normalize();
    Fixed2DLine chosen{start, start};
    // Scores are never negative, so the first candidate always replaces this, even for a zero
    // movement that scores 0 everywhere.
    double best = -1;
    for (int i = 0; i < count; ++i) {
        // The sign is dropped because moving away from a vanishing point follows its line as well
        // as moving toward it.
        const double score = std::fabs(SnapMinus(lines[i].pointA, lines[i].pointB).Normalize().Dot(m));
        // On a tie the earlier candidate stays, which puts the vanishing points ahead of the added
        // lines.
        if (score > best) {
            best = score;
            chosen = lines[i];
        }
    }
    return chosen;
}

void PerspectiveGuides::Project(const Fixed2DLine& line, int32_t& x, int32_t& y) {
    const Fixed2DVector a = line.pointA, b = line.pointB;
    const Fixed2DVector d = SnapMinus(a, b).Normalize();
    const float dx = std::fabs(float(d.x / kSnapFixedOne)), dy = std::fabs(float(d.y / kSnapFixedOne));
    // Dividing by the larger extent keeps the divisor from being zero, provided the line has a
    // direction. On a line from (0, 0) to (100, 50), x = 40 is kept, t is 0.4 and y becomes 20.
    if (dx > dy) {
        const double t = (double(a.x) - double(x)) / (double(a.x) - double(b.x));
        y = int32_t(std::trunc(double(a.y) + t * (double(b.y) - double(a.y)) + 0.5));
    } else {
        const double t = (double(a.y) - double(y)) / (double(a.y) - double(b.y));
        x = int32_t(std::trunc(double(a.x) + t * (double(b.x) - double(a.x)) + 0.5));
    }
}

bool PerspectiveGuides::MouseMove(int32_t& x, int32_t& y, bool force) {
    // With nothing to snap to, the point passes unchanged and counts as usable.
    if (strokeCanvas == nullptr || !strokeCanvas->perspective_guides.snap ||
        strokeCanvas->perspective_guides.num_points == 0)
        return true;
    const Fixed2DVector p{x, y};
    if (!lineChosen) {
        // Picture pixels per screen pixel, 1 when there is no main canvas or area. If one_pixel()
        // gives 32768, px is 0.5 and the stroke is held for 7 picture pixels.
        double px = 1.0;
        if (Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer())
            if (Document::EditArea* area = main->GetEditArea()) px = area->one_pixel() / kSnapFixedOne;
        if (force || SnapMinus(p, strokeStart).Length() >= kHoldScreenPixels * px) {
            bool found = false;
            snapLine = DetermineSnapLine(strokeCanvas, strokeStart, SnapMinus(p, strokeStart), found);
            // If no candidate was found the stroke stays held, and the next point tries again.
            lineChosen = found;
        }
    }
    // The line, once chosen, serves until the next Begin, however the pointer turns later.
    if (lineChosen) {
        Project(snapLine, x, y);
        return true;
    }
    x = strokeStart.x;
    y = strokeStart.y;
    return false;
}

namespace {

// Attaching and resuming must reach the same object, since the suspension flag lives in it.
PerspectiveGuideStrokes& SnappingStrokes() {
    // Kept for the life of the process, as the brush tool may ask at exit.
    static PerspectiveGuideStrokes* strokes = new PerspectiveGuideStrokes;
    return *strokes;
}

} // namespace

void AttachPerspectiveGuideSnapping() { Tools::StrokeGuides::set(&SnappingStrokes()); }

void ResumePerspectiveGuideSnapping() { SnappingStrokes().Resume(); }

} // namespace Zantiq::Orvella::Transform
