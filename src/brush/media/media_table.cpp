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

ORVELLA_BRUSH_MEDIA_TABLE(media) {
    media.add("rake", [] {
        if (!init_rake_bristles()) return false;
        install_rake_brush();
        return true;
    });
    media.add("airbrush", [] {
        register_airbrush();
        return true;
    });
    media.add("spatter", [] {
        register_spatter_brushes();
        return true;
    });
    media.add("bristles", [] {
        register_bristle_brushes();
        return true;
    });
    // The media tools draw through the line rasteriser and the liquid-ink layer.
    media.add("line and liquid-ink services", [] {
        install_media_services();
        return true;
    });
    media.add("digital oil", [] {
        register_digital_oil_tool();
        return true;
    });
    media.add("rendered dabs", [] {
        register_rendered_brush();
        return true;
    });
    // Digital watercolour's wet planes are made and marker paint baked here.
    media.add("digital watercolour", [] {
        install_digital_wet_services();
        return true;
    });
    media.add("watercolour lines", [] {
        register_wc_line_ops();
        return true;
    });
}
