// The headless defaults of the engine's host interfaces that need the
// engine's own state, and the reset of all of them.
#include "brush/engine/engine_host.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/pixel_wells.h"

namespace Zantiq::Orvella::Brush {

int16_t IEngineVariantHost::methods_category(const brush_def_record& brush) {
    return int16_t(method_category(brush.pen_type));
}

void clear_engine_hosts() {
    EngineStrokeHost::set(nullptr);
    EngineDisplayHost::set(nullptr);
    EngineAppHost::set(nullptr);
    EngineColourHost::set(nullptr);
    EnginePaperHost::set(nullptr);
    EngineVariantHost::set(nullptr);
    EngineToolHost::set(nullptr);
    EngineLayerHost::set(nullptr);
    EngineCloneHost::set(nullptr);
    EngineWetHost::set(nullptr);
}

void engine_draw_picture(canvas* target, const Rect* area) {
    EngineDisplayHost::get().draw_picture(target, area);
}

} // namespace Zantiq::Orvella::Brush
