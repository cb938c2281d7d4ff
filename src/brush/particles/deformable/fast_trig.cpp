// The deformable media's cosine and sine table, filled once on first use.
#include "brush/particles/deformable/fast_trig.h"

namespace Zantiq::Orvella::Brush {

CFastTrigLUT::CFastTrigLUT() { InitTRIGLUT(); }

void CFastTrigLUT::InitTRIGLUT() {
    scale = double(kEntries) / kTurn;
    for (int j = 0; j < kEntries; ++j) {
        const double angle = double(j) * kTurn / double(kEntries);
        cosines[j] = std::cos(angle);
        sines[j] = std::sin(angle);
    }
}

const CFastTrigLUT& glbFastTrig() {
    static const CFastTrigLUT table;
    return table;
}

} // namespace Zantiq::Orvella::Brush
