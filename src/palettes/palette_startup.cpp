#include "palettes/palette_startup.h"

#include "palettes/gradients_palette.h"
#include "palettes/pattern_palette.h"
#include "palettes/weaves_palette.h"
#include "selection/paint_bucket.h"

namespace Zantiq::Orvella::Palettes {

// The order matters: panels bound later may read what earlier ones publish.
// Panels left from an earlier start in this process are made anew first.
void InitializePaletteDataSources() {
    PatternPalette::Finalize();
    WeavesPalette::Discard();
    GradientsPalette::Discard();
    // Panels that take over the current pattern, weave and gradient install
    // them again; that is no choice of the user's, so the fill source of the
    // paint bucket and the Fill command stays as it was.
    const int16_t fillWith = selection::get_fill_with_value();
    // The pattern panel: the selected pattern, its size and preview.
    ConnectPatternPalette();
    PatternPalette::Instance()->Initialize();
    // The weaves panel: the selected weave, fibre switch, repeat and preview.
    ConnectWeavesPalette();
    WeavesPalette::instance()->Initialize();
    // The gradients panel: name, angle, spirality, type switches and preview.
    ConnectGradientsPalette();
    GradientsPalette::instance()->Initialize();
    selection::external_set_fill_with(fillWith);
}

void WritePaletteSettings() {
}

void FinalizePalettes() {
    // The pattern panel goes; the weaves and gradients panels are made anew
    // at the next start.
    PatternPalette::Instance();
    PatternPalette::Finalize();
    WeavesPalette::instance()->Finalize();
    WeavesPalette::Discard();
    GradientsPalette::instance()->Finalize();
    GradientsPalette::Discard();
}

} // namespace Zantiq::Orvella::Palettes
