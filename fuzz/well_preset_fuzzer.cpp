// Well settings preset files: the reader over any text.
#include "brushpanels/well_presets.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset;
    const std::string text(reinterpret_cast<const char*>(data), size);
    WellSettingsPreset preset(L"", {});
    std::string why;
    const bool read = read_well_preset(text, &preset, &why);
    // A refusal always says why; a preset read is never refused.
    if (read == why.empty()) return 0;
    std::abort();
}
