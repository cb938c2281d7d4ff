// Taking the registered source's grain for the engine, and a dab's view of it.
#include "brush/engine/grain_source.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Brush {

void capture_engine_grain(brush_engine& e) { e.stroke.grain = GrainSource::get().capture(); }

grain_sampler document_grain(const brush_engine& e) {
    grain_sampler g;
    g.rows = e.stroke.grain;
    if (g.rows == nullptr) return g;
    g.ox = *e.context.grain_x_offset;
    g.oy = *e.context.grain_y_offset;
    return g;
}

grain_sampler current_grain(const brush_engine& e) {
    grain_sampler g = document_grain(e);
    if (g.rows == nullptr) return g;
    if (picture* drawing = *e.context.main_drawing_picture) {
        g.ox += drawing->h;
        g.oy += drawing->v;
    }
    return g;
}

} // namespace Zantiq::Orvella::Brush
