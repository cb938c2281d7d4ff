// Image Warp declared: the effect "ImageWarp", its line "image_warp" (token
// 113, its own handler: the count, one "vector_field" line a warp and the
// closing "end_image_warp"), and Effects > Surface Control > Image Warp
// opening its dialog beside the document (its controls are its own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/image_warp_dialog.h"
#include "effects/surface/image_warp_effect.h"
#include "effects/surface/image_warp_script.h"

namespace Zantiq::Orvella::Effects {

namespace {

// At most 255 warps, each of a known profile.
bool ImageWarpTaken(const ImageWarpArguments& a) {
    return a.warpFuncs.size() <= kImageWarpMostWarps && Imaging::warp_funcs_valid(a.warpFuncs);
}

const EffectDeclaration<ImageWarpArguments> kImageWarp{{
    .name = kImageWarpName,
    .handler = "proc_image_warp",
    .line = {kImageWarpToken, "image_warp", {}},
    .menu = DialogMenuEntry<ImageWarpDialog>("MenuEffects|Surface_Control", "MenuSurfaceControl|Image_Warp",
                                             "Image Warp", "ImageWarpDialog", kImageWarpLayout,
                                             EffectDialogForm::semiModal, true)
                .placed("MenuSurfaceControl|Express_Texture",
                        {155, &CMDEffectType1Update, Commands::Rule::EffectsType1, "Image Warp"}),
    .alsoTakes = &ImageWarpTaken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<ImageWarpEffect>,
    .vocabulary = {.subsystem = 40},
    .handledBy = &proc_image_warp,
    .writtenBy = &recordImageWarp,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<ImageWarpArguments>;
template <> const EffectDeclaration<ImageWarpArguments>& declaration<ImageWarpArguments>() { return kImageWarp; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kImageWarpRow{&declared<ImageWarpArguments>};

} // namespace Zantiq::Orvella::Effects
