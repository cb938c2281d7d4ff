// Dye Concentration as an effect of the framework, under the name
// "DyeConcentration": every pixel of the picture or layer (within the
// selection) is taken as dye on white paper and its density scaled by a
// factor, evenly or between a least and a most by the paper grain, the
// image's or the clone source's luminance or a channel. Its declaration
// (dye_concentration_declaration.cpp) makes its script line
// "adjust_dye_concentration" (token 17), range check and recorder.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "effects/surface/dye_weight_rows.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kDyeConcentrationName = "DyeConcentration";
inline constexpr short kDyeConcentrationToken = 17;
// The greatest factor: eight times the density.
inline constexpr double kMostDyeFactor = 8.0;

struct DyeConcentrationArgument : TypedEffectArguments<DyeConcentrationArgument> {
    int16_t usingSource = kWeightUniform; // 1 and up (dye_weight_rows.h); 6 and up channel usingSource - 5
    double maximum = 1.5;                 // the factor at weight 255, and everywhere for the uniform source
    double minimum = 1.0;                 // the factor at weight 0
};

// Takes factors above 0 and at most 8, a source of 1 or more (below 1 there
// is no weight to take), on a picture or layer, not a channel.
class DyeConcentrationEffect : public DeclaredEffectKind<DyeConcentrationArgument> {
public:
    // The list's number 0, a channel it lacks and one of a kind without
    // values stop the run before its first row.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

template <> const EffectDeclaration<DyeConcentrationArgument>& declaration<DyeConcentrationArgument>();
extern template class EffectDeclaration<DyeConcentrationArgument>;

// Writes the token of `args` into every running recording.
inline void rec_adjust_dye(const DyeConcentrationArgument& args) {
    declaration<DyeConcentrationArgument>().record(args);
}

// Changes the current document (its selected image layer, or the canvas) as
// a menu item does: one undo step, redrawn and recorded; false when nothing
// was changed.
bool run_dye_concentration(const DyeConcentrationArgument& args);

bool proc_adjust_dye(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
