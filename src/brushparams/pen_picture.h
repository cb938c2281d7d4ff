// The pen picture: the grey picture a brush of dab type "Captured" stamps,
// shared by the dab build, the dab preview and the variant files. One store
// for the program, reached through the inline accessors below.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::PenPicture {

// Width x height density bytes row by row from the top (0 no paint, 255
// full); empty with width and height 0 when there is no picture.
struct PenPictureStore {
    std::vector<uint8_t> body;
    int16_t width = 0;
    int16_t height = 0;
};

inline PenPictureStore& Store() { return Registered<PenPictureStore>::get(); }

// The picture bytes, or null when there is none.
inline const uint8_t* PenPictureBody() { return Store().body.empty() ? nullptr : Store().body.data(); }
inline int16_t PenPictureWidth() { return Store().width; }
inline int16_t PenPictureHeight() { return Store().height; }

// Releases the picture: no bytes, width and height 0.
void ZapPenPicture();
// Makes `body` (width x height bytes) the picture; a body of another size
// releases it instead.
void SetPenPicture(std::vector<uint8_t> body, int16_t width, int16_t height);

// Builds the current dab, from the pen picture when there is one (the
// engine's picture size follows it); the engine's build status.
int build_brush_from_pen_picture();

} // namespace Zantiq::Orvella::PenPicture
