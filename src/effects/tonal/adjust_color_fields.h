// The fields the "adjust_colors" and "adjust_selected_colors" lines share:
// 16.16 amounts read in their own units, the weight source, and the script
// list's sliders of them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "effects/tonal/adjust_color_effect.h"
#include "imaging/hue_shift.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

inline constexpr double kAdjustFixedOne = 65536.0;

// The records keep the tokens' 16.16 values as doubles (Adjust Selected
// Colours) or floats (Adjust Colour).
inline double AdjustFromFixed(int32_t v) {
    return double(v) / kAdjustFixedOne;
}
inline int32_t AdjustFixedOfFloat(float v) {
    return Imaging::colour_fixed(v);
}
inline float AdjustFloatOfFixed(int32_t v) {
    return float(AdjustFromFixed(v));
}

inline constexpr short kAdjustHueLabel = 222, kAdjustSaturationLabel = 223, kAdjustValueLabel = 224;

// A 16.16 field read from a line in its own units and held to least .. most,
// and a stored token held to the same. A record may keep it as a double.
template <class Record, class Member>
Script::TokenField<Record> AdjustFixedField(const char* name, Member Record::*member, double least,
                                            double most, const char* format,
                                            Script::FieldListing list) {
    Script::TokenField<Record> f{name,
                                 member,
                                 Script::FieldRange{least, most},
                                 Script::FieldRange{double(Imaging::colour_fixed(least)),
                                                    double(Imaging::colour_fixed(most))},
                                 format,
                                 list};
    f.fixed_point = true;
    if constexpr (std::is_same_v<Member, double>)
        f.held = Script::HeldAs<double, int32_t, Imaging::colour_fixed, AdjustFromFixed>();
    else if constexpr (std::is_same_v<Member, float>)
        f.held = Script::HeldAs<float, int32_t, AdjustFixedOfFloat, AdjustFloatOfFixed>();
    return f;
}

// The weight source, 1 to 11 (the script list offers 1 to 4).
template <class Record>
Script::TokenField<Record> AdjustUsingField(int16_t Record::*member, short label) {
    return Script::TokenField<Record>{"using",
                                      member,
                                      Script::FieldRange{kUniformSource, kMostSource},
                                      Script::FieldRange{kUniformSource, kMostSource},
                                      "%d",
                                      Script::ShortValue(label, kUniformSource, 4)};
}

inline Script::FieldListing AdjustHueList() {
    return Script::SliderFixed(kAdjustHueLabel, -32768, 32768, 256, 0);
}
inline Script::FieldListing AdjustChangeList(short label) {
    return Script::SliderFixed(label, Imaging::kGreySaturationChange,
                               -Imaging::kGreySaturationChange, 1311, 0);
}

} // namespace Zantiq::Orvella::Effects
