// Glass Distortion declared: the effect "GlassDistortion", its line
// "glass_distortion" (token 63, its own handler: a stored token in three
// lengths), and Effects > Focus > Glass Distortion opening its dialog beside
// the document (its controls are its own). The effect records the line
// itself, with the settings the last played line left.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/focus/glass_distortion_dialog.h"
#include "effects/focus/glass_distortion_effect.h"
#include "effects/focus/glass_distortion_script.h"
#include "imaging/glass_distortion_rows.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Sources 1 to 4, map 1 to 3, quality 1 or 2, softness 0 to 50, amount 0.5
// to 16, 1 to 20 samples, a direction within a turn (0 to 0x64880); the
// 32-bit fields as unsigned, so negative values fail.
bool GlassDistortionTaken(const GlassDistortionArgs& a) {
    return a.usingSource >= kGlassFromPaper && a.usingSource <= kGlassFromCloneSource && a.map >= 1 && a.map <= 3 &&
           (a.quality == kGlassFast || a.quality == kGlassGood) && uint32_t(a.softness) <= uint32_t(50 * 65536) &&
           a.amount >= 0.5f && a.amount <= 16.0f && a.variance >= 1 && a.variance <= 20 &&
           uint32_t(a.direction) <= uint32_t(Imaging::kGlassFullTurn);
}

const EffectDeclaration<GlassDistortionArgs> kGlassDistortion{{
    .name = kGlassDistortionName,
    .handler = "proc_glass_distortion",
    .line = {kGlassDistortionToken, "glass_distortion", {}},
    .menu = DialogMenuEntry<GlassDistortionDialog>("MenuEffects|Focus", "MenuFocus|Glass_Distortion",
                                                   "Glass Distortion", "GlassDistortionDialog",
                                                   kGlassDistortionLayout, EffectDialogForm::semiModal, true)
                .placed("MenuFocus|Depth_Of_Field",
                        {143, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Glass Distortion"}),
    .alsoTakes = &GlassDistortionTaken,
    .make = &MakeEffect<GlassDistortionEffect>,
    .handledBy = &proc_glass_distortion,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A layer is distorted as its own rule says: a protected one moves its
    // transparency with its colours, weighing each by its opacity; any other
    // keeps its transparency.
    .onLayer = LayerPixels::kAsStored,
}};

} // namespace

template class EffectDeclaration<GlassDistortionArgs>;
template <> const EffectDeclaration<GlassDistortionArgs>& declaration<GlassDistortionArgs>() {
    return kGlassDistortion;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kGlassDistortionRow{&declared<GlassDistortionArgs>};

} // namespace Zantiq::Orvella::Effects
