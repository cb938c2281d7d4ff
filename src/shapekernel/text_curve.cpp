// The straight baseline text follows until curves can be edited, and the
// packed form of the curve's pieces.
#include "shapekernel/text_curve.h"

#include <cmath>
#include <cstring>

namespace {

void PutWord(char*& out, uint32_t w) {
    out[0] = char(w >> 24), out[1] = char(w >> 16), out[2] = char(w >> 8), out[3] = char(w);
    out += 4;
}

void PutFloat(char*& out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWord(out, w);
}

uint32_t GetWord(const char* in) {
    const auto* b = reinterpret_cast<const unsigned char*>(in);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

float GetFloat(const char* in, bool native) {
    uint32_t w;
    if (native)
        std::memcpy(&w, in, 4);
    else
        w = GetWord(in);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

} // namespace

void DTCurveTransformation::Transform(const Vector2D& p, Vector2D& out, const Vector2D&) const {
    out = {p.x + start_.x, p.y + start_.y};
}

void DTCurveTransformation::MoveBezier(const Vector2D& p) {
    start_ = p;
}

void DTCurveTransformation::SetJustification(int8_t code) {
    justification_ = code;
    text_position_ = code == 0 ? 0.0f : code == 1 ? 0.5f : 1.0f;
}

bool DTCurveTransformation::SetTextPos(float position) {
    if (position == text_position_) return false;
    text_position_ = position;
    return true;
}

void DTCurveTransformation::SetRotationAngle(float angle) {
    rotation_sine_ = std::sin(angle);
    rotation_cosine_ = std::cos(angle);
}

bool DTCurveTransformation::SetCurveMode(uint8_t mode, uint8_t) {
    if (mode == curve_mode) return false;
    curve_mode = mode;
    return true;
}

bool DTCurveTransformation::ResetCurve() {
    pieces_.assign(1, Piece{{70.0f, -70.0f}, {130.0f, -70.0f}, {200.0f, 0.0f}, 0});
    angle_ = 0.0f;
    return true;
}

bool DTCurveTransformation::Clone(const DTCurveTransformation& other) {
    pieces_ = other.pieces_;
    angle_ = other.angle_;
    start_ = other.start_;
    curve_mode = other.curve_mode;
    owner = other.owner;
    text_position_ = other.text_position_;
    justification_ = other.justification_;
    rotation_sine_ = other.rotation_sine_;
    rotation_cosine_ = other.rotation_cosine_;
    return true;
}

void DTCurveTransformation::PackData(char*& out) const {
    PutWord(out, uint32_t(pieces_.size()));
    PutFloat(out, angle_);
    PutFloat(out, text_position_);
    for (const Piece& p : pieces_) {
        PutFloat(out, p.c1.x), PutFloat(out, p.c1.y);
        PutFloat(out, p.c2.x), PutFloat(out, p.c2.y);
        PutFloat(out, p.end.x), PutFloat(out, p.end.y);
        PutWord(out, uint32_t(int32_t(p.kind)));
    }
}

bool DTCurveTransformation::UnpackData(const char*& in, size_t available, bool native) {
    if (available < kPackedHeader) return false;
    const int32_t count = int32_t(GetWord(in));
    // The count is checked against the bytes left before anything is made.
    if (count < 0 || size_t(count) > (available - kPackedHeader) / kPackedPiece) return false;
    const char* at = in;
    const float angle = GetFloat(at + 4, native);
    const float position = GetFloat(at + 8, native);
    at += kPackedHeader;
    std::vector<Piece> pieces(static_cast<size_t>(count));
    for (Piece& p : pieces) {
        p.c1 = {GetFloat(at, native), GetFloat(at + 4, native)};
        p.c2 = {GetFloat(at + 8, native), GetFloat(at + 12, native)};
        p.end = {GetFloat(at + 16, native), GetFloat(at + 20, native)};
        p.kind = int8_t(GetWord(at + 24) & 0xFF);
        at += kPackedPiece;
    }
    pieces_ = std::move(pieces);
    angle_ = angle;
    text_position_ = position;
    in = at;
    return true;
}
