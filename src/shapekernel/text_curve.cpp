// The text curve: its sampling, the mapping of text onto it, its rotation,
// handles and editing, and its packed form.
#include "shapekernel/text_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Keeps a Bezier curve in two states, base_ as edited and display_ turned about its start, and
// maps text coordinates onto the second. A change to the base or the angle goes through
// RotateCurve, which remakes display_ from base_, samples it into points, directions and running
// lengths, and then rebuilds the handles. Transform reads only those samples and the start.
// MoveBezier shifts display_ and the samples but not base_, so a place set by it is lost at the
// next RotateCurve and has to be set again afterwards. Packing stores the base curve relative to
// its start.
void CurvePutWord(char*& out, uint32_t w) {
    out[0] = char(w >> 24), out[1] = char(w >> 16), out[2] = char(w >> 8), out[3] = char(w);
    out += 4;
}

void CurvePutFloat(char*& out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    CurvePutWord(out, w);
}

// The bytes are read as unsigned so that values from 0x80 up are not sign-extended over the higher
// bytes.
uint32_t CurveGetWord(const char* in) {
    const auto* b = reinterpret_cast<const unsigned char*>(in);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// With native set the bytes are taken in the machine's own order, otherwise high byte first, which
// is the order CurvePutFloat writes.
float CurveGetFloat(const char* in, bool native) {
    uint32_t w;
    if (native)
        std::memcpy(&w, in, 4);
    else
        w = CurveGetWord(in);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

Utility::Vector2D CurveSub(const Utility::Vector2D& a, const Utility::Vector2D& b) { return {a.x - b.x, a.y - b.y}; }
Utility::Vector2D CurveMid(const Utility::Vector2D& a, const Utility::Vector2D& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
float CurveSquare(const Utility::Vector2D& a) { return a.x * a.x + a.y * a.y; }

// Handle positions are the integer parts of the coordinates as 16-bit values.
int16_t CurveHandleCoord(float v) {
    // Only a NaN differs from itself. It would pass through the clamp, and converting it to an
    // integer is undefined.
    if (!(v == v)) return 0;
    return int16_t(std::clamp(std::trunc(v), -32768.0f, 32767.0f));
}

bool CurvePackedNumberOk(float v) {
    return std::isfinite(v) && std::fabs(v) <= DTCurveTransformation::kMaxPackedCoordinate;
}

const DTBezier kCurveDefaultPiece{{70.0f, -70.0f}, {130.0f, -70.0f}, {200.0f, 0.0f}, 0, 0};

} // namespace

// ---- sampling

DTCurveSegment::DTCurveSegment(DTCurve& curve, float tolerance) {
    float length = 0.0f;
    // The start sample is entered with a step of 1, so lengths[0] is 1 and the total is one more
    // than the sum of the chords.
    AddSegment(curve.start, length, 1.0f);
    Utility::Vector2D at = curve.start;
    for (DTBezier& piece : curve.pieces) {
        // AddBezier overwrites the piece it splits, so it works on a copy and the curve keeps its
        // control points.
        DTBezier copy = piece;
        AddBezier(at, copy, length, tolerance);
        piece.last_sample = int32_t(points.size()) - 1;
        at = piece.end;
    }
    const size_t n = points.size();
    // Inner samples get the direction between their two neighbours, which smooths the turn from
    // chord to chord: for (0,0), (10,0), (10,10) the middle one becomes about (0.71, 0.71). The
    // first and last keep their chord's direction, and neighbours that coincide give (1, 0).
    for (size_t k = 1; k + 1 < n; ++k) {
        const Utility::Vector2D d = CurveSub(points[k + 1], points[k - 1]);
        const double len = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
        directions[k] = len < 1e-15 ? Utility::Vector2D{1.0f, 0.0f} : Utility::Vector2D{float(d.x / len), float(d.y / len)};
    }
}

void DTCurveSegment::AddBezier(const Utility::Vector2D& p0, DTBezier& piece, float& length, float t, int depth) {
    const Utility::Vector2D p3 = piece.end;
    const float dx = p3.x - p0.x, dy = p3.y - p0.y;
    const float chord = std::sqrt(dx * dx + dy * dy);
    // The cross products are a control point's distance from the chord times the chord's length,
    // so comparing with t * chord avoids a division. For a chord from (0,0) to (200,0) and c1 at
    // (70,-70) that is 14000 against 200 t. The last test covers a chord near zero, where the
    // first two cannot hold, and asks that both control arms be shorter than t.
    const bool flat =
        (std::fabs(dy * (piece.c1.x - p0.x) - dx * (piece.c1.y - p0.y)) < t * chord &&
         std::fabs(dy * (p3.x - piece.c2.x) - dx * (p3.y - piece.c2.y)) < t * chord) ||
        (t > chord && t * t > CurveSquare(CurveSub(piece.c1, p0)) && t * t > CurveSquare(CurveSub(p3, piece.c2)));
    // At the depth limit the piece counts as flat: non-finite coordinates
    // never become flat, and extreme ones would give billions of samples.
    if (flat || depth >= kMaxDepth) {
        AddSegment(p3, length, chord);
        return;
    }
    // Splits at the middle by repeated midpoints. The default piece from (0,0) gives q1 (35,-35),
    // m (100,-70), r2 (165,-35) and mid (100,-52.5); p0, q1, q2, mid form the first half and mid,
    // r1, r2, p3 the second.
    const Utility::Vector2D q1 = CurveMid(p0, piece.c1), m = CurveMid(piece.c1, piece.c2), r2 = CurveMid(piece.c2, p3);
    const Utility::Vector2D q2 = CurveMid(q1, m), r1 = CurveMid(m, r2), mid = CurveMid(q2, r1);
    DTBezier second{r1, r2, p3, 0, piece.kind};
    piece.c1 = q1, piece.c2 = q2, piece.end = mid;
    // The first half must go in first, because samples are appended in curve order and Transform
    // searches lengths as an ascending list.
    AddBezier(p0, piece, length, t, depth + 1);
    AddBezier(mid, second, length, t, depth + 1);
}

void DTCurveSegment::AddSegment(const Utility::Vector2D& point, float& length, float step) {
    length += step;
    Utility::Vector2D e{1.0f, 0.0f};
    if (!points.empty()) {
        // A step of zero (coincident points) or a non-finite one keeps the
        // previous sample's direction.
        if (step > 0.0f && std::isfinite(step)) {
            // step must be the distance from the last sample for e to be a unit vector: (0,0) to
            // (3,4) with step 5 gives (0.6, 0.8). The previous sample takes it too, so that it
            // points toward the new one.
            e = {(point.x - points.back().x) / step, (point.y - points.back().y) / step};
            directions.back() = e;
        } else {
            e = directions.back();
        }
    }
    // The three lists grow together, so one index names the same sample in each.
    points.push_back(point);
    directions.push_back(e);
    lengths.push_back(length);
}

// ---- the transformation

DTCurveTransformation::DTCurveTransformation() {
    base_.pieces.assign(1, kCurveDefaultPiece);
    // Builds the display curve, samples and handles at once, because Transform dereferences
    // sampling_ without a check.
    RotateCurve();
}

DTCurveTransformation::~DTCurveTransformation() = default;

void DTCurveTransformation::RebuildSampling() {
    sampling_.reset();
    // Sampling also writes last_sample into the pieces of display_, so those indices hold only
    // until the shape is replaced.
    sampling_ = std::make_unique<DTCurveSegment>(display_, kTolerance);
}

void DTCurveTransformation::RebuildCurve() {
    RebuildSampling();
    RebuildHandleList();
}

void DTCurveTransformation::Transform(const Utility::Vector2D& p, Utility::Vector2D& out, const Utility::Vector2D& ref) const {
    const DTCurveSegment& sm = *sampling_;
    const size_t n = sm.Count();
    // A curve without pieces has a single sample, and text on it is only shifted to the start.
    if (curve_mode == kStraightLine || n < 2) {
        out = {p.x + display_.start.x, p.y + display_.start.y};
        return;
    }
    // In rigid mode the reference point picks the place on the curve, so that points sharing one
    // ref are turned and moved together, without bending.
    const Utility::Vector2D& uv = curve_mode == kRigidOnCurve ? ref : p;
    const float total = sm.lengths[n - 1];
    const float s = text_position_ * total + uv.x;
    size_t i = 0, j = 0;
    float e = 1.0f, g = 0.0f;
    // Outside the samples one end sample is used alone, with e = 1 and g = 0, so the text runs on
    // straight along that end's direction.
    if (s < 0.0f) {
        i = j = 0;
    } else if (s >= total) {
        i = j = n - 1;
    } else {
        size_t lo = 0, hi = n - 1;
        while (hi > lo) {
            // Rounding up lets lo advance when hi is lo + 1; rounding down would loop forever. The
            // search ends at the last sample not beyond s: with lengths 1, 11, 21 and s = 16 it
            // gives i = 1, j = 2 and g = 0.5.
            const size_t mid = (lo + hi + 1) / 2;
            if (sm.lengths[mid] > s) {
                hi = mid - 1;
            } else {
                lo = mid;
                if (sm.lengths[mid] == s) hi = mid;
            }
        }
        i = lo, j = std::min(i + 1, n - 1);
        const float span = sm.lengths[j] - sm.lengths[i];
        // Two samples at one length (coincident points) blend as the first.
        g = span != 0.0f ? (s - sm.lengths[i]) / span : 0.0f;
        e = 1.0f - g;
    }
    const Utility::Vector2D &pi = sm.points[i], &pj = sm.points[j], &di = sm.directions[i], &dj = sm.directions[j];
    const float ai = s - sm.lengths[i], aj = s - sm.lengths[j];
    // Each of the two samples is extended along its own direction to s, forward from i and back
    // from j, and the results are blended, so the path bends between samples instead of following
    // the chord.
    const Utility::Vector2D pos{e * (pi.x + di.x * ai) + g * (pj.x + dj.x * aj), e * (pi.y + di.y * ai) + g * (pj.y + dj.y * aj)};
    const Utility::Vector2D w{e * di.x + g * dj.x, e * di.y + g * dj.y};
    const float v = uv.y;
    if (curve_mode == kUprightOnCurve) {
        // The offset follows the fixed angle of SetRotationAngle, not the curve; at angle 0 it is
        // (0, v).
        out = {pos.x + v * rotation_sine_, pos.y + v * rotation_cosine_};
    } else if (curve_mode == kRigidOnCurve) {
        const float dx = p.x - ref.x, dy = p.y - ref.y;
        // w serves as cosine and sine to turn the offset from ref: with w = (0, 1) an offset of
        // (5, 0) becomes (0, 5).
        out = {pos.x - v * w.y + (w.x * dx - w.y * dy), pos.y + v * w.x + (w.y * dx + w.x * dy)};
    } else {
        out = {pos.x - v * w.y, pos.y + v * w.x};
    }
}

void DTCurveTransformation::SetJustification(int8_t code) {
    justification_ = code;
    // Replaces a position given to SetTextPos; a code other than 0 or 1 puts the text at the
    // curve's end.
    text_position_ = code == 0 ? 0.0f : code == 1 ? 0.5f : 1.0f;
}

bool DTCurveTransformation::SetTextPos(float position) {
    if (position == text_position_) return false;
    text_position_ = position;
    return true;
}

void DTCurveTransformation::SetRotationAngle(float angle) {
    rotation_sine_ = std::sin(angle);
    rotation_cosine_ = float(std::cos(double(angle)));
}

bool DTCurveTransformation::SetCurveMode(uint8_t mode, uint8_t) {
    if (mode == curve_mode) return false;
    curve_mode = mode;
    return true;
}

bool DTCurveTransformation::ToggleDrawHandle(bool on) {
    if (on == draw_handles) return false;
    draw_handles = on;
    return true;
}

bool DTCurveTransformation::ResetCurve() {
    base_.start = {0.0f, 0.0f};
    base_.pieces.assign(1, kCurveDefaultPiece);
    angle_ = 0.0f;
    RotateCurve();
    return true;
}

bool DTCurveTransformation::Clone(const DTCurveTransformation& other) {
    angle_ = other.angle_;
    base_ = other.base_;
    RotateCurve();
    // RotateCurve has put the display curve at the base start, so the other's shown place is
    // restored here.
    MoveBezier(other.display_.start);
    selected_ = other.selected_;
    curve_mode = other.curve_mode;
    draw_handles = other.draw_handles;
    owner = other.owner;
    text_position_ = other.text_position_;
    justification_ = other.justification_;
    rotation_sine_ = other.rotation_sine_;
    rotation_cosine_ = other.rotation_cosine_;
    // Needed again because selected_ was copied after the handles were built; this adds the
    // control handles of the copied selection.
    RebuildHandleList();
    return true;
}

// ---- rotation

void DTCurveTransformation::RotateCurve() {
    // Starting from base_ each time keeps rounding errors from building up over repeated turns.
    display_ = base_;
    const float sn = std::sin(angle_), cs = std::cos(angle_);
    const Utility::Vector2D c = base_.start;
    const auto turn = [&](const Utility::Vector2D& q) {
        // A positive angle turns x toward negative y: a quarter turn takes (1, 0) to (0, -1).
        const float x = q.x - c.x, y = q.y - c.y;
        return Utility::Vector2D{cs * x + sn * y + c.x, cs * y - sn * x + c.y};
    };
    display_.start = turn(base_.start);
    for (size_t k = 0; k < display_.pieces.size(); ++k) {
        const DTBezier& b = base_.pieces[k];
        DTBezier& d = display_.pieces[k];
        d.c1 = turn(b.c1), d.c2 = turn(b.c2), d.end = turn(b.end);
    }
    RebuildCurve();
}

bool DTCurveTransformation::RotateCurve(double delta) {
    constexpr float kTwoPi = 6.2831855f;
    float a = float(double(angle_) + delta);
    // Takes off or adds one full turn at most, so a delta within one turn keeps the angle in
    // range: 6 plus 1 becomes about 0.717.
    if (a < 0.0f)
        a += kTwoPi;
    else if (a >= kTwoPi)
        a -= kTwoPi;
    if (a == angle_) return false;
    angle_ = a;
    RotateCurve();
    return true;
}

bool DTCurveTransformation::ResetCurveRotation() {
    if (angle_ == 0.0f) return false;
    angle_ = 0.0f;
    display_ = base_;
    RebuildCurve();
    return true;
}

// ---- handles and selection

void DTCurveTransformation::RebuildHandleList() {
    ClearHandles();
    const auto at = [](const Utility::Vector2D& q) { return Point{CurveHandleCoord(q.y), CurveHandleCoord(q.x)}; };
    AddHandle(0, at(display_.start), 0);
    for (size_t k = 0; k < display_.pieces.size(); ++k) AddHandle(int(k) + 1, at(display_.pieces[k].end), 0);
    const int was = selected_;
    // Cleared first, since SelectBezierPoint ignores a point that is already selected. If the
    // curve now has too few pieces for the old selection, it stays at -1.
    selected_ = -1;
    if (was >= 0) SelectBezierPoint(was);
}

bool DTCurveTransformation::SelectBezierPoint(int s) {
    const int n = int(display_.pieces.size());
    if (s == selected_ || s > n || s < -1) return false;
    // The control handles are numbered from the piece count, so this removal works only while the
    // count is the one they were added with; RebuildHandleList clears the list instead.
    if (selected_ >= 0) {
        RemoveHandle(n + 1);
        RemoveHandle(n + 2);
    }
    selected_ = s;
    if (s >= 0) {
        const auto at = [](const Utility::Vector2D& q) { return Point{CurveHandleCoord(q.y), CurveHandleCoord(q.x)}; };
        // For n = 3 and s = 1, handle 4 is c2 of the piece that ends there and handle 5 is c1 of
        // the piece that leaves. The curve's two ends have just one of them.
        if (s > 0) AddHandle(n + 1, at(display_.pieces[size_t(s) - 1].c2), 0);
        if (s < n) AddHandle(n + 2, at(display_.pieces[size_t(s)].c1), 0);
    }
    return true;
}

// ---- moving

void DTCurveTransformation::MoveBezier(const Utility::Vector2D& q) {
    const float dx = q.x - display_.start.x, dy = q.y - display_.start.y;
    if (dx == 0.0f && dy == 0.0f) return;
    display_.start = q;
    const auto shift = [dx, dy](Utility::Vector2D& v) { v.x += dx, v.y += dy; };
    for (DTBezier& b : display_.pieces) shift(b.c1), shift(b.c2), shift(b.end);
    // A shift leaves lengths and directions as they are, so moving the points saves a new
    // sampling.
    if (sampling_)
        for (Utility::Vector2D& v : sampling_->points) shift(v);
    RebuildHandleList();
}

// ---- packing

void DTCurveTransformation::PackData(char*& out) const {
    // The caller provides the room: 12 bytes of header and 28 for each piece, so 40 for one piece.
    // out is left just past the end.
    CurvePutWord(out, uint32_t(base_.pieces.size()));
    CurvePutFloat(out, angle_);
    CurvePutFloat(out, text_position_);
    const Utility::Vector2D s = base_.start;
    for (const DTBezier& p : base_.pieces) {
        CurvePutFloat(out, p.c1.x - s.x), CurvePutFloat(out, p.c1.y - s.y);
        CurvePutFloat(out, p.c2.x - s.x), CurvePutFloat(out, p.c2.y - s.y);
        CurvePutFloat(out, p.end.x - s.x), CurvePutFloat(out, p.end.y - s.y);
        CurvePutWord(out, uint32_t(int32_t(p.kind)));
    }
}

bool DTCurveTransformation::UnpackData(const char*& in, size_t available, bool native, const char** problem) {
    const auto refuse = [problem](const char* why) {
        if (problem) *problem = why;
        return false;
    };
    if (available < kPackedHeader) return refuse("runs past its end");
    // The count and each piece's kind are read high byte first whatever native says; only the
    // floats follow it.
    const int32_t count = int32_t(CurveGetWord(in));
    // The count is checked against the bytes left before anything is made.
    if (count < 0 || size_t(count) > (available - kPackedHeader) / kPackedPiece)
        return refuse("runs past its end");
    // Reading goes through a local cursor and a local list, so a refusal leaves both in and the
    // curve unchanged.
    const char* at = in;
    const float angle = CurveGetFloat(at + 4, native);
    const float position = CurveGetFloat(at + 8, native);
    if (!std::isfinite(angle) || !std::isfinite(position)) return refuse("holds an angle or position that is not a number");
    at += kPackedHeader;
    std::vector<DTBezier> pieces;
    pieces.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k, at += kPackedPiece) {
        float v[6];
        for (int c = 0; c < 6; ++c) {
            v[c] = CurveGetFloat(at + 4 * c, native);
            if (!CurvePackedNumberOk(v[c])) return refuse("holds a point that is not a number or lies too far out");
        }
        pieces.push_back(DTBezier{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, 0, int8_t(CurveGetWord(at + 24) & 0xFF)});
    }
    // The reader places the text before its curve arrives: keep that place.
    const Utility::Vector2D shown = display_.start;
    // The packed points are relative to the start, so the base curve begins at the origin.
    base_.start = {0.0f, 0.0f};
    base_.pieces = std::move(pieces);
    angle_ = angle;
    text_position_ = position;
    RotateCurve();
    MoveBezier(shown);
    in = at;
    return true;
}

} // namespace Zantiq::Orvella::ShapeKernel
