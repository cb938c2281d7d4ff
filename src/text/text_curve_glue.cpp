// The text object's side of its curve: the curve mode, turning and resetting
// the curve in place, its point edits with the layer's redraws, the text's
// position along it and the shadow drag.
#include <algorithm>
#include <cmath>

#include "shapekernel/text_curve.h"
#include "text/text_object.h"
#include "text/text_placement.h"

namespace Zantiq::Orvella::Text {

bool CText::ResetCurve() {
    Utility::Vector2D centre;
    curve.GetCenter(centre);
    curve.ResetCurve();
    // The reset curve starts at (0, 0): the text stays where it stood.
    placement->MoveBezier(centre);
    placement->TransformUpdate();
    return true;
}

bool CText::SetCurveMode(CurveToolItems mode) {
    if (mode == curveMode) return false;
    const CurveToolItems old = curveMode;
    curveMode = mode;
    curve.SetCurveMode(mode, old);
    if (old == 0 || mode == 0) UpdateScaling();
    RedrawCompletelyFloater();
    return true;
}

bool CText::RotateCurve(double delta) {
    Utility::Vector2D centre;
    curve.GetCenter(centre);
    if (!curve.RotateCurve(delta)) return false;
    // Turning rebuilds the curve at its base start: put it back.
    placement->MoveBezier(centre);
    return true;
}

bool CText::ResetCurveRotation() {
    Point before;
    GetCenter(before);
    if (!curve.ResetCurveRotation()) return false;
    Point after;
    GetCenter(after);
    if (before.h != after.h || before.v != after.v) {
        Utility::Vector2D c;
        curve.GetCenter(c);
        const float h = std::trunc(c.x + float(before.h - after.h));
        const float v = std::trunc(c.y + float(before.v - after.v));
        placement->SetPosition(Utility::Vector2D{0.0f, 0.0f});
        placement->MoveBezier(Utility::Vector2D{h, v});
        placement->TransformUpdate();
    }
    return true;
}

int CText::AddBezierPoint(const Point& p) {
    const int added = curve.AddBezierPoint(p);
    if (added >= 0) RedrawCompletelyFloater();
    return added;
}

bool CText::RemoveBezierPoint(int index) {
    if (!curve.RemoveBezierPoint(index)) return false;
    RedrawCompletelyFloater();
    return true;
}

bool CText::SelectBezierPoint(int index) {
    if (!curve.SelectBezierPoint(index)) return false;
    RedrawFloater();
    return true;
}

bool CText::SetSelectedBezierKind(int8_t kind) {
    if (!curve.SetSelectedBezierKind(kind)) return false;
    RedrawFloater();
    return true;
}

bool CText::SetTextOffset(float offset) {
    // A position that is not a number would place every character nowhere.
    if (!std::isfinite(offset) || !curve.SetTextPos(offset)) return false;
    RedrawCompletelyFloater();
    return true;
}

bool CText::ToggleDrawHandle(bool show) {
    if (!curve.ToggleDrawHandle(show)) return false;
    RedrawFloater();
    return true;
}

void CText::MoveShadowOffset(const Utility::Vector2D& delta) {
    placement->TranslateShadow(delta);
    Utility::Vector2D offset;
    placement->GetShadowOffset(offset);
    const auto whole = [](float v) { return int16_t(std::lround(std::clamp(v, -32768.0f, 32767.0f))); };
    shadowOffsetH = whole(offset.x);
    shadowOffsetV = whole(offset.y);
    placement->TransformUpdate();
}

} // namespace Zantiq::Orvella::Text
