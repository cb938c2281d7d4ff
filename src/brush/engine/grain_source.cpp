// Taking the registered source's grain for the engine, and a dab's view of it.
#include "brush/engine/grain_source.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "picture/picture.h"

void capture_engine_grain() { g_engine_stroke().grain = GrainSource::get().capture(); }

grain_sampler document_grain() {
    grain_sampler g;
    g.rows = g_engine_stroke().grain;
    if (g.rows == nullptr) return g;
    g.ox = *engine_context().grain_x_offset;
    g.oy = *engine_context().grain_y_offset;
    return g;
}

grain_sampler current_grain() {
    grain_sampler g = document_grain();
    if (g.rows == nullptr) return g;
    if (picture* drawing = *engine_context().main_drawing_picture) {
        g.ox += drawing->h;
        g.oy += drawing->v;
    }
    return g;
}
