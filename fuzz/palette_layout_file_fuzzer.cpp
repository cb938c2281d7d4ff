// A saved palette layout read from outside bytes: it is refused with a reason,
// or read into places that keep the file's limits; such a layout written
// again reads as the same layout. Anything else is a fault.
#include "app/palette_layout_files.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::App;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto arrangement = read_palette_layout(text, why);
    if (!arrangement) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (arrangement->places.size() > kMaxPaletteLayoutPlaces) std::abort();
    std::set<std::string> seen;
    for (const auto& place : arrangement->places) {
        if (place.palette.empty() || place.palette.size() > kMaxPaletteNameBytes) std::abort();
        if (!seen.insert(place.palette).second) std::abort();
        if (!place.tabbedWith.empty() && seen.count(place.tabbedWith) == 0) std::abort();
        if (place.width < 0 || place.height < 0 || place.width > kMaxPaletteCoordinate) std::abort();
    }
    std::string again;
    const auto reread = read_palette_layout(palette_layout_text(*arrangement), again);
    if (!reread || !(*reread == *arrangement)) std::abort();
    return 0;
}
