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

// The pixel layers of a file made while it reads, their rows put into their
// tiles as they decode (Formats::ReadLimits::takeLayerRows), so that no
// layer is held whole beside its tiles. PlaceFileLayers then places them;
// those it does not place are disposed with the maker.
class FileLayerMaker {
public:
    explicit FileLayerMaker(Picture::canvas* document) : mDocument(document) {}
    ~FileLayerMaker();
    FileLayerMaker(const FileLayerMaker&) = delete;
    FileLayerMaker& operator=(const FileLayerMaker&) = delete;

    // Rows from `top` of pixel layer `index` (bottom first; made at its first
    // rows); false with the reason when it cannot be made or held.
    bool take(size_t index, const Formats::LayerDescription& layer, uint32_t top, uint32_t rows, const uint8_t* rgba,
              std::string& error);
    // Whether the tiles of these layers (as layersDeclared gives them) fit in
    // `budget` bytes; false with the reason.
    static bool fits(const std::vector<Formats::LayerDescription>& layers, uint64_t budget, std::string& error);

private:
    friend bool PlaceFileLayers(Picture::canvas*, const Formats::PictureDescription&, uint64_t,
                                std::vector<std::string>&, std::string&, FileLayerMaker*);
    // Pixel layer `index` as made, taken over by its placing (null when it
    // had no rows, or is taken already); whether every pixel of it is opaque.
    Picture::layer* release(size_t index);
    bool opaque(size_t index) const { return index < mMade.size() && mMade[index] != nullptr && mOpaque[index]; }

    Picture::canvas* mDocument;
    std::vector<Picture::layer*> mMade;
    std::vector<bool> mOpaque;
};

// Gives a new document (its canvas already holding the file's flattened
// picture, no layers yet) the file's layers over paper of its own colour; a
// bottom layer the program wrote as the canvas goes back into the canvas.
// Notes what it could not keep into `notes`; false with the reason when a
// layer cannot be made (the document then holds what was made so far and is
// to be discarded).
// The tiles the layers take must fit in `budget` bytes, else the file is
// refused before any layer is made. Pixel layers `made` holds (their
// descriptions then hold no pixels) are placed as they were made.
bool PlaceFileLayers(Picture::canvas* document, const Formats::PictureDescription& picture, uint64_t budget,
                     std::vector<std::string>& notes, std::string& error, FileLayerMaker* made = nullptr);

} // namespace Zantiq::Orvella::App
