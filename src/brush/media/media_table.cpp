// The media of this folder, in the order the engine starts them: the tool
// kinds each serves, the line and liquid-ink services of the bristle and
// spatter tools, and the wet media's stroke services and line procedures.
#include "brush/engine/brush_media.h"
#include "brush/media/airbrush.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/digital_oil.h"
#include "brush/media/digital_wet.h"
#include "brush/media/media_services.h"
#include "brush/media/rake_brush.h"
#include "brush/media/rendered_brush.h"
#include "brush/media/spatter_brush.h"
#include "brush/media/wc_line_ops.h"

namespace Zantiq::Orvella::Brush {

ORVELLA_BRUSH_MEDIA_TABLE(media) {
    // The rake's per-copy state is allocated: without memory it can't start.
    media.add("rake", [](brush_engine& e) {
        if (!init_rake_bristles()) return false;
        install_rake_brush(e);
        return true;
    });
    media.add("airbrush", register_airbrush);
    media.add("spatter", register_spatter_brushes);
    media.add("bristles", register_bristle_brushes);
    // The media tools draw through the line rasteriser and the liquid-ink layer.
    media.add("line and liquid-ink services", install_media_services);
    media.add("digital oil", register_digital_oil_tool);
    media.add("rendered dabs", register_rendered_brush);
    // Digital watercolour's wet planes are made and marker paint baked here.
    media.add("digital watercolour", install_digital_wet_services);
    media.add("watercolour lines", register_wc_line_ops);
}

} // namespace Zantiq::Orvella::Brush
