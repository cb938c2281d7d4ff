// Apply Lighting as an effect of the framework, under the name
// "ApplyLighting": coloured spotlights and an ambient light, scaled by an
// exposure, light the picture or layer (within the selection); the sampling
// of a document rectangle into a preview buffer and its lighting; its script
// line "apply_lighting" (token 62). Its declaration
// (surface/apply_lighting_declaration.cpp) makes its range check, its
// registration and its menu item, which opens the dialog
// (effects/surface/apply_lighting_dialog.h).
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "imaging/spot_lighting.h"
#include "picture/picture_forward.h"
#include "platform/image/image_buffer.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kApplyLightingName = "ApplyLighting";
inline constexpr short kApplyLightingToken = 62;
// The most lights a line or a record may hold.
inline constexpr int16_t kMostLightingLights = 1000;

using Imaging::FireflyRecord;
using Imaging::FirefliesList;

struct ApplyLightingArguments : TypedEffectArguments<ApplyLightingArguments> {
    // All values 0 and no lights (a played token's start).
    ApplyLightingArguments() = default;
    // The dialog's record: the ambient colour is `ambientColourValue`
    // truncated to a whole number, its components computed.
    ApplyLightingArguments(float exposureValue, float ambientLevelValue, float ambientColourValue);
    // The ambient components from the ambient colour and level: each byte / 255 x level.
    void updateAmbient();

    float exposure = 0;      // 0 to 2
    float ambientLevel = 0;  // 0 to 1
    float ambientRed = 0, ambientGreen = 0, ambientBlue = 0; // 0 to 1 each
    uint32_t ambientColour = 0; // 0x00RRGGBB
    FirefliesList lights;
};

template <> const EffectDeclaration<ApplyLightingArguments>& declaration<ApplyLightingArguments>();
extern template class EffectDeclaration<ApplyLightingArguments>;

// Takes and records "apply_lighting" of what `apply_lighting_taken` takes.
class ApplyLightingEffect : public DeclaredEffectKind<ApplyLightingArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

// Whether the effect takes the record: exposure 0 to 2, ambient 0 to 1, at
// most 1000 lights of finite values (distance and spread not negative,
// brightness 0 to 2, colours 0RGB); a picture or layer, not a channel.
bool apply_lighting_taken(const ApplyLightingArguments& args);

// Whether the effect takes this light: finite values, distance and spread
// not negative, brightness 0 to 2, a colour of 0RGB.
bool apply_lighting_light_accepted(const FireflyRecord& light);

// Fills `buffer` (its size set) with the nearest pixels of `rect` of
// `source`, the paper under a floating item. A buffer of one row or column
// takes the rectangle's middle row or column.
void cl_sample_pixmap(Picture::picture* source, const Rect& rect, Platform::ImageBuffer& buffer);

// Lights `source` into `destination` (the same size); with `masked` each row
// is blended with the source's through the selection at the preview's place.
// The destination stays as it was when the sizes differ or memory runs out.
void cl_compute_lighting(const Platform::ImageBuffer& source, Platform::ImageBuffer& destination,
                         const FirefliesList& lights, float exposure, float ambientRed, float ambientGreen,
                         float ambientBlue, bool masked);

// The dialog's first settings: its exposure and ambient light with a
// spotlight for each light of the default surface lighting, aimed at the
// middle of the picture.
ApplyLightingArguments default_apply_lighting();

// Writes the token of `args` into every running recording.
void rec_lighting(const ApplyLightingArguments& args);

// Lights the current document (its selected image layer, or the canvas) in
// one undo step, redrawn and recorded; false when nothing was changed.
bool run_apply_lighting(const ApplyLightingArguments& args);

bool proc_lighting(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
