// The document display's wet-paint step, answered by the digital watercolour
// state and compositing model; the rest of the display interface passes
// through to the display registered before.
#include "brush/media/digital_wet.h"
#include "brush/engine/engine_state.h"

#include "picture/display_services.h"
#include "picture/picture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

namespace {

class WetPaintDisplay final : public Picture::ForwardingCanvasDisplay {
public:
    bool wet_rect(Picture::picture* p, Rect& r) override {
        if (p == nullptr || p->digital_wet == nullptr || p->digital_wet->AllDry()) return false;
        const Rect& w = *p->digital_wet->GetWetRect();
        if (w.right < w.left || w.bottom < w.top) return false;
        // The wet rectangle names its last row and column; the display's
        // rectangles end past them.
        r = Rect{w.top, w.left, int16_t(w.bottom + 1), int16_t(w.right + 1)};
        return true;
    }
    void apply_wet_paint(Picture::picture*, bool layer, uint32_t* row, const uint32_t* wet, int count,
                         int fringe) override {
        Zantiq::Orvella::Brush::wet_paint::apply_wet_paint_row(layer, row, wet, count, fringe);
    }
    int global_wet_fringe() override { return ::Zantiq::Orvella::Brush::global_wet_fringe; }
};

} // namespace

void install_wet_paint_display(Brush::brush_engine& engine) {
    // Made at the first installation and kept as long as the engine.
    join_chain(engine.services.held<WetPaintDisplay>(), &Picture::ForwardingCanvasDisplay::behind);
}

} // namespace Zantiq::Orvella::Brush
