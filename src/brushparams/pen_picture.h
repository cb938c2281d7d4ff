// The pen picture: the grey picture a brush of dab type "Captured" stamps,
// shared by the dab build, the dab preview and the variant files. The brush
// parameters of the program keep it for the current brush; the inline
// accessors below reach it there.
#pragma once

#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::BrushParams::PenPicture {

// Width x height density bytes row by row from the top (0 no paint, 255
// full); empty with width and height 0 when there is no picture.
struct PenPictureStore {
    std::vector<uint8_t> body;
    int16_t width = 0;
    int16_t height = 0;
};

// What the brush parameters keep for the current brush while the program
// runs, beside its definition: the picture its captured dab stamps.
class BrushParametersState {
public:
    PenPictureStore penPicture;
};

// The program's brush parameters state. Never destroyed, so that calls made
// while static objects are torn down at exit still find it.
BrushParametersState& BrushParametersOfProgram();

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
