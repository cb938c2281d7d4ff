// Audio level measurement: a loudness in decibels becomes a brush level
// from 0 to 1 through a gain, a compressor above a threshold, a reference
// amplitude and a power curve; and the colours of the ring the brush ghost
// draws follow the level. The application defaults these read come through
// IAudioExpressionHost, which the program registers.
#pragma once

#include "platform/core/registered.h"

#include <array>
#include <string>

namespace Zantiq::Orvella::BrushParams::AudioExpression {

// What audio expression asks of the program: its application defaults, the
// settings file merged into them, and the hint dialog. Headless: every
// default as given, no file, no dialog.
class IAudioExpressionHost {
public:
    virtual ~IAudioExpressionHost() = default;
    virtual float floatDefault(const std::string& /*key*/, float fallback) { return fallback; }
    // The default's text; empty when absent.
    virtual std::string textDefault(const std::string& /*key*/) { return {}; }
    // Merges a settings file of the resources into the defaults; false when
    // it is missing or damaged.
    virtual bool loadSettingsFile(const std::string& /*resource*/) { return false; }
    // Reloads the colour scheme in force into the defaults.
    virtual void reloadColorScheme() {}
    // Runs the named dialog modally; false when there is none of that name.
    virtual bool runDialog(const std::string& /*name*/) { return false; }
};
using AudioExpressionHost = Registered<IAudioExpressionHost>;

struct AudioLevelParameters {
    float strength = 0.0f;  // decibels added to the loudness
    float threshold = 0.0f; // decibels: the compressor's knee
    float scale = 1.0f;     // the amplitude that maps to level 1
    float power = 1.0f;     // the exponent of the final curve
};

// The amplitude ratio of a decibel value (10 to the decibels / 20).
double linearPowerLevelFromLogarithmic(double decibels);

// The level of a loudness under the parameters, with the compressor's
// ratio given (single precision throughout).
float decibels_to_audio_level(float decibels, const AudioLevelParameters& parameters, float ratio);

// The compressor's ratio: "audio-expression-sound-gain-reduction-ratio",
// read once; 2 when missing or no number.
float gain_reduction_ratio();

// The ring's gradient for a level: start red, green, blue, alpha, then end
// red, green, blue, alpha, each 0 to 255.
std::array<float, 8> getCursorColorComponents(float level);

// A colour default's text ("#RRGGBB", "#RRGGBBAA" or "r,g,b[,a]") as
// red, green, blue, alpha; false when it is none of these.
bool parse_ring_color(const std::string& text, std::array<float, 4>& rgba);

} // namespace Zantiq::Orvella::BrushParams::AudioExpression
