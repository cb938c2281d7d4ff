// The parameter rows the Soften, Highpass and Sharpen declarations share:
// the aperture and the radius of their lines, written over the processor's
// own values. A line asks for a radius of at least 0.0999 (less is held
// there); a stored token may hold down to 0, and the effects take 0 to 100.
#pragma once

#include "effects/effect_declaration.h"
#include "imaging/image_processing_arguments.h"

namespace Zantiq::Orvella::Effects::aperture_parameters {

// Labels of the script list's lines.
inline constexpr short kApertureLabel = 472, kApertureRadiusLabel = 183, kSharpenAmountLabel = 459;
inline constexpr double kLeastLineAmount = double(0.0999f), kMostAmount = 100.0;

// "aperture_type A": 1 the processor's cascade, 2 the disc filter; the
// dialogs choose it with their own radio buttons.
template <class Line> DeclaredParameter<Line> Aperture() {
    return DeclaredParameter<Line>("aperture_type", &Line::aperture_type,
                                   {Imaging::kGaussianAperture, Imaging::kDiscAperture}, "%d")
        .listedAsShortSlider(kApertureLabel, 0)
        .taken();
}

// "amount R": the radius, whose script-list slider is `list`.
template <class Line> DeclaredParameter<Line> Amount(Script::FieldListing list) {
    return DeclaredParameter<Line>("amount", &Line::amount, {kLeastLineAmount, kMostAmount}, "%10.5f", list)
        .takes({0.0, kMostAmount})
        .storedAsTaken();
}

// The radius of Soften and Highpass, and its dialog slider kept in `source`
// (a kept value outside 0 to 100 goes back to `initial`), shown in tenths.
template <class Line> DeclaredParameter<Line> ApertureRadius(const char* source, float initial) {
    return Amount<Line>(Script::SliderFloat(kApertureRadiusLabel, 1.0, kMostAmount, 0.5, 3))
        .sliderKeepingTaken(source, initial)
        .showsKept(10, 2);
}

} // namespace Zantiq::Orvella::Effects::aperture_parameters
