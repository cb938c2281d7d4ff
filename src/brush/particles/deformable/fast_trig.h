// The cosine and sine table the deformable bristle media looks its joint and
// brush angles up in: 65535 samples over one turn, no interpolation.
#pragma once

#include <cmath>
#include <cstdint>

namespace Zantiq::Orvella::Brush {

class CFastTrigLUT {
public:
    static constexpr int kEntries = 65535;
    // The full turn the table is built over.
    static constexpr double kTurn = 6.28318530717959;

    CFastTrigLUT();
    // Fills both tables again.
    void InitTRIGLUT();

    // The table index of an angle in radians: wrapped into [0, turn) by
    // whole turns, then scaled and truncated. A non-finite angle reads
    // entry 0; far outside a few turns the wrap is a remainder, so a huge
    // angle costs no more than a small one; a tiny negative angle that
    // rounds up to a full turn reads entry 0.
    int Index(double theta) const {
        if (!std::isfinite(theta)) return 0;
        if (theta >= 64.0 * kTurn || theta <= -64.0 * kTurn) theta = std::fmod(theta, kTurn);
        while (theta >= kTurn) theta -= kTurn;
        while (theta < 0.0) theta += kTurn;
        if (theta >= kTurn) return 0;
        const int index = int(theta * scale);
        return index < kEntries ? index : kEntries - 1;
    }
    double Cos(double theta) const { return cosines[Index(theta)]; }
    double Sin(double theta) const { return sines[Index(theta)]; }

    double scale = 65535.0 / kTurn;
    double cosines[kEntries];
    double sines[kEntries];
};

// The process-wide table, filled before any brush runs and only read after.
const CFastTrigLUT& glbFastTrig();

} // namespace Zantiq::Orvella::Brush
