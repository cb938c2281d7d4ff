// The values the Soften, Sharpen and Highpass effects hand the pixel
// image-effect processor: the target as the effect framework describes it,
// the aperture and radius, and the sharpen strengths and channel switches.
// Plain data; the framework fills it from its own argument records.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/filter_types.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Imaging {

// Blends a result run with the saved run through the selection, in place in
// `result` (mode 0: colour bytes, 1: all four bytes, 2: the mask byte).
using SelectionBlend =
    std::function<void(int row, int column, int count, uint32_t* result, uint32_t* saved, int mode)>;

// Receives a preview row: the row of the target it stands for and its words.
using PreviewRow = std::function<void(int row, const uint32_t* words, int count)>;

// The target of a run and what the processor must know of the document
// around it.
struct ImageEffectTarget {
    // Columns and rows of the target (for a user mask, in mask values).
    int16_t width = 0;
    int16_t height = 0;
    // The target's position in the document.
    int16_t origin_h = 0;
    int16_t origin_v = 0;
    // The target is a seamless pattern: its edges wrap.
    bool pattern = false;
    // The target is the document's main canvas.
    bool main_canvas = false;
    // The target is a user mask (a channel) of the canvas: 8-bit values,
    // four to a word of `target`.
    bool user_mask = false;
    // Receives the area a soften changed, in document coordinates; may be null.
    Rect* changed_rect = nullptr;
    // The target's database.
    RIP::IPictureDatabase* target = nullptr;
    // The main canvas's pixels, under a user mask's values when its rows are
    // blended through the selection; may be null.
    RIP::IPictureDatabase* canvas_pixels = nullptr;
    // The main canvas has a selection (rendered paths or a non-empty mask).
    bool canvas_has_selection = false;
    // The preserve-transparency preference is on.
    bool preserve_transparency = false;
    // A layer whose transparency the disc filter's averages respect
    // (weighted by opacity), and whether its mask byte is held inverted.
    bool alpha_aware = false;
    bool alpha_inverted = false;
    // Where the disc filter's preview rows go.
    PreviewRow preview_row;
    // The selection blend; empty: the picture model's, for a target at the
    // origin above.
    SelectionBlend blend;
};

inline constexpr int16_t kGaussianAperture = 1;
inline constexpr int16_t kDiscAperture = 2;

struct BaseImageProcessingArguments : ImageEffectTarget {
    BaseImageProcessingArguments() = default;
    BaseImageProcessingArguments(const BaseImageProcessingArguments&) = default;
    BaseImageProcessingArguments& operator=(const BaseImageProcessingArguments&) = default;
    // Polymorphic, so that the processor can tell a SharpenArguments.
    virtual ~BaseImageProcessingArguments() = default;

    // The radius in pixels, 0 ... 100.
    float amount = 0.0f;
    // 1: the processor's cascade, 2: the disc filter.
    int16_t aperture_type = 0;
};

struct SharpenArguments : BaseImageProcessingArguments {
    // Strength where a pixel is brighter than its softened value, 0 ... 1.
    float highlight = 0.0f;
    // Strength where it is darker, 0 ... 1.
    float shadow = 0.0f;
    // Non-zero: that colour channel is sharpened.
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
};

// Operation codes of the processor.
enum ImageEffectOperation : int16_t {
    kImageSoften = 1,
    kImageSharpen = 2,
    kImageHighpass = 3,
};

} // namespace Zantiq::Orvella::Imaging
