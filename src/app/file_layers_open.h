// The layers of a layered picture file (PSD) made into a document's layers:
// pixel layers with their names, places, opacity, methods, visibility and
// masks, inside their groups.
#pragma once

#include "formats/picture_description.h"
#include "picture/picture_forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

// Gives a new document (its canvas already holding the file's flattened
// picture, no layers yet) the file's layers over paper of its own colour; a
// bottom layer the program wrote as the canvas goes back into the canvas.
// Notes what it could not keep into `notes`; false with the reason when a
// layer cannot be made (the document then holds what was made so far and is
// to be discarded).
// The tiles the layers take must fit in `budget` bytes, else the file is
// refused before any layer is made.
bool PlaceFileLayers(Picture::canvas* document, const Formats::PictureDescription& picture, uint64_t budget,
                     std::vector<std::string>& notes, std::string& error);

} // namespace Zantiq::Orvella::App
