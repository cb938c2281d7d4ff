// The default shape and what sets it.
#include "shapes/shape_defaults.h"

#include <memory>

#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// The one owner of the default shape for the run of the program.
std::unique_ptr<Picture::shape>& DefaultsSlot() {
    static std::unique_ptr<Picture::shape> slot;
    return slot;
}

std::unique_ptr<Picture::shape> MakeDefaults() {
    auto s = std::make_unique<Picture::shape>();
    s->kind = Picture::kCruiserShape;
    s->depth = 1;
    s->selected = false;
    s->flags = Picture::kCruiserHasFill; // closed, filled, not stroked, non-zero winding
    s->shape_kind = 100;
    s->cap_join = kRoundCapRoundJoin;
    s->stroke_width = 3 << 16;
    s->shape_value = 7 << 16; // miter limit
    s->shape_short = 1;       // flatness
    s->fill_opacity = -1;     // opaque
    s->stroke_opacity = -1;
    s->fill_color = 0;
    s->stroke_color = 0;
    return s;
}

} // namespace

void init_shape_defaults() {
    ORVELLA_ASSERT_MAIN_THREAD();
    DefaultsSlot() = MakeDefaults();
}

Picture::shape& shape_defaults() {
    ORVELLA_ASSERT_MAIN_THREAD();
    std::unique_ptr<Picture::shape>& slot = DefaultsSlot();
    if (!slot) slot = MakeDefaults();
    return *slot;
}

void apply_shape_default_values(const shape_default_values& values) {
    Picture::shape& s = shape_defaults();
    s.flags = values.flags;
    s.fill_color = values.fill_color;
    s.stroke_color = values.stroke_color;
    s.fill_opacity = values.fill_opacity;
    s.stroke_opacity = values.stroke_opacity;
    s.shape_value = values.miter_limit;
    s.stroke_width = values.stroke_width;
    s.shape_short = values.flatness;
    s.cap_join = values.cap_join;
}

} // namespace Zantiq::Orvella::Shapes
