// Distress through the effects framework, under the name "Distress": the
// target inside the effect's rectangle becomes a rough black-and-white image,
// as if printed on worn paper. Its luminance is sharpened by a highpass,
// softened, roughened by a texture (the paper grain, the clone source's
// luminance or a channel) and cut at a threshold with anti-aliased edges.
// Its declaration (distress_declaration.cpp) makes its script line
// "distress" (token 305), range check and recorder; the menu item opens its
// dialog.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kDistressName = "Distress";
inline constexpr short kDistressToken = 305;

// The texture a run adds: the paper grain, the clone source's luminance, or
// from this number on the channel of list index (number - 2).
inline constexpr int32_t kDistressPaper = 0, kDistressClone = 1, kDistressFirstChannel = 2;

struct DistressArguments : TypedEffectArguments<DistressArguments> {
    float edgeSize = 12.0f;    // 0.1 to 100: the highpass radius
    float edgeAmount = 0.5f;   // 0.01 to 1: the highpass gain
    float smoothing = 3.0f;    // 1 to 100: the soften radius
    float variance = 0.6f;     // 0.01 to 2: texture weight and threshold widening
    float threshold = 0.5f;    // 0.01 to 3: the cut level before widening
    int32_t usingSource = kDistressPaper;
};

// Takes the five values in their ranges (not a number is outside), on a
// picture or layer, not a channel.
class DistressEffect : public DeclaredEffectKind<DistressArguments> {
public:
    // The image over `rect`; false (the manager puts the target back) when
    // memory runs out, a row cannot be read or written, or the user stops.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // The manager preloads its source copy whole.
    bool isOpenMPEnabled() override { return true; }
};

template <> const EffectDeclaration<DistressArguments>& declaration<DistressArguments>();
extern template class EffectDeclaration<DistressArguments>;

// Writes the token of the record into every running recording.
inline void rec_distress(const DistressArguments& args) { declaration<DistressArguments>().record(args); }

bool proc_distress(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
