// The recorders with which image effects write their script tokens: each
// takes the effect's arguments and writes one token into every running
// recording (nothing while none runs). The argument records are plain data
// the effects fill in.
#pragma once

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Script {
template <class Record> struct TokenDescriptor;
} // namespace Zantiq::Orvella::Script

namespace Zantiq::Orvella::CanvasEdit {

// Token numbers of the effect recorders.
inline constexpr short kMotionBlurToken = 9;
inline constexpr short kSharpenToken = 20;
inline constexpr short kSoftenToken = 21;
inline constexpr short kHighpassToken = 22;
inline constexpr short kBlobsToken = 60;
inline constexpr short kCorrectionToken = 67;
inline constexpr short kPopArtToken = 275;
inline constexpr short kWoodcutToken = 303;

// The most colours of each woodcut table.
inline constexpr int kWoodcutTableSize = 256;

struct MotionBlurArguments {
    float radius = 0.0f;
    float angle = 0.0f;
    float thinness = 0.0f;
};

struct SharpenArguments {
    int16_t aperture_type = 0;
    float amount = 0.0f;
    float highlight = 0.0f;
    float shadow = 0.0f;
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
};

// Soften and highpass share their values.
struct ApertureArguments {
    int16_t aperture_type = 0;
    float amount = 0.0f;
};
using SoftenArguments = ApertureArguments;
using HighpassArguments = ApertureArguments;

struct BlobsArguments {
    float numberOfBlobs = 0.0f;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    float subsample = 0.0f;
    int16_t usingCurrent = 0;
    // As the user typed it; its leading decimal number is recorded.
    std::wstring blobSeed;
    uint8_t randSeed = 0;
};

struct BrightnessContrastArguments {
    float brightness = 0.0f;
    float contrast = 0.0f;
};

struct PopArtArguments {
    int16_t using_ = 0;
    float scale = 0.0f;
    uint32_t first_colour = 0;  // 0x00RRGGBB
    uint32_t second_colour = 0; // 0x00RRGGBB
    bool inverted = false;
    float contrast = 0.0f;
};

struct WoodcutArguments {
    float black_edge = 0.0f;
    float erosion_edge = 0.0f;
    float heaviness = 0.0f;
    float color_edge = 0.0f;
    float erosion_time = 0.0f;
    // A whole number of colours held as a float.
    float n_colors = 0.0f;
    bool output_black = false;
    bool output_color = false;
    uint32_t match_colors[kWoodcutTableSize] = {};
    uint32_t fill_colors[kWoodcutTableSize] = {};
};

// The script lines "sharpen", "soften" and "highpass", declared once: the
// recorders here and the effects' script commands are made from them.
const Script::TokenDescriptor<SharpenArguments>& sharpen_line();
const Script::TokenDescriptor<ApertureArguments>& soften_line();
const Script::TokenDescriptor<ApertureArguments>& highpass_line();

void rec_motion_blur(const MotionBlurArguments& a);
void rec_sharpen(const SharpenArguments& a);
void rec_soften(const SoftenArguments& a);
void rec_highpass(const HighpassArguments& a);
void rec_blobs(const BlobsArguments& a);
void rec_correction(const BrightnessContrastArguments& a);
void rec_pop_art(const PopArtArguments& a);
void rec_woodcut(const WoodcutArguments& a);

// The number the seed text begins with (0 when it does not begin with a
// digit; held to the 32-bit range).
int32_t blob_seed_number(const std::wstring& seed);
// How many colours of each table a woodcut token carries: the colour count
// rounded up, within 0 and the table size.
int woodcut_colour_count(float n_colors);

} // namespace Zantiq::Orvella::CanvasEdit
