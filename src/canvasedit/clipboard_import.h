// Turns the bytes of a picture another application put on the system
// clipboard (PNG, TIFF, JPEG or BMP) into a picture description the clip can
// be made from. The picture's real size is judged from its header before any
// pixel is decoded; a picture too large for a document or for the memory the
// program may use is refused with a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvasedit/pasteboard_platform.h"
#include "formats/picture_description.h"

namespace Zantiq::Orvella::CanvasEdit {

// Most pixels a clipboard picture may have.
constexpr uint64_t kClipboardMostPixels = 64000000;

// What a clipboard picture may take.
struct ClipboardPictureLimits {
    // Largest width and height (a document's largest side).
    uint32_t maxSide = 16382;
    // Largest width x height.
    uint64_t maxPixels = kClipboardMostPixels;
    // The memory the program may use, bytes; 0 takes the tile store's budget.
    uint64_t memoryBudget = 0;
};

// The bytes a picture of this size needs while it becomes the clip: its
// decoded pixels, the clip layer made of them and the encoded bytes read.
uint64_t clipboard_picture_bytes(uint64_t width, uint64_t height, uint64_t encodedBytes);

// Decodes `bytes`, which the clipboard held as `flavour`, into `picture`
// (flattened 8-bit RGBA, no layers). False with the reason in `error` when
// the flavour is not a picture, the bytes are not a picture of that flavour,
// are damaged or truncated, or the picture is empty or too large; `picture`
// is then left empty.
bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              const ClipboardPictureLimits& limits,
                              Zantiq::Orvella::Formats::PictureDescription& picture, std::string& error);
// The same with the program's limits (a document's largest side, the tile
// store's budget).
bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              Zantiq::Orvella::Formats::PictureDescription& picture, std::string& error);

} // namespace Zantiq::Orvella::CanvasEdit
