/*
 * Maps loudness in decibels to a brush level from 0 to 1, and that level to the two ends of a
 * colour gradient. The conversions keep no state, but the compressor ratio and the gradient
 * colours come from the registered host on first use and stay fixed for the process. The host
 * therefore has to be registered before then, and later changes to its defaults go unnoticed.
 */
#include "brushparams/audio_levels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Zantiq::Orvella::BrushParams::AudioExpression {

double linearPowerLevelFromLogarithmic(double decibels) {
    return std::pow(10.0, decibels * double(0.05f));
}

// With strength 6, threshold -20, ratio 2, scale 1 and power 1, a reading of -6 becomes 0, lies 20
// above the knee, is pressed to -10 and yields about 0.316.
float decibels_to_audio_level(float decibels, const AudioLevelParameters& p, float ratio) {
    float x = decibels + p.strength;
    if (x > p.threshold) x = (x - p.threshold) / ratio + p.threshold;
    const float a = std::pow(10.0f, x * 0.05f);
    float g = a / p.scale;
    if (g > 1.0f) g = 1.0f;
    return std::pow(g, p.power);
}

float gain_reduction_ratio() {
    static const float ratio = [] {
        const float r = AudioExpressionHost::get().floatDefault("audio-expression-sound-gain-reduction-ratio", 2.0f);
        // A ratio that would divide by nothing or turn the curve is no ratio.
        return std::isfinite(r) && r > 0.0f ? r : 2.0f;
    }();
    return ratio;
}

// Writes rgba only on success, so a refused text leaves the caller's colour as it was.
bool parse_ring_color(const std::string& text, std::array<float, 4>& rgba) {
    if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9)) {
        for (size_t i = 1; i < text.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
        const unsigned long v = std::strtoul(text.c_str() + 1, nullptr, 16);
        const bool alpha = text.size() == 9;
        // Eight digits keep alpha in the lowest byte: #FF800040 shifts down to FF8000 and leaves
        // 64 as alpha.
        const unsigned long rgb = alpha ? v >> 8 : v;
        rgba = {float((rgb >> 16) & 0xff), float((rgb >> 8) & 0xff), float(rgb & 0xff), alpha ? float(v & 0xff) : 255.0f};
        return true;
    }
    int c[4] = {0, 0, 0, 255};
    char tail = 0;
    // A character after a fourth number fills tail and makes the count 5, so 1,2,3,4x is refused;
    // three numbers leave alpha at 255.
    const int n = std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &c[0], &c[1], &c[2], &c[3], &tail);
    if (n != 3 && n != 4) return false;
    for (int& v : c)
        if (v < 0 || v > 255) return false;
    rgba = {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
    return true;
}

namespace {

// The four ring colours, read once: high start, high end, low start, low end.
const std::array<std::array<float, 4>, 4>& ring_colours() {
    static const std::array<std::array<float, 4>, 4> colours = [] {
        struct Key {
            const char* key;
            std::array<float, 4> fallback;
        };
        static const Key keys[4] = {
            {"audio-expression-ring-high-level-gradient-start", {255, 80, 40, 255}},
            {"audio-expression-ring-high-level-gradient-end", {255, 200, 40, 255}},
            {"audio-expression-ring-low-level-gradient-start", {255, 255, 255, 255}},
            {"audio-expression-ring-low-level-gradient-end", {255, 255, 255, 255}},
        };
        std::array<std::array<float, 4>, 4> out{};
        for (int i = 0; i < 4; ++i)
            if (!parse_ring_color(AudioExpressionHost::get().textDefault(keys[i].key), out[i])) out[i] = keys[i].fallback;
        return out;
    }();
    return colours;
}

} // namespace

std::array<float, 8> getCursorColorComponents(float level) {
    if (level > 1.0f) level = 1.0f;
    const auto& c = ring_colours();
    std::array<float, 8> out{};
    for (int i = 0; i < 8; ++i) {
        const bool end = i >= 4;
        const float high = c[end ? 1 : 0][i % 4];
        const float low = c[end ? 3 : 2][i % 4];
        // With the fallback colours, start green goes from 255 at level 0 to 80 at level 1; level
        // 0.4 gives 80 + 175 * 0.6 = 185.
        out[i] = std::min(low, high) + std::fabs(low - high) * (1.0f - level);
    }
    return out;
}

} // namespace Zantiq::Orvella::BrushParams::AudioExpression
