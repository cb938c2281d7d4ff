// Apply Surface Texture declared: the effect "ApplySurfaceTexture", its line
// "new_apply_surface_texture" (token 156, its own handler: every value of the
// effect with a line a light), and Effects > Surface Control > Apply Surface
// Texture opening its dialog beside the document (its controls are its
// own). The older line "apply_surface_texture" keeps its own row.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/apply_surface_texture_dialog.h"
#include "effects/surface/surface_texture_effect.h"
#include "effects/surface/surface_texture_script.h"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectDeclaration<SurfaceTextureArguments> kSurfaceTexture{{
    .name = kSurfaceTextureName,
    .handler = "proc_new_apply_surface_texture",
    .line = {kSurfaceTextureToken, "new_apply_surface_texture", {}},
    .menu = DialogMenuEntry<ApplySurfaceTextureDialog>(
                "MenuEffects|Surface_Control", "MenuSurfaceControl|Apply_Surface_Tex", "Apply Surface Texture",
                "ApplySurfaceTextureDialog", kApplySurfaceTextureLayout, EffectDialogForm::semiModal, false)
                .placed("MenuSurfaceControl|Apply_Screen",
                        {21, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Apply Surface Texture"}),
    .undoCode = kSurfaceTextureUndoCode,
    .alsoTakes = &surface_texture_taken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<SurfaceTextureEffect>,
    .vocabulary = {.subsystem = 40},
    .handledBy = &proc_new_apply_surface_texture,
    .writtenBy = &rec_new_apply_surface_texture,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A layer keeps its transparency; the effect reads it laid over white.
    .onLayer = LayerPixels::kKeepsCoverage,
}};

} // namespace

template class EffectDeclaration<SurfaceTextureArguments>;
template <> const EffectDeclaration<SurfaceTextureArguments>& declaration<SurfaceTextureArguments>() {
    return kSurfaceTexture;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kSurfaceTextureRow{&declared<SurfaceTextureArguments>};

} // namespace Zantiq::Orvella::Effects
