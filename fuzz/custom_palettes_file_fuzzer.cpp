// Fuzz target: a custom palettes file. What is read, written again, must
// read back to palettes that write the same bytes.
#include "workspace/custom_palettes.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using Zantiq::Orvella::Workspace::CustomPalettes;

namespace {
std::string SaveAll() {
    std::ostringstream out;
    for (const auto& palette : CustomPalettes::instance().palettes())
        CustomPalettes::WriteCustomPaletteData(*palette, out, true);
    return out.str();
}
void ReadAll(const std::string& text) {
    CustomPalettes::instance().DeleteAllPalettes();
    std::istringstream in(text);
    CustomPalettes::ReadCustomPalettes(in);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAll(std::string(reinterpret_cast<const char*>(data), size));
    const std::string first = SaveAll();
    ReadAll(first);
    if (SaveAll() != first) std::abort();
    CustomPalettes::instance().DeleteAllPalettes();
    CustomPalettes::dispose();
    return 0;
}
