// The text layer's rectangle handle drags: scale, turn and skew.
#include "text/text_handle_drag.h"

#include <cmath>

#include "picture/picture.h"

#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_ranges.h"

namespace Zantiq::Orvella::Text {

namespace {

// Drags a text's rectangle by one handle and rewrites its size, ratio, slant, angle and centre.
// Press stores the text's starting shape and an anchor point, and Move hands each new pointer
// position to the routine for the drag's kind. Scaling and skewing work out every step afresh from
// the stored start, so rounding does not build up, while turning moves the current centre by the
// change since the last step. Release lets go of the text, and Move does nothing until another
// Press succeeds.
constexpr uint32_t kDragShift = 0x0200;
constexpr uint32_t kDragModifiers = 0x1b00;
constexpr float kDragTwoPiF = 6.2831855f;
constexpr double kDragTwoPi = 6.283185307179586;

// Into [0, 2 pi]: below 0 adds a turn, above a turn takes one away.
float DragWrapAngle(float a) {
    // An infinite angle would keep one of the loops below running forever, since adding or taking
    // a turn leaves it infinite.
    if (!std::isfinite(a)) return 0.0f;
    while (a < 0.0f) a += kDragTwoPiF;
    while (double(a) > kDragTwoPi) a -= kDragTwoPiF;
    return a;
}

bool DragSame(const Utility::Vector2D& a, const Utility::Vector2D& b) { return a.x == b.x && a.y == b.y; }

// A shape the text's record holds: the size of the two shares within the
// point sizes, the ratio and slant whole 16.16 numbers and the centre within
// the document coordinates. A drag beyond it keeps the text's last shape.
bool DragKeepable(float horiz, float vert, float slant, const Utility::Vector2D& centre) {
    // The point size is the sum of a horizontal and a vertical share, and the ratio is the
    // horizontal part of that sum.
    const float size = horiz + vert;
    const TextRange& fixed = TextRanges::kFixed;
    return TextRanges::HoldsPointSize(size) && fixed.Holds(horiz / size) && fixed.Holds(slant) &&
           fixed.Holds(centre.x) && fixed.Holds(centre.y);
}

} // namespace

bool CTextHandleDrag::Press(CText& text, Kind kind, int handle, const Utility::Vector2D& p, uint32_t modifiers) {
    if (!text.owner || !text.placement) return false;
    const Rect& r = text.owner->bounds;
    const float left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const float mid_x = (left + right) * 0.5f, mid_y = (top + bottom) * 0.5f;
    kind_ = kind;
    handle_ = handle;
    // Scaling uses Shift as it was at the press; turning reads the modifiers again on each move.
    shift_ = (modifiers & kDragShift) != 0;
    wide_ = right - left, high_ = bottom - top;
    start_ = last_ = p;
    changed_ = false;
    cursor = 0;
    if (kind == Kind::Adjust) {
        struct Row {
            float x, y;
            bool sx, sy;
            int cursor;
        };
        // Each row holds the anchor opposite its handle, then which axes scale: handle 0, bottom
        // left, fixes the right top corner and scales both, while handle 1 scales x alone.
        const Row rows[8] = {{right, top, true, true, 120},       {right, mid_y, true, false, 118},
                             {right, bottom, true, true, 117},    {mid_x, bottom, false, true, 119},
                             {left, bottom, true, true, 116},     {left, mid_y, true, false, 118},
                             {left, top, true, true, 121},        {mid_x, top, false, true, 119}};
        if (handle < 0 || handle > 7) return false;
        const Row& row = rows[handle];
        anchor_ = {row.x, row.y}, scale_x_ = row.sx, scale_y_ = row.sy, cursor = row.cursor;
    } else if (kind == Kind::Rotate) {
        anchor_ = {mid_x, mid_y};
        // Picture y grows downwards, so it is negated to make angles grow anticlockwise on screen.
        start_angle_ = std::atan2(-(p.y - anchor_.y), p.x - anchor_.x);
        start_final_angle_ = last_final_angle_ = text.angle;
        cursor = 217;
    } else {
        // Only the four side handles skew; a corner is refused.
        switch (handle) {
        case 1: anchor_ = {right, mid_y}, cursor = 123; break;
        case 5: anchor_ = {left, mid_y}, cursor = 123; break;
        case 3: anchor_ = {mid_x, bottom}, cursor = 122; break;
        case 7: anchor_ = {mid_x, top}, cursor = 122; break;
        default: return false;
        }
        start_slant_ = text.slant;
        start_angle_ = text.angle;
    }
    start_size_ = text.pointSize;
    start_ratio_ = text.ratio;
    text.placement->GetCenter(start_center_);
    text_ = &text;
    return true;
}

bool CTextHandleDrag::Move(const Utility::Vector2D& p, uint32_t modifiers) {
    if (!text_ || DragSame(p, last_)) return false;
    last_ = p;
    // On the anchor the pointer gives no direction and no length to work from.
    if (DragSame(p, anchor_)) return false;
    switch (kind_) {
    case Kind::Adjust: return MoveAdjust(p);
    case Kind::Rotate: return MoveRotate(p, modifiers);
    case Kind::Skew: return MoveSkew(p);
    }
    return false;
}

bool CTextHandleDrag::Release() {
    // MoveSkew does not redraw the floater itself, so that is left until the drag ends; this must
    // be read before the text is dropped.
    const bool redraw = text_ && kind_ == Kind::Skew && changed_;
    if (redraw) text_->RedrawFloater();
    text_ = nullptr;
    return redraw;
}

bool CTextHandleDrag::MoveAdjust(const Utility::Vector2D& p) {
    CText& t = *text_;
    // The factors compare the pointer's distance from the anchor with that at the press: anchor
    // 100, press 200 and pointer 250 give 1.5.
    float xf = 1.0f, yf = 1.0f;
    if (start_.x != anchor_.x)
        xf = (p.x - anchor_.x) / (start_.x - anchor_.x);
    else if (start_.y == anchor_.y)
        return false;
    if (start_.y != anchor_.y) yf = (p.y - anchor_.y) / (start_.y - anchor_.y);
    // A corner drag with Shift keeps the proportions: the rectangle's longer side leads, and the
    // other factor takes its magnitude but keeps its own sign.
    if (scale_x_ && scale_y_ && shift_) {
        if (wide_ > high_)
            yf = std::copysign(std::fabs(xf), yf);
        else
            xf = std::copysign(std::fabs(yf), xf);
    }
    if (xf == 0.0f || yf == 0.0f || !std::isfinite(xf) || !std::isfinite(yf)) return false;
    // Each axis scales only its own share. Size 24 at ratio 0.5 gives 12 and 12; an x factor of
    // 1.5 makes them 18 and 12, so size 30 at ratio 0.6.
    float horiz = start_size_ * start_ratio_, vert = start_size_ * (1.0f - start_ratio_);
    const Utility::Vector2D centre{anchor_.x + (start_center_.x - anchor_.x) * (scale_x_ ? xf : 1.0f),
                          anchor_.y + (start_center_.y - anchor_.y) * (scale_y_ ? yf : 1.0f)};
    if (scale_x_) horiz *= xf;
    if (scale_y_) vert *= yf;
    // Tested before anything is written, so a refused step leaves the text untouched.
    if (!DragKeepable(horiz, vert, t.slant, centre)) return false;
    t.placement->MoveBezier(centre);
    t.placement->TransformUpdate();
    t.pointSize = horiz + vert;
    const float new_ratio = horiz / (horiz + vert);
    t.pixelSize = t.pointSize * t.SizeFactor();
    t.UpdateScaling();
    t.ratio = new_ratio;
    t.UpdateScaling();
    t.RedrawFloater();
    return true;
}

bool CTextHandleDrag::MoveRotate(const Utility::Vector2D& p, uint32_t modifiers) {
    CText& t = *text_;
    const float new_angle = std::atan2(-(p.y - anchor_.y), p.x - anchor_.x);
    // The text turns by as much as the pointer has since the press, so it does not jump to the
    // pointer's own angle.
    float final_angle = start_final_angle_ - start_angle_ + new_angle;
    if ((modifiers & kDragShift) != 0) {
        // Shift rounds the resulting angle, not the movement, to eighths of a turn: 50 degrees
        // becomes 45.
        const float q = float(M_PI / 4);
        final_angle = std::round(final_angle / q) * q;
    }
    final_angle = DragWrapAngle(final_angle);
    // Crossing a full turn makes this jump by about 2 pi, which leaves the sine and cosine below
    // unchanged.
    const float delta = final_angle - last_final_angle_;
    last_final_angle_ = final_angle;
    Utility::Vector2D c;
    t.placement->GetCenter(c);
    const float vx = c.x - anchor_.x, vy = c.y - anchor_.y, co = std::cos(delta), si = std::sin(delta);
    // A rotation for y growing downwards: a quarter turn takes the offset (10, 0) to (0, -10),
    // which is up on screen.
    t.placement->MoveBezier(Utility::Vector2D{anchor_.x + vx * co + vy * si, anchor_.y - vx * si + vy * co});
    t.placement->TransformUpdate();
    t.angle = final_angle;
    if (t.curveMode < 2) t.UpdateScaling();
    bool changed = true;
    // With a curve, RotateCurve decides whether the step counts as a change, unless Shift is the
    // only one of these modifiers held.
    if (t.curveMode != 0 && (modifiers & kDragModifiers) != kDragShift) changed = t.RotateCurve(delta);
    if (changed) t.RedrawFloater();
    return changed;
}

bool CTextHandleDrag::MoveSkew(const Utility::Vector2D& p) {
    CText& t = *text_;
    if (DragSame(start_, anchor_)) return false;
    const Utility::Vector2D v1{p.x - start_.x, p.y - start_.y};
    const bool side = handle_ == 1 || handle_ == 5;
    // How far the centre lies from the anchor towards the press point. With the anchor at 200, the
    // press at 100 and the centre at 150 it is 0.5, so the centre follows half the pointer's
    // movement.
    const float g = side ? (start_center_.x - anchor_.x) / (start_.x - anchor_.x)
                         : (start_center_.y - anchor_.y) / (start_.y - anchor_.y);
    float horiz, vert, new_slant, new_angle;
    if (side) {
        const Utility::Vector2D pv{p.x - anchor_.x, p.y - anchor_.y}, sv{start_.x - anchor_.x, start_.y - anchor_.y};
        const float len1 = std::hypot(pv.x, pv.y), len2 = std::hypot(sv.x, sv.y);
        const Utility::Vector2D pvn{pv.x / len1, pv.y / len1}, svn{sv.x / len2, sv.y / len2};
        // Sine and cosine of the angle from the press direction to the pointer's, both seen from
        // the anchor; the sine is positive for an anticlockwise turn.
        const float si = pvn.x * svn.y - pvn.y * svn.x, co = pvn.y * svn.y + pvn.x * svn.x;
        new_angle = DragWrapAngle(start_angle_ + std::asin(si));
        // The turn narrows the vertical share by its cosine, the horizontal share follows the
        // stretched length, and the slant gives up the turn's tangent: 45 degrees takes 1 from it.
        vert = co * start_size_ * (1.0f - start_ratio_);
        horiz = len1 / len2 * start_size_ * start_ratio_;
        new_slant = start_slant_ - si / co;
    } else {
        vert = (p.y - anchor_.y) / (start_.y - anchor_.y) * start_size_ * (1.0f - start_ratio_);
        horiz = start_size_ * start_ratio_;
        // Sideways movement per unit of height from the anchor: 20 to the right with the press 100
        // above the anchor changes the slant by -0.2.
        new_slant = v1.x / (start_.y - anchor_.y) + start_slant_;
        new_angle = start_angle_;
    }
    const float new_size = vert + horiz, new_ratio = horiz / new_size;
    // A drag through the anchor's line gives no size or a slant beyond any
    // number: the text keeps its last shape.
    if (!std::isfinite(new_slant) || !std::isfinite(new_ratio) || !std::isfinite(g) || new_size == 0.0f)
        return false;
    const Utility::Vector2D centre{start_center_.x + v1.x * g, start_center_.y + v1.y * g};
    if (!DragKeepable(horiz, vert, new_slant, centre)) return false;
    t.placement->MoveBezier(centre);
    t.placement->TransformUpdate();
    t.slant = new_slant;
    t.UpdateScaling();
    t.angle = new_angle;
    if (t.curveMode < 2) t.UpdateScaling();
    t.pointSize = new_size;
    t.pixelSize = new_size * t.SizeFactor();
    t.UpdateScaling();
    t.ratio = new_ratio;
    t.UpdateScaling();
    changed_ = true;
    return true;
}

} // namespace Zantiq::Orvella::Text
