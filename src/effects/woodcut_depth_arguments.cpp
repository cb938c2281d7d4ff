// The Woodcut record's default text and ranges.
#include "effects/woodcut_depth_arguments.h"

namespace Zantiq::Orvella::Effects {

namespace {
bool WoodcutInRange(float v, float least, float most) { return v >= least && v <= most; }
} // namespace

const std::wstring& woodcut_default_colour_options() {
    static const std::wstring text = L"1";
    return text;
}

bool woodcut_arguments_valid(const WoodcutArguments& a) {
    return WoodcutInRange(a.erosionTime, 0.0f, 20.0f) && WoodcutInRange(a.numberOfColors, 1.0f, 256.0f) &&
           WoodcutInRange(a.blackEdge, 1.0f, 100.0f) && WoodcutInRange(a.erosionEdge, 1.0f, 100.0f) &&
           WoodcutInRange(a.colorEdge, 1.0f, 100.0f) && WoodcutInRange(a.heaviness, 0.0f, 1.0f);
}

} // namespace Zantiq::Orvella::Effects
