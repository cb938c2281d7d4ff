// Brush settings preset files: any bytes read as a well and as a dynamic
// speckle preset. A text the reader takes must have both elements; a
// refused one must say why.
#include "brushpanels/settings_presets.h"
#include "brushpanels/well_presets.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

using namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = orvella_fuzz::Text(data, size);
    std::string why;
    DynamicDabsSettingsPreset speckles(L"", {});
    const bool read = read_dynamic_dabs_preset(text, &speckles, &why);
    if (!read && why.empty()) std::abort();
    if (read && (text.find("brush-settings-name") == std::string::npos ||
                 text.find("brush-settings-parameters") == std::string::npos))
        std::abort();
    WellSettingsPreset well(L"", {});
    // Both kinds read the same document: they take or refuse it together.
    if (read_well_preset(text, &well, nullptr) != read) std::abort();
    if (read && well.name() != speckles.name()) std::abort();
    return 0;
}
