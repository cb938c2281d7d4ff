// Points turned about a centre by an angle. The composition guides turn
// their stored geometry with it when the document is rotated. In
// coordinates whose y axis points down, a positive angle turns points
// counter-clockwise on the screen: at a quarter turn the point one unit
// right of the centre goes one unit above it.
#pragma once

#include <cmath>

namespace Zantiq::Orvella::Utility {

struct DPoint {
    double x = 0, y = 0;
};

class CRotateHelper {
public:
    // The angle 0 about (0, 0): points stay where they are.
    CRotateHelper() = default;
    // The angle in radians.
    void SetRotateAngle(double angle) {
        mCosine = std::cos(angle);
        mSine = std::sin(angle);
    }
    void SetRotateCenter(double x, double y) {
        mCentreX = x;
        mCentreY = y;
    }
    // Both differences are taken before either coordinate is written.
    void Rotate(double& x, double& y) const {
        const double dx = x - mCentreX, dy = y - mCentreY;
        x = mCentreX + mCosine * dx + mSine * dy;
        y = mCentreY - mSine * dx + mCosine * dy;
    }
    DPoint Rotate(const DPoint& point) const {
        DPoint turned = point;
        Rotate(turned.x, turned.y);
        return turned;
    }

private:
    double mCosine = 1, mSine = 0;
    double mCentreX = 0, mCentreY = 0;
};

} // namespace Zantiq::Orvella::Utility
