// Sketch through the effects framework, under the name "Sketch": the target
// inside the effect's rectangle becomes a pencil drawing, grey lines on white
// where the softened luminance has edges, optionally textured by the paper
// grain, with faint isolated responses cleaned to white. Its script line
// is "sketch" (token 326); the menu item opens its dialog. Its declaration
// (sketch_declaration.cpp) makes the line, its range check, its recorder, its
// registration, its menu item and its dialog's sliders.
#pragma once

#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSketchName = "Sketch";
inline constexpr short kSketchToken = 326;

// The five values of a run, with the first run's.
struct SketchSettings {
    float sensitivity = 1.0f;    // 1 to 4: gain of the line detector
    float smoothing = 1.2f;      // 1 to 6: soften radius before it
    float grain = 0.0f;          // 0 to 2: paper texture on the lines, 0 none
    float thresholdHigh = 0.4f;  // 0 to 1: above 1 - this a pixel may be cleaned
    float thresholdLow = 0.1f;   // 0 to 1: ... when its neighbours are above 1 - this
};

// Its dialog (made from the declaration): the layout, the kept values'
// sources, its own preview switch, and the values of a first opening and of
// Reset.
inline constexpr const wchar_t* kSketchLayout = L"EffectsManager/FX Sketch Dialog";
inline constexpr const char* kSketchSensitivityName = "sketch-sensitivity";
inline constexpr const char* kSketchSmoothingName = "sketch-smoothing";
inline constexpr const char* kSketchGrainName = "sketch-grain";
inline constexpr const char* kSketchThresholdHighName = "sketch-threshold-high";
inline constexpr const char* kSketchThresholdLowName = "sketch-threshold-low";
inline constexpr const char* kSketchPreviewName = "sketch-preview";
inline constexpr SketchSettings kSketchDefaults{1.66f, 3.11f, 0.0f, 0.12f, 0.68f};

// The line is written over the settings.
struct SketchArguments : TypedEffectArguments<SketchArguments> {
    SketchSettings settings;
    static constexpr SketchSettings SketchArguments::*kDeclaredLine = &SketchArguments::settings;
};

template <> const EffectDeclaration<SketchArguments>& declaration<SketchArguments>();
extern template class EffectDeclaration<SketchArguments>;

// Every value in its range (not a number is outside) on a picture or layer,
// not a channel.
class SketchEffect : public DeclaredEffectKind<SketchArguments> {
public:
    // The drawing over `rect`; false (the manager puts the target back) when
    // memory runs out, a row cannot be read or written, or the user stops.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "sketch"; a channel target is not recorded.
    bool record(IEffectArguments* args) override;

    // The values of the last run that began.
    SketchSettings last;
};

// The drawing of `args`' settings over `r` of its database (the picture's
// size in `width` and `height`), the rows written as the effect writes them;
// false after a stop, when memory runs out or a row cannot be read or written.
bool sketch_rect(SketchArguments& args, const Rect& r, bool maskBySelection);

// Writes the token of the settings into every running recording.
inline void rec_sketch(const SketchSettings& settings) { declaration<SketchArguments>().record(settings); }

bool proc_sketch(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
