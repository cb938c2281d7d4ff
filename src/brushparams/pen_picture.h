// The pen picture: the grey picture a brush of dab type "Captured" stamps,
// shared by the dab build, the dab preview and the variant files. The brush
// parameters' state keeps it for the current brush; the inline accessors
// below reach it there.
#pragma once

#include "brushparams/brush_parameters_state.h"

#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::BrushParams::PenPicture {

inline PenPictureStore& Store() { return BrushParametersOfProgram().penPicture; }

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

} // namespace Zantiq::Orvella::BrushParams::PenPicture
