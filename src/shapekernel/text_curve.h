// The path a text layer's text follows, and its packed form in text layer
// records. Until curves can be edited the text runs along the straight
// baseline: a point maps to itself moved by the curve's start, which
// MoveBezier places; the curve's pieces are kept so that records round-trip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utility/points.h"

class CText;

class DTCurveTransformation {
public:
    // One piece of the curve: two control points and its end, relative to
    // the curve's start, and the kind of its end point.
    struct Piece {
        Vector2D c1;
        Vector2D c2;
        Vector2D end;
        int8_t kind = 0;
    };

    // Bytes of the packed header and of each piece.
    static constexpr size_t kPackedHeader = 12;
    static constexpr size_t kPackedPiece = 28;

    DTCurveTransformation() { ResetCurve(); }

    // How text follows the curve; 0 keeps it on the straight baseline.
    uint8_t curve_mode = 0;
    // The text object the curve belongs to; not owned.
    CText* owner = nullptr;

    // Places a text-space point; ref is the middle of the glyph it belongs to.
    void Transform(const Vector2D& p, Vector2D& out, const Vector2D& ref) const;
    // Where the text is anchored on the path: 0 start, 1 middle, 2 end. The
    // text position follows: 0, 0.5 or 1.
    void SetJustification(int8_t code);
    int8_t Justification() const { return justification_; }
    float TextPosition() const { return text_position_; }
    // True when the position changed (a NaN on either side counts as a change).
    bool SetTextPos(float position);
    // Moves the curve so that its centre lies on p.
    void MoveBezier(const Vector2D& p);
    void GetCenter(Vector2D& out) const { out = start_; }
    const Vector2D& Start() const { return start_; }

    // Keeps the sine and cosine of the text angle (radians).
    void SetRotationAngle(float angle);
    float RotationSine() const { return rotation_sine_; }
    float RotationCosine() const { return rotation_cosine_; }
    float Angle() const { return angle_; }
    // Stores the mode when it differs; true when it changed.
    bool SetCurveMode(uint8_t mode, uint8_t old_mode);
    // Back to the default arch (one piece), angle 0; the mode, the text
    // position and the rotation stay. Always true.
    bool ResetCurve();
    // Copies the other's pieces, angle, start, mode and text position.
    bool Clone(const DTCurveTransformation& other);
    const std::vector<Piece>& Pieces() const { return pieces_; }

    // 12 + 28 bytes per piece.
    size_t GetPackedSize() const { return kPackedHeader + kPackedPiece * pieces_.size(); }
    // Writes the packed curve (big-endian) at out and moves out past it.
    void PackData(char*& out) const;
    // Reads a packed curve from at most available bytes and moves in past it.
    // With floats_native the floats are in host order (the count and kinds
    // stay big-endian). False with nothing changed and in unmoved when the
    // count is negative or the pieces it names are not all there.
    bool UnpackData(const char*& in, size_t available, bool floats_native);

private:
    Vector2D start_;
    int8_t justification_ = 0;
    float text_position_ = 0.0f;
    float angle_ = 0.0f;
    float rotation_sine_ = 0.0f;
    float rotation_cosine_ = 1.0f;
    std::vector<Piece> pieces_;
};
