// Placing an image as a reference layer: the image (a picture of its own,
// read from a file) is flattened, becomes the untouched source of a new
// reference layer at the top of the current document, and is recorded as the
// "place" line, whose playback reads the file again from a folder the user
// allowed.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture.h"

class canvas;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOperations {

enum : short { kPlaceToken = 179 };
// A reference's name is cut to this many characters.
constexpr size_t kPlacedNameLimit = 32;

// The transform that maps an image of `width` x `height` pixels onto the
// document rectangle of `size` centred on (centre_x, centre_y).
ref_trans placement_transform(int width, int height, double centre_x, double centre_y,
                              double size_w, double size_h);
// The size an image first takes on a document: its own, or 90 % of the
// tighter fit when it is larger than the document either way. The scale
// factor in `scale`.
void first_placement_size(int width, int height, int doc_width, int doc_height, double& size_w,
                          double& size_h, double& scale);

// Places `source` (a layer in no list, its pixels the image; consumed,
// whatever happens) at the top of the main canvas as a new reference layer
// with the transform and the source's name, in one undo step; the new layer,
// or null when it could not be made (said). `record` records the place line
// with `path`.
layer* do_place(const ref_trans& t, layer* source, bool retain, const std::string& path,
                bool record);

// Reads the image at `path` (a native document, flattened, or a picture of
// a foreign format with its transparency) without opening it as a document,
// and places it centred on the main canvas at its first size; false, said,
// when it cannot be read or placed.
bool place_image_file(const std::string& path);

void rec_place(const std::string& path, const ref_trans& t, bool retain);
bool proc_place(short request, session_channel* channel, token_header* header, char** text, bool);

void attach_place_handlers();

} // namespace Zantiq::Orvella::LayerOperations
