// ICC profile data as documents, image files and profile folders carry it:
// any bytes to the profile reader. What opens must copy out as the same bytes
// and build transforms that convert pixels without reading past them.
#include "colormgmt/cm_profile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ColorMgmt::Profile profile;
    const bool checked = ColorMgmt::checkIccData(data, size, nullptr, nullptr);
    if (!profile.init(data, size)) {
        if (profile.isOpen() || profile.dumpToBuffer(nullptr, 0) != 0) std::abort();
        return 0;
    }
    if (!checked) std::abort();
    std::vector<uint8_t> copy(profile.dumpToBuffer(nullptr, 0));
    if (copy.size() != size || profile.dumpToBuffer(copy.data(), copy.size()) != size ||
        std::memcmp(copy.data(), data, size) != 0)
        std::abort();
    uint32_t pixels[4] = {0xFF000000u, 0x80FFFFFFu, 0x00FF8040u, 0x12345678u};
    uint8_t out[sizeof pixels] = {};
    const ColorMgmt::Profile& display = ColorMgmt::displayProfile();
    ColorMgmt::Transform transform;
    if (transform.buildDisplayTransform(profile, ColorMgmt::kNoMonitor, 0))
        transform.apply(pixels, sizeof pixels, 4, 1);
    if (transform.buildConvertTransform(display, profile, ColorMgmt::kLittleCmsEngine, 1))
        transform.apply(pixels, sizeof pixels, out, sizeof out, 4, 1);
    if (profile.isProofingCapable() &&
        transform.buildProofTransform(display, profile, ColorMgmt::kNoMonitor, 0, 3))
        transform.apply(pixels, sizeof pixels, 4, 1);
    return 0;
}
