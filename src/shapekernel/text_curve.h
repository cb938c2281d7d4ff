// The editable cubic Bezier path a text layer's text can follow, the mapping
// of text coordinates onto it, its handles and editing, and its packed form
// in text layer records and undo records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classic/mac_types.h"
#include "platform/core/pixel_word.h"
#include "shapekernel/edit_handle.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "utility/rects.h"
#include "utility/points.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::Text {
class CText;
} // namespace Zantiq::Orvella::Text

namespace Zantiq::Orvella::ShapeKernel {

// One cubic piece of a curve; it starts where the previous piece ends (the
// first at the curve's start).
struct DTBezier {
    Utility::Vector2D c1;
    Utility::Vector2D c2;
    Utility::Vector2D end;
    // Index of the sample at this piece's end in the display curve's sampling.
    int32_t last_sample = 0;
    // Kind of the curve point at this piece's end: kSmoothPoint keeps the two
    // control points meeting there on one line through it.
    int8_t kind = 0;
};

// A start point and its pieces: n pieces give curve points 0 (the start)
// to n (the end of piece n - 1).
struct DTCurve {
    Utility::Vector2D start;
    std::vector<DTBezier> pieces;
};

// The flattened sampling of a curve: sample points, their unit directions and
// cumulative lengths, which start at 1 (one more than the arc length).
class DTCurveSegment {
public:
    // Subdivision stops at this depth: non-finite or extreme coordinates never
    // become flat, and each piece then gives at most 2^depth samples.
    static constexpr int kMaxDepth = 16;

    // Samples the curve and writes each piece's last-sample index into it.
    DTCurveSegment(DTCurve& curve, float tolerance);

    // Samples one piece from start; piece is overwritten while it is split.
    void AddBezier(const Utility::Vector2D& start, DTBezier& piece, float& length, float tolerance, int depth = 0);
    // Appends one sample step units past the last one.
    void AddSegment(const Utility::Vector2D& point, float& length, float step);

    size_t Count() const { return points.size(); }

    std::vector<Utility::Vector2D> points;
    std::vector<Utility::Vector2D> directions;
    std::vector<float> lengths;
};

class DTCurveTransformation : public DTEditHandle {
public:
    using Piece = DTBezier;

    // Point kinds.
    static constexpr int8_t kCornerPoint = 0;
    static constexpr int8_t kSmoothPoint = 1;
    static constexpr int8_t kFreePoint = 2;

    // Curve modes: how text follows the curve.
    static constexpr uint8_t kStraightLine = 0; // no curve
    static constexpr uint8_t kUprightOnCurve = 1; // fixed offset direction
    static constexpr uint8_t kRigidOnCurve = 2;   // each character turned as a whole
    // Any other non-zero mode bends the outlines with the curve.

    // Bytes of the packed header and of each piece.
    static constexpr size_t kPackedHeader = 12;
    static constexpr size_t kPackedPiece = 28;
    // Packed coordinates further than this from the curve's start are refused:
    // documents are at most 32767 pixels wide, and farther points only make
    // the sampling enormous.
    static constexpr float kMaxPackedCoordinate = 100000.0f;
    // The flatness tolerance of every sampling.
    static constexpr float kTolerance = 0.5f;
    // Colours of the drawn path, the control lines, the point squares and
    // the control point squares.
    static constexpr uint32_t kBezierColor = 255;
    static constexpr uint32_t kBezierLineColor = 255;
    static constexpr uint32_t kBezierHandle = 255;
    static constexpr uint32_t kBezierHandleCPout = 255;

    DTCurveTransformation();
    ~DTCurveTransformation() override;

    // How text follows the curve; 0 keeps it on the straight baseline.
    uint8_t curve_mode = 0;
    // Set by ToggleDrawHandle.
    bool draw_handles = false;
    // The text object the curve belongs to; not owned.
    Text::CText* owner = nullptr;

    // Places a text-space point; ref is the origin of the character it
    // belongs to (used in the rigid mode).
    void Transform(const Utility::Vector2D& p, Utility::Vector2D& out, const Utility::Vector2D& ref) const;
    // Where the text is anchored on the path: 0 start, 1 middle, anything
    // else the end. The text position follows: 0, 0.5 or 1.
    void SetJustification(int8_t code);
    int8_t Justification() const { return justification_; }
    float TextPosition() const { return text_position_; }
    // True when the position changed (a NaN on either side counts as a change).
    bool SetTextPos(float position);
    // Moves the display curve so that its start lies on p.
    void MoveBezier(const Utility::Vector2D& p);
    void GetCenter(Utility::Vector2D& out) const { out = display_.start; }
    const Utility::Vector2D& Start() const { return display_.start; }

    // Keeps the sine and cosine of the text angle (radians).
    void SetRotationAngle(float angle);
    float RotationSine() const { return rotation_sine_; }
    float RotationCosine() const { return rotation_cosine_; }
    float Angle() const { return angle_; }
    // Stores the mode when it differs; true when it changed.
    bool SetCurveMode(uint8_t mode, uint8_t old_mode);
    // The same for the draw-handles flag.
    bool ToggleDrawHandle(bool on);
    // Back to the default arch at (0, 0), angle 0; the mode, the text
    // position and the rotation stay. Always true.
    bool ResetCurve();
    // Copies the other's curve, angle, position, selection, mode, flags,
    // owner, text position and rotation. Always true.
    bool Clone(const DTCurveTransformation& other);

    // Rebuilds the display curve from the base curve at the current angle; the
    // display start becomes the base start.
    void RotateCurve();
    // Adds delta to the angle (kept in [0, 2 pi)); false when it is unchanged.
    bool RotateCurve(double delta);
    // Angle 0; false when it already was.
    bool ResetCurveRotation();

    // Handles 0..n at the curve points, then the selected point's control
    // points (n + 1 incoming, n + 2 outgoing).
    void RebuildHandleList();
    // Selects a curve point (-1 deselects); false when it already is selected
    // or lies beyond the last point.
    bool SelectBezierPoint(int point);
    int SelectedPoint() const { return selected_; }

    // Copies one display coordinate (by coordinate id: 0 the start, 3i + 1,
    // 3i + 2 and 3i + 3 c1, c2 and end of piece i) back into the base curve.
    void UpdateMoveHandle(int id);
    // Adds a curve point on the path near p or appends one ending at p; the
    // new point's index, or -1 when p lies on a handle.
    int AddBezierPoint(const Point& p);
    // Removes a curve point; false when out of range or there are no pieces.
    bool RemoveBezierPoint(int point);
    // 0 with no selection, 1 for the start, else the kind of the point.
    int8_t GetSelectedBezierKind() const;
    // Sets an interior selected point's kind, lining up its control points
    // for a smooth point; false when nothing changes.
    bool SetSelectedBezierKind(int8_t kind);
    // Rebuilds the sampling from the display curve, then the handles.
    void RebuildCurve();

    // Draws the sampled path, the selected point's control lines and the
    // handle squares into target, whose pixel (0, 0) is the corner of area in
    // the view's pixels; nothing in the straight mode. Always true.
    bool RenderBezierIntoPicture(Utility::CPicture* target, const Utility::CRect& area, const DTAffine2D& view) const;
    // The curve-space box that drawing touches at a view scale; empty in the
    // straight mode.
    void BezierPictureBounds(DTBounds& out, float scale) const;
    // The control polygon's box grown by 10; empty in the straight mode.
    void ComputeBezierBounds(DTBounds& out) const;

    // The unrotated curve (what is packed) and the curve as shown.
    const DTCurve& BaseCurve() const { return base_; }
    const DTCurve& DisplayCurve() const { return display_; }
    const std::vector<Piece>& Pieces() const { return base_.pieces; }
    const DTCurveSegment& Sampling() const { return *sampling_; }

    // 12 + 28 bytes per base piece.
    size_t GetPackedSize() const { return kPackedHeader + kPackedPiece * base_.pieces.size(); }
    // Writes the packed curve (big-endian) at out and moves out past it.
    void PackData(char*& out) const;
    // Reads a packed curve from at most available bytes and moves in past it.
    // With floats_native the floats are in host order (the count and kinds
    // stay big-endian). The display position is kept. False with nothing
    // changed and in unmoved when the count is negative, the pieces it names
    // are not all there, or a number is not finite or lies too far out; then
    // problem (when given) says which.
    bool UnpackData(const char*& in, size_t available, bool floats_native, const char** problem = nullptr);

protected:
    bool MoveHandlePriv(int id, const Point& position, bool symmetric, bool toggle) override;

private:
    void RebuildSampling();
    static Utility::Vector2D& Coordinate(DTCurve& curve, int id);

    DTCurve display_;
    DTCurve base_;
    float angle_ = 0.0f;
    std::unique_ptr<DTCurveSegment> sampling_;
    int selected_ = -1;
    int8_t justification_ = 0;
    float text_position_ = 0.0f;
    float rotation_sine_ = 0.0f;
    float rotation_cosine_ = 1.0f;
};

} // namespace Zantiq::Orvella::ShapeKernel
