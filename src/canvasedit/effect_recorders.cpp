// Writing the effect tokens: a header, then each value with its kind, in the
// order the effect's replay reads them.
#include "canvasedit/effect_recorders.h"

#include "canvasedit/edit_shared.h"

#include <cmath>
#include <limits>

#include "platform/strings/string_conversions.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Value kinds of the session stream.

void Header(short token, uint32_t length) {
    const token_header h{uint16_t(token), 0, length};
    token_put(reinterpret_cast<const char*>(&h), 8, kHeaderKind);
}
void Short(int16_t v) { token_put(reinterpret_cast<const char*>(&v), 2, kShortKind); }
void Flag(bool on) { Short(int16_t(on ? 1 : 0)); }
void Long(int32_t v) { token_put(reinterpret_cast<const char*>(&v), 4, kLongKind); }
void Float(float v) { token_put(reinterpret_cast<const char*>(&v), 4, kFloatKind); }
void Colour(uint32_t v) { token_put(reinterpret_cast<const char*>(&v), 4, kColourKind); }

// A float field written as a 16-bit whole number, truncated and held to the range.
int16_t TruncatedShort(float v) {
    if (!(v == v)) return 0;
    const float t = std::trunc(v);
    if (t <= -32768.0f) return std::numeric_limits<int16_t>::min();
    if (t >= 32767.0f) return std::numeric_limits<int16_t>::max();
    return int16_t(t);
}

using Script::SliderFloat;
using Script::SliderShort;
using Script::TokenDescriptor;
using Script::TokenField;

// Labels of the script list's lines.
constexpr short kApertureLabel = 472, kApertureRadiusLabel = 183, kSharpenAmountLabel = 459;
constexpr short kHighlightLabel = 466, kShadowLabel = 467, kRedLabel = 473, kGreenLabel = 474, kBlueLabel = 475;
// A line asks for at least these (less is held here); a stored token may hold
// down to 0.
constexpr double kLeastLineAmount = double(0.0999f), kMostAmount = 100.0;

template <class Record>
TokenField<Record> ApertureField() {
    return {"aperture_type", &Record::aperture_type, {1, 2}, {1, 2}, "%d", SliderShort(kApertureLabel, 1, 2, 0)};
}

TokenDescriptor<ApertureArguments> ApertureLine(short token, const char* keyword) {
    return {token,
            keyword,
            {ApertureField<ApertureArguments>(),
             {"amount", &ApertureArguments::amount, {kLeastLineAmount, kMostAmount}, {0.0, kMostAmount}, "%10.5f",
              SliderFloat(kApertureRadiusLabel, 1.0, kMostAmount, 0.5, 3)}}};
}

const TokenDescriptor<SharpenArguments> kSharpenLine{
    kSharpenToken,
    "sharpen",
    {ApertureField<SharpenArguments>(),
     {"amount", &SharpenArguments::amount, {kLeastLineAmount, kMostAmount}, {0.0, kMostAmount}, "%10.5f",
      SliderFloat(kSharpenAmountLabel, double(0.0099f), kMostAmount, double(0.1f), 3)},
     {"highlight", &SharpenArguments::highlight, {kLeastLineAmount, 1.0}, {0.0, 1.0}, "%10.5f",
      SliderFloat(kHighlightLabel, double(0.0099f), 1.0, double(0.01f), 0)},
     {"shadow", &SharpenArguments::shadow, {kLeastLineAmount, 1.0}, {0.0, 1.0}, "%10.5f",
      SliderFloat(kShadowLabel, double(0.0099f), 1.0, double(0.01f), 0)},
     {"red", &SharpenArguments::red, {0, 1}, {INT16_MIN, INT16_MAX}, "%d", Script::CheckBox(kRedLabel)},
     {"green", &SharpenArguments::green, {0, 1}, {INT16_MIN, INT16_MAX}, "%d", Script::CheckBox(kGreenLabel)},
     {"blue", &SharpenArguments::blue, {0, 1}, {INT16_MIN, INT16_MAX}, "%d", Script::CheckBox(kBlueLabel)}}};
const TokenDescriptor<ApertureArguments> kSoftenLine = ApertureLine(kSoftenToken, "soften");
const TokenDescriptor<ApertureArguments> kHighpassLine = ApertureLine(kHighpassToken, "highpass");

} // namespace

const TokenDescriptor<SharpenArguments>& sharpen_line() { return kSharpenLine; }
const TokenDescriptor<ApertureArguments>& soften_line() { return kSoftenLine; }
const TokenDescriptor<ApertureArguments>& highpass_line() { return kHighpassLine; }

int32_t blob_seed_number(const std::wstring& seed) {
    const std::string text = w_to_utf8(seed);
    int64_t n = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
        if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return int32_t(n);
}

int woodcut_colour_count(float n_colors) {
    // Every index below the count: 2.0 gives 2, 2.5 gives 3.
    int n = 0;
    while (n < kWoodcutTableSize && float(n) < n_colors) ++n;
    return n;
}

void rec_motion_blur(const MotionBlurArguments& a) {
    Header(kMotionBlurToken, 20);
    Float(a.radius);
    Float(a.angle);
    Float(a.thinness);
}

void rec_sharpen(const SharpenArguments& a) { Script::PutToken(kSharpenLine, nullptr, a); }

void rec_soften(const SoftenArguments& a) { Script::PutToken(kSoftenLine, nullptr, a); }

void rec_highpass(const HighpassArguments& a) { Script::PutToken(kHighpassLine, nullptr, a); }

void rec_blobs(const BlobsArguments& a) {
    Header(kBlobsToken, 32);
    Float(a.numberOfBlobs);
    Float(a.minSize);
    Float(a.maxSize);
    Float(a.subsample);
    Short(a.usingCurrent);
    Long(blob_seed_number(a.blobSeed));
    Short(int16_t(a.randSeed));
}

void rec_correction(const BrightnessContrastArguments& a) {
    Header(kCorrectionToken, 16);
    Float(a.brightness);
    Float(a.contrast);
}

void rec_pop_art(const PopArtArguments& a) {
    Header(kPopArtToken, 28);
    Short(a.using_);
    Float(a.scale);
    Colour(a.first_colour);
    Colour(a.second_colour);
    Flag(a.inverted);
    Float(a.contrast);
}

void rec_woodcut(const WoodcutArguments& a) {
    // The count written is the number of colours that follow, so a reader
    // that trusts it never runs past the token.
    const int n = woodcut_colour_count(a.n_colors);
    Header(kWoodcutToken, uint32_t(34 + 8 * n));
    Float(a.black_edge);
    Float(a.erosion_edge);
    Float(a.heaviness);
    Float(a.color_edge);
    Short(TruncatedShort(a.erosion_time));
    Short(int16_t(n));
    Short(2); // the colour source
    Flag(a.output_black);
    Flag(a.output_color);
    for (int i = 0; i < n; ++i) Colour(a.match_colors[i]);
    for (int i = 0; i < n; ++i) Colour(a.fill_colors[i]);
}

} // namespace Zantiq::Orvella::CanvasEdit
