// Decoding a picture another application put on the system clipboard (PNG,
// JPEG, TIFF or BMP bytes) into flat 8-bit RGBA, size-checked before its
// pixels are decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvasedit/pasteboard_platform.h"
#include "formats/picture_description.h"

namespace canvasedit {

// The largest picture taken from the clipboard, in pixels.
inline constexpr uint64_t kMostClipboardPixels = 64000000;

// Decodes `bytes` of `flavour` into `picture` (width and height at least 1,
// at most kMostClipboardPixels pixels). False with the reason in `error`
// when the bytes are not such a picture, are damaged or too large; `picture`
// is then left empty.
bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              Zantiq::Orvella::Formats::PictureDescription& picture, std::string& error);

} // namespace canvasedit
