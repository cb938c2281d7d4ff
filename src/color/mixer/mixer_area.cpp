#include "color/mixer/mixer_area.h"

#include "brush/engine/mixer_brush_wells.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_palette.h"
#include "color/mixer/mixer_swatches.h"
#include "platform/services/color_mixer.h"

#include <algorithm>

namespace Zantiq::Orvella::Color {

namespace {

// The brush engine's side of the wells, handed to the mixer's callbacks.
class AreaMixerBrushWells : public Brush::IMixerBrushWells {
public:
    bool get_brush_wells(uint32_t* colours, uint32_t* previous, bool& flip) override {
        return GetMixerBrushWells(colours, previous, flip);
    }
    // The mixer takes a full row of wells; a shorter row is padded with bare
    // wells, a longer one cut.
    void copy_to_brush_wells(const uint32_t* colours, int count, bool flip) override {
        unsigned int row[Brush::kMixerBrushWells] = {};
        const int n = std::clamp(count, 0, Brush::kMixerBrushWells);
        if (colours) std::copy(colours, colours + n, row);
        CopyToMixerBrushWells(row, flip);
    }
    bool charge_well_from_mixer() override { return ChargeWellFromMixer(); }
    uint32_t mixer_well_color(float u, float v) override { return MixerWellColor(u, v); }
    void copy_to_2d_brush_wells(const uint32_t* grid) override {
        if (grid) CopyTo2DMixerBrushWells(grid);
    }
    void invalidate_wells() override { InvalidateMixerWells(); }
};

class AreaColorMixerSource : public Framework::IColorMixerSource {
public:
    Framework::IColorMixCanvas* getColorMixer() override { return &CColorMixCanvas::instance(); }
};

} // namespace

void RegisterMixerArea() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    static AreaMixerBrushWells wells;
    Brush::MixerBrushWells::set(&wells);
    static AreaColorMixerSource source;
    Framework::ColorMixerSource::set(&source);
    AttachMixerPaletteCommands();
    // The swatches' list exists from the start, so the palette's grid shows
    // them before any mixer command has touched them.
    (void)MixerSwatchColours::instance();
}

} // namespace Zantiq::Orvella::Color
