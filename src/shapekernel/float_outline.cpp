// The float stroke outline: the contour is flattened in target pixels and
// offset by half the stroke width on both sides, the right side laid forwards
// and the left side backwards, with joins at the corners and caps at the ends,
// so that the two sides close into loops under the nonzero rule.
#include "shapekernel/float_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shapekernel/float_bezier.h"
#include "shapekernel/float_shape.h"
#include "shapekernel/scan_converter.h"
#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace float_outline_detail {

constexpr double kPi = 3.14159265358979323846;

Utility::Vector2D Plus(const Utility::Vector2D& p, const Utility::Vector2D& v) { return {p.x + v.x, p.y + v.y}; }
Utility::Vector2D Minus(const Utility::Vector2D& p, const Utility::Vector2D& v) { return {p.x - v.x, p.y - v.y}; }
Utility::Vector2D Negated(const Utility::Vector2D& v) { return {-v.x, -v.y}; }

// A length in 16.16, trunc(length x 65536 + 0.5), held to 32 bits.
int32_t LengthFixed(double length) {
    const double v = std::trunc(length * 65536.0 + 0.5);
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    return v <= 0 ? 0 : int32_t(v);
}

} // namespace float_outline_detail


DTOutline::DTOutline(CScanConverterBase* converter, DTBezierEvaluator* evaluator, DTShape* shape,
                     const DTAffine2D& transform, const Utility::CRect& clip)
    : converter_(converter), evaluator_(evaluator), shape_(shape), transform_(transform), clip_(clip) {}

void DTOutline::SetUp() {
    halfWidth_ = 0.5 * double(shape_->stroke_width);
    // A chord of the pen strays about a quarter pixel from the circle. A
    // width that is not positive gives no number and so the fewest steps.
    angleStep_ = PenAngleStep(halfWidth_, 0.25);
}

bool DTOutline::GenerateSegments() {
    using namespace Zantiq::Orvella::ShapeKernel::float_outline_detail;
    if (shape_ == nullptr || shape_->points == nullptr || shape_->count <= 0) return true;
    SetUp();
    DTAffine2D local = transform_;
    // Edges are relative to the clip's top-left corner.
    local.Translate(Utility::CFixedVector2(int32_t(0u - (uint32_t(clip_.left) << 16)), int32_t(0u - (uint32_t(clip_.top) << 16))));
    pointCount_ = 1;
    leftCount_ = 0;
    rightCount_ = 0;
    const TShapePoint* records = shape_->points;
    const bool closed = !shape_->IsOpen();
    auto mapped = [&](const Utility::Vector2D& p) {
        Utility::Vector2D out = p;
        local.Transform(out);
        return out;
    };
    currentPoint_ = mapped(records[0].anchor);
    // SetPoints keeps a copy of the first record after the last, so a closed
    // contour reads record [count] as its start again.
    const int walked = closed ? shape_->count : shape_->count - 1;
    Utility::Vector2D p0 = currentPoint_, c1 = mapped(records[0].c1), c2 = mapped(records[0].c2);
    for (int i = 0; i < walked; ++i) {
        const TShapePoint& next = records[i + 1];
        const Utility::Vector2D p3 = mapped(next.anchor), n1 = mapped(next.c1), n2 = mapped(next.c2);
        if (records[i].SegmentKind() == TShapePoint::kCubicSegment && evaluator_ != nullptr) {
            evaluator_->Evaluate(p0, c1, c2, p3, 0.25f);
            int16_t n = 0;
            Utility::Vector2D* positions = nullptr;
            evaluator_->GetBezier(&n, &positions);
            for (int k = 1; k < n; ++k)
                if (!NextPoint(positions[k])) return false;
        }
        p0 = p3, c1 = n1, c2 = n2;
    }
    if (closed) {
        if (pointCount_ < 2) return true; // no drawn segment
        // The first segment again: this builds the join at the first vertex.
        if (!NextPoint(firstPoint_)) return false;
        return RightPoint(rightFirst_) && LeftPoint(leftFirst_);
    }
    if (pointCount_ < 2) return true;
    Utility::Vector2D end = currentPoint_;
    previousPoint_ = end;
    const uint8_t cap = shape_->CapStyle();
    if (cap == 1) {
        if (!RightPoint(Plus(end, currentN_))) return false;
        previousAngle_ = currentAngle_;
        previousD_ = currentD_;
        currentAngle_ -= kPi;
        currentD_ = Negated(currentD_);
        previousN_ = currentN_;
        currentN_ = Negated(currentN_);
        return Arc(PenSide::Left);
    }
    if (cap == 2) end = Plus(end, currentD_);
    return RightPoint(Plus(end, currentN_)) && RightPoint(Minus(end, currentN_)) && LeftPoint(Minus(end, currentN_));
}

void DTOutline::SegmentValues() {
    currentDelta_ = {currentPoint_.x - previousPoint_.x, currentPoint_.y - previousPoint_.y};
    const double dx = currentDelta_.x, dy = currentDelta_.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double s = halfWidth_ / length;
    currentD_ = {float(dx * s), float(dy * s)};
    currentN_ = {currentD_.y, -currentD_.x};
    currentLength_ = float_outline_detail::LengthFixed(length);
}

bool DTOutline::NextPoint(const Utility::Vector2D& p) {
    using namespace Zantiq::Orvella::ShapeKernel::float_outline_detail;
    if (SamePosition(p, currentPoint_)) return true;
    previousPoint_ = currentPoint_;
    currentPoint_ = p;
    ++pointCount_;
    const uint8_t cap = shape_->CapStyle();
    const uint8_t join = shape_->JoinStyle();
    const bool round = cap == 1 || join == 1;
    const Utility::Vector2D joint = previousPoint_;

    if (pointCount_ == 2) {
        SegmentValues();
        if (round) currentAngle_ = std::atan2(double(currentDelta_.y), double(currentDelta_.x));
        if (!shape_->IsOpen()) {
            firstPoint_ = p; // the start's join is built when the contour ends
            return true;
        }
        Utility::Vector2D s = joint;
        if (cap == 2) s = Minus(s, currentD_);
        if (!RightPoint(Plus(s, currentN_))) return false;
        if (cap == 1) {
            previousD_ = Negated(currentD_);
            previousAngle_ = currentAngle_ + kPi;
            previousN_ = Negated(currentN_);
            return Arc(PenSide::Left);
        }
        return LeftPoint(Plus(s, currentN_)) && LeftPoint(Minus(s, currentN_));
    }

    previousDelta_ = currentDelta_;
    previousLength_ = currentLength_;
    previousD_ = currentD_;
    previousN_ = currentN_;
    previousAngle_ = currentAngle_;
    SegmentValues();

    const double ax = previousDelta_.x, ay = previousDelta_.y;
    const double bx = currentDelta_.x, by = currentDelta_.y;
    const double cross = ax * by - ay * bx;
    if (cross == 0.0) {
        // Collinear: one point on each side, no join.
        return LeftPoint(Minus(joint, currentN_)) && RightPoint(Plus(joint, currentN_));
    }
    const double t =
        (ax * bx + ay * by - (previousLength_ / 65536.0) * (currentLength_ / 65536.0)) / cross;
    const double pdx = previousD_.x, pdy = previousD_.y;
    // The offset lines meet at joint + m on the -n side and joint - m on the +n side.
    const Utility::Vector2D m{float(pdx * t - pdy), float(pdx + pdy * t)};
    if (round) currentAngle_ = std::atan2(by, bx);

    // The inner offset lines meet |t| half widths back along both segments.
    // When that lies beyond either segment's end (a sharp corner between short
    // segments), the meeting point would drag the inner side past the segments
    // and lay ink there; the inner side then turns about the joint instead.
    const bool pivot = std::fabs(t) * halfWidth_ > std::min(previousLength_, currentLength_) / 65536.0;
    const auto innerLeft = [&] {
        if (!pivot) return LeftPoint(Plus(joint, m));
        return LeftPoint(Minus(joint, previousN_)) && LeftPoint(joint) && LeftPoint(Minus(joint, currentN_));
    };
    const auto innerRight = [&] {
        if (!pivot) return RightPoint(Minus(joint, m));
        return RightPoint(Plus(joint, previousN_)) && RightPoint(joint) && RightPoint(Plus(joint, currentN_));
    };

    if (join == 1) {
        if (t > 0) return innerRight() && Arc(PenSide::Left);
        return innerLeft() && Arc(PenSide::Right);
    }
    if (join == 2) {
        if (t > 0)
            return LeftPoint(Minus(joint, previousN_)) && LeftPoint(Minus(joint, currentN_)) && innerRight();
        return RightPoint(Plus(joint, previousN_)) && RightPoint(Plus(joint, currentN_)) && innerLeft();
    }
    // Miter: the tip lies `ratio` half widths from the joint; a ratio equal to
    // the limit keeps its tip.
    const float ratio = std::sqrt(float(t * t + 1.0));
    const bool cut = ratio > shape_->miter_limit;
    if (t > 0) {
        const bool outer = cut ? LeftPoint(Minus(joint, previousN_)) && LeftPoint(Minus(joint, currentN_))
                               : LeftPoint(Plus(joint, m));
        return outer && innerRight();
    }
    const bool outer = cut ? RightPoint(Plus(joint, previousN_)) && RightPoint(Plus(joint, currentN_))
                           : RightPoint(Minus(joint, m));
    return outer && innerLeft();
}

bool DTOutline::AddEdge(const Utility::Vector2D& a, const Utility::Vector2D& b) {
    if (converter_ == nullptr) return true;
    if (converter_->AddEdge(a.x, a.y, b.x, b.y)) return true;
    // Left out because it lies beyond the area's rows: the rest still counts.
    return converter_->Status() == ScanStatus::kOk;
}

bool DTOutline::RightPoint(const Utility::Vector2D& p) {
    const bool added = rightCount_ == 0 || AddEdge(rightLast_, p);
    if (rightCount_ == 0) rightFirst_ = p;
    rightLast_ = p;
    ++rightCount_;
    return added;
}

bool DTOutline::LeftPoint(const Utility::Vector2D& p) {
    const bool added = leftCount_ == 0 || AddEdge(p, leftLast_); // the left side runs backwards
    if (leftCount_ == 0) leftFirst_ = p;
    leftLast_ = p;
    ++leftCount_;
    return added;
}

bool DTOutline::Arc(PenSide side) {
    using namespace Zantiq::Orvella::ShapeKernel::float_outline_detail;
    const bool right = side == PenSide::Right;
    const Utility::Vector2D joint = previousPoint_;
    const auto put = [&](const Utility::Vector2D& p) {
        return right ? RightPoint(p) : LeftPoint(p);
    };
    const auto across = [&](const Utility::Vector2D& n) {
        return right ? Plus(joint, n) : Minus(joint, n);
    };
    if (!put(across(previousN_))) return false;
    const PenArc arc = right ? RightPenArc(previousAngle_, currentAngle_, angleStep_)
                             : LeftPenArc(previousAngle_, currentAngle_, angleStep_);
    for (int i = 1; i < arc.steps; ++i) {
        const double phi = arc.Angle(i);
        if (!put({float(joint.x + halfWidth_ * std::cos(phi)),
                  float(joint.y + halfWidth_ * std::sin(phi))}))
            return false;
    }
    return put(across(currentN_));
}

} // namespace Zantiq::Orvella::ShapeKernel
