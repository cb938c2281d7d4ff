// Stand-in decoder of clipboard pictures: refuses every picture until the
// desktop clipboard's decoder takes its place.
#include "canvasedit/clipboard_import.h"

namespace canvasedit {

bool decode_clipboard_picture(const std::vector<uint8_t>&, PasteboardFlavour,
                              Zantiq::Orvella::Formats::PictureDescription& picture, std::string& error) {
    picture = {};
    error = "pictures from other applications cannot be read yet";
    return false;
}

} // namespace canvasedit
