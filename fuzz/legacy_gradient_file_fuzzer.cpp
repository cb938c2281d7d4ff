// An old gradient library: any file opened as a resource file, and its first
// entries read as gradients with their colour data and icons, as the legacy
// gradient import reads them; each gradient's samples and control points are
// then read within its data block.
#include "content/types/legacy_library_converter.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    static const std::string path = orvella_fuzz::ScratchFolder() + "/ramps.grd";
    orvella_fuzz::WriteFile(path, data, size);
    LegacyGradientConverter converter(utf8_to_w(path));
    const int count = std::min(converter.GetCount(), 32);
    for (int index = 1; index <= count; ++index) {
        std::unique_ptr<Gradient> gradient(converter.GetGradient(index));
        if (!gradient) continue;
        (void)gradient->DataComplete();
        (void)gradient->ColourSamples();
        GradientPointRow points;
        (void)gradient->ControlPoints(points);
    }
    return 0;
}
