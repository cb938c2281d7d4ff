// Adjust Colour and Adjust Selected Colours as effects of the framework, under
// the names "AdjustColor" and "AdjustSelectedColors": their argument records,
// the effects that shift hue, saturation and value over the effect rectangle
// (uniformly or weighted by a source). Their declarations
// (tonal/adjust_color_declaration.cpp, tonal/adjust_selected_colors_declaration.cpp)
// make their script lines "adjust_colors" (token 110) and
// "adjust_selected_colors" (token 111), their range checks, recorders,
// registrations and menu items.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kAdjustColorName = "AdjustColor";
inline constexpr const char* kAdjustSelectedColorsName = "AdjustSelectedColors";
inline constexpr short kAdjustColorToken = 110;
inline constexpr short kAdjustSelectedColorsToken = 111;

// Weight sources: 1 uniform, 2 paper grain, 3 image luminance, 4 the clone
// source's luminance, 5 the channel list's separator, 6 and above the
// channels (number + 5).
inline constexpr int kUniformSource = 1, kPaperSource = 2, kImageLuminanceSource = 3,
                     kCloneLuminanceSource = 4, kSeparatorSource = 5, kMostSource = 11;
// The ranges a record, a line and a stored token share.
inline constexpr float kMostHueShift = 0.5f;
inline constexpr float kMostColourChange = 1.39f;
inline constexpr double kMostFeather = 1.0;
inline constexpr double kMostEdge = 2.0;

// Adjust Colour: the hue shift in turns (-0.5 to 0.5) and the saturation and
// value changes in natural-logarithm units (-1.39 to 1.39).
struct AdjustColorArguments : TypedEffectArguments<AdjustColorArguments> {
    int16_t usingSource = kUniformSource;
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

// Adjust Selected Colours: the closeness to `colour` (0RGB) in hue,
// saturation and value, each a feather (0 to 1) with a soft edge (0 to 2, a
// fraction of the feather), and the change it weighs.
struct AdjustSelectedColorsArguments : TypedEffectArguments<AdjustSelectedColorsArguments> {
    double hueEdge = 0.1, hueFeather = 0.2;
    double saturationEdge = 0.5, saturationFeather = 1.0;
    double valueEdge = 0.5, valueFeather = 1.0;
    double hue = 0.0, saturation = 0.0, value = 0.0;
    int16_t usingSource = kUniformSource;
    uint32_t colour = 0;
    // The nine amounts are a played line's 16.16 values, which the run and
    // its recording take as they stand; otherwise each is taken as its
    // value times 65536 plus a half, cut toward zero, as the line records it.
    bool played = false;
};

template <> const EffectDeclaration<AdjustColorArguments>& declaration<AdjustColorArguments>();
extern template class EffectDeclaration<AdjustColorArguments>;
template <>
const EffectDeclaration<AdjustSelectedColorsArguments>& declaration<AdjustSelectedColorsArguments>();
extern template class EffectDeclaration<AdjustSelectedColorsArguments>;

// The record with each amount at the 16.16 value the run and its line take,
// exactly: its value times 65536 plus a half, cut toward zero (a shift of
// -0.25 takes -16383); a played line's as they stand.
AdjustSelectedColorsArguments adjust_selected_recorded_amounts(const AdjustSelectedColorsArguments& args);

// Takes a picture target with the values in range and a source 1 to 11; its
// record writes "adjust_colors" of a record with those values.
class AdjustColorEffect : public DeclaredEffectKind<AdjustColorArguments> {
public:
    // The change over `rect`, blended through the selection when
    // `maskBySelection`, with the progress display when `dialogFlag`. A
    // cancel keeps the rows done.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection,
                 bool dialogFlag) override;
};

// Takes a picture target with the amounts, closeness and source in range and
// a colour of 24 bits; its record writes "adjust_selected_colors" of a record
// with those values, at the amounts it runs with.
class AdjustSelectedColorsEffect : public DeclaredEffectKind<AdjustSelectedColorsArguments> {
public:
    // As Adjust Colour, each pixel moved by its closeness; a cancel takes the
    // run back whole.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection,
                 bool dialogFlag) override;
};

// The script lines' recorders: the token into every running recording.
inline void rec_adjust_color(const AdjustColorArguments& args) { declaration<AdjustColorArguments>().record(args); }
inline void rec_adjust_selected_colors(const AdjustSelectedColorsArguments& args) {
    declaration<AdjustSelectedColorsArguments>().record(args);
}

// The script commands of tokens 110 and 111.
bool proc_adjust_color(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate);
bool proc_adjust_selected_color(short request, session_channel* channel, token_header* header,
                                char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
