// A colour-set file read from outside bytes. The set keeps at most its bound
// of colours, every colour is a 24-bit word, every colour line is counted,
// and each colour written back as a line reads back as the same colour;
// anything else is a fault.
#include "content/types/color_set_library.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Content::ColorSetItem;
    using Zantiq::Orvella::Content::ColorSetLibrary;
    ColorSetLibrary set;
    const int lines = set.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (lines < 0 || set.ItemCount() > std::size_t(lines) ||
        set.ItemCount() > std::size_t(ColorSetLibrary::kMostColours))
        std::abort();
    for (std::size_t i = 0; i < set.ItemCount(); ++i) {
        const ColorSetItem* item = set.Colour(i);
        if (item == nullptr || item->colour > 0xFFFFFFu || item->GetLibrary() != &set) std::abort();
        const std::string line = item->SaveToString();
        if (line.empty() || line.back() != '\n' || line.find_first_of("\r\n") != line.size() - 1) std::abort();
        ColorSetItem again;
        again.LoadFromString(line.substr(0, line.size() - 1));
        if (again.colour != item->colour) std::abort();
    }
    return 0;
}
