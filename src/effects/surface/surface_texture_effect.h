// Apply Surface Texture as an effect of the framework, under the name
// "ApplySurfaceTexture": heights taken from the paper grain, the brush
// strokes, the image's or the clone source's luminance or a channel become
// surface normals that the record's environment map shades the picture or
// layer (within the selection) with, from the field as it is or softened
// first. Its declaration (surface/apply_surface_texture_declaration.cpp)
// makes its range check, its registration and its menu item.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "rip/rip_forward.h"
#include "wet/impasto_lighting.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSurfaceTextureName = "ApplySurfaceTexture";
// The undo code of the effect's step.
inline constexpr short kSurfaceTextureUndoCode = 16;
// Height sources; 6 and above name channel number code - 5. Code 5 (the
// dialog list's separator) gives a flat field.
inline constexpr int16_t kReliefFromPaper = 1, kReliefFromStrokes = 2, kReliefFromImage = 3,
                         kReliefFromCloneSource = 4, kReliefFlat = 5, kReliefFromChannel = 6;
// The softest softening: 50 pixels, 16.16.
inline constexpr int32_t kMostReliefSoftness = 50 * 65536;
// The deepest relief, in percent.
inline constexpr int16_t kMostReliefAmount = 200;
// The greatest mean slope a record may give.
inline constexpr float kMostSlopeNormalizer = 1.0e7f;

struct SurfaceTextureArguments : TypedEffectArguments<SurfaceTextureArguments> {
    // Paper grain, not inverted, unsoftened, the slope measured; the lighting
    // environment's own defaults, its map computed.
    SurfaceTextureArguments();

    int8_t usingCode = kReliefFromPaper;
    bool inverted = false;
    int32_t softness = 0;       // 16.16 pixels, 0 .. 50
    float slopeNormalizer = 0;  // the mean slope to use; 0: measured from the heights
    emap_impasto lighting;      // amount, picture, shine, reflection, exposure and lights
};

template <> const EffectDeclaration<SurfaceTextureArguments>& declaration<SurfaceTextureArguments>();
extern template class EffectDeclaration<SurfaceTextureArguments>;

// Takes and records "new_apply_surface_texture" of what
// `surface_texture_taken` takes.
class SurfaceTextureEffect : public DeclaredEffectKind<SurfaceTextureArguments> {
public:
    // A source without heights (code 5, a missing channel or one of a kind
    // without values) shades a flat field. A cancel takes the run back whole.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // The work copy is held in memory; the rows themselves run on the main thread.
    bool isOpenMPEnabled() override { return true; }
    // A selection on a layer is widened by this much, within the layer, so
    // that the heights round its edge come from the picture.
    int maxGrowLayerWithSelection() override { return 200; }
};

// Whether the effect takes the record: a source of 1 or more, softness 0 to
// 50, a finite slope normaliser 0 to 1e7, and a lighting of amount 0 to 200,
// picture, shine and reflection 0 to 4096, exposure 0 to 2 and 1 to 20
// finite lights; a picture or layer, not a channel.
bool surface_texture_taken(const SurfaceTextureArguments& args);

// Shades `rect` of `db`, a target of the record's size, position and pattern
// flag, with the heights as they are or, with a softness above 0, softened
// first. The mean slope used (in the field's 1/64 units when softened), or 0
// when a cancel or a lack of memory stopped it, the rows written so far
// standing.
float apply_surface_texture(const SurfaceTextureArguments& args, RIP::IPictureDatabase* db, const Rect& rect,
                            bool maskBySelection);

// Changes the current document (its selected image layer, or the canvas) with
// `args` held to its line: one undo step, redrawn and recorded; false when
// nothing was changed.
bool run_surface_texture(const SurfaceTextureArguments& args);

} // namespace Zantiq::Orvella::Effects
