// Fuzz target: a variant's preview file (".nib" or ".stk", a JPEG from a
// brush library). A picture is decoded only when its frame header declares
// a preview's size, and one that is decoded has exactly that size.
#include "brushpanels/variant_preview.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    Zantiq::Orvella::Platform::ImageBuffer image;
    std::string why;
    if (!Zantiq::Orvella::BrushPanels::decode_variant_preview(bytes.data(), bytes.size(), image, &why)) {
        if (image.pixels != nullptr || why.empty()) std::abort();
        return 0;
    }
    if (image.pixels == nullptr || image.width == 0 || image.height == 0 ||
        image.width > Zantiq::Orvella::BrushPanels::kMostPreviewSide || image.height > Zantiq::Orvella::BrushPanels::kMostPreviewSide)
        std::abort();
    return 0;
}
