// The brush parameters' pen picture and the dab build from it.
#include "brushparams/pen_picture.h"

#include <cstring>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::BrushParams::PenPicture {

// Keeps the captured dab picture in the brush parameters' state and lends the engine a temporary
// copy for each dab build. The store is either empty with zero sizes or holds exactly width x
// height bytes.
void ZapPenPicture() {
    PenPictureStore& s = Store();
    s.body.clear();
    // clear() alone would keep the allocated memory.
    s.body.shrink_to_fit();
    s.width = s.height = 0;
}

void SetPenPicture(std::vector<uint8_t> body, int16_t width, int16_t height) {
    if (width <= 0 || height <= 0 || body.size() != size_t(width) * size_t(height)) {
        ZapPenPicture();
        return;
    }
    PenPictureStore& s = Store();
    s.body = std::move(body);
    s.width = width;
    s.height = height;
}

int build_brush_from_pen_picture() {
    const PenPictureStore& s = Store();
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    // Without a picture, or without memory for its copy, the engine builds with a null picture.
    if (s.body.empty()) return hand.build(nullptr);
    Handle picture = NewHandle(Size(s.body.size()));
    if (!picture) return hand.build(nullptr);
    std::memcpy(*picture, s.body.data(), s.body.size());
    // The engine needs the size before the build, since the handle carries only bytes.
    hand.set_pen_picture_size(s.width, s.height);
    const int result = hand.build(&picture);
    DisposeHandle(picture);
    return result;
}

} // namespace Zantiq::Orvella::BrushParams::PenPicture
