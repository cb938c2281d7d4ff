// A picture file read into a canvas of its own that is nobody's document: a
// native document through the file types, any other picture through the
// foreign formats' readers (transparent parts laid over white). Used where a
// picture is looked at rather than edited (the reference image panel, the
// mixer pad's picture).
#pragma once

#include "picture/picture_forward.h"

#include <string>

namespace Zantiq::Orvella::Palettes {

// The canvas (owned by the caller, who disposes of it with
// FileIO::dispose_document), or null with the reason in `why`.
Picture::canvas* ReadPictureCanvas(const std::string& path, std::string& why);

} // namespace Zantiq::Orvella::Palettes
