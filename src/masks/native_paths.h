// Path selections in native documents and on layers: the canvas's and each
// layer's queue packed into the document's "Friskets" resource (every 32-bit
// word most significant byte first) and unpacked from it through the
// checked reader; a layer's path selections feathered and restored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileio/native_content.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Masks {

class NativePaths : public Zantiq::Orvella::FileIO::INativePaths {
public:
    static NativePaths& instance();
    bool pack_paths(Picture::picture& holder, std::vector<uint8_t>& record, std::string& error) override;
    // Appends the records to the picture's queue as its selection (rendered
    // and selected); a damaged record is refused whole, the queue unchanged.
    bool unpack_paths(Picture::canvas& document, Picture::picture& holder, const std::vector<uint8_t>& record,
                      std::string& error) override;
};

// A layer's path selections (every member of a group too) take a feather and
// are rendered again into its selection mask.
void feather_layer_paths(Picture::picture* p, int32_t feather);
// Whether the layer has a plain selected path selection that was not traced
// from its mask.
bool layer_paths_restorable(Picture::picture* p);
// Deletes the layer's outlines traced from its mask, clears the mask over the
// layer and renders every other path selection into it again.
void restore_layer_paths(Picture::picture* p);

} // namespace Zantiq::Orvella::Masks
