// The Woodcut record's default text and ranges.
#include "effects/woodcut_depth_arguments.h"

namespace Zantiq::Orvella::Effects {

namespace {
// Both comparisons are false for NaN, so it fails; testing for being outside instead would let it
// through.
bool WoodcutInRange(float v, Script::FieldRange range) {
    return v >= float(range.least) && v <= float(range.most);
}
} // namespace

const std::wstring& woodcut_default_colour_options() {
    // Built on the first call, so a record constructed during static initialisation finds its text
    // ready.
    static const std::wstring text = L"1";
    return text;
}

bool woodcut_arguments_valid(const WoodcutArguments& a) {
    // Fractions pass: a colour count of 16.5 lies within 1 to 256.
    return WoodcutInRange(a.erosionTime, kWoodcutErosionTimes) &&
           WoodcutInRange(a.numberOfColors, kWoodcutColourCounts) &&
           WoodcutInRange(a.blackEdge, kWoodcutEdges) &&
           WoodcutInRange(a.erosionEdge, kWoodcutEdges) &&
           WoodcutInRange(a.colorEdge, kWoodcutEdges) &&
           WoodcutInRange(a.heaviness, kWoodcutHeaviness);
}

} // namespace Zantiq::Orvella::Effects
