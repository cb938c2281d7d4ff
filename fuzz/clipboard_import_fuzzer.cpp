// Pictures from the system clipboard: the first byte picks the flavour the bytes were found as (PNG, TIFF, JPEG, BMP, text), the rest are the bytes. A refusal says why and leaves no picture; a picture decoded holds the pixels its size says, within the limits.
#include "canvasedit/clipboard_import.h"

#include <cstdint>
#include <cstdlib>

namespace CanvasEdit = Zantiq::Orvella::CanvasEdit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    constexpr CanvasEdit::PasteboardFlavour kFlavours[] = {
        CanvasEdit::PasteboardFlavour::png, CanvasEdit::PasteboardFlavour::tiff, CanvasEdit::PasteboardFlavour::jpeg,
        CanvasEdit::PasteboardFlavour::bmp, CanvasEdit::PasteboardFlavour::text};
    const CanvasEdit::PasteboardFlavour flavour = kFlavours[data[0] % 5];
    const std::vector<uint8_t> bytes(data + 1, data + size);
    CanvasEdit::ClipboardPictureLimits limits;
    limits.maxSide = 4096;
    limits.memoryBudget = 64u << 20;
    Zantiq::Orvella::Formats::PictureDescription picture;
    std::string error;
    if (!CanvasEdit::decode_clipboard_picture(bytes, flavour, limits, picture, error)) {
        if (error.empty() || !picture.rgba.empty() || picture.width != 0) std::abort();
        return 0;
    }
    if (picture.width == 0 || picture.height == 0 || picture.width > limits.maxSide ||
        picture.height > limits.maxSide || !picture.layers.empty() ||
        picture.rgba.size() != size_t(picture.width) * picture.height * 4)
        std::abort();
    return 0;
}
