// Soften, Sharpen and Highpass as effects of the framework, under the names
// "Soften", "Sharpen" and "Highpass": their argument records, the effects that
// run the imaging kernels' processor (the Gaussian aperture) or the disc
// filter (the circular one) and record tokens 21, 20 and 22, and the script
// commands "soften", "sharpen" and "highpass", played back through the
// effects manager.
#pragma once

#include <cstdint>

#include "effects/effects_manager.h"
#include "imaging/filter_types.h"
#include "imaging/image_processing_arguments.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSoftenName = "Soften";
inline constexpr const char* kSharpenName = "Sharpen";
inline constexpr const char* kHighpassName = "Highpass";

// The record of the three effects: the header and the processor's values,
// whose target fields each run fills from the header.
struct BaseImageProcessingArguments : IEffectArguments {
    virtual Imaging::BaseImageProcessingArguments& values() = 0;
    const Imaging::BaseImageProcessingArguments& values() const {
        return const_cast<BaseImageProcessingArguments*>(this)->values();
    }
};

struct SoftenArguments : TypedEffectArguments<SoftenArguments, BaseImageProcessingArguments> {
    Imaging::BaseImageProcessingArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
};

struct HighpassArguments : TypedEffectArguments<HighpassArguments, BaseImageProcessingArguments> {
    Imaging::BaseImageProcessingArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
};

struct SharpenArguments : TypedEffectArguments<SharpenArguments, BaseImageProcessingArguments> {
    Imaging::SharpenArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
};

// What the three effects share: the aperture chosen, the target filled in,
// the cursor put back.
class ImageProcessingEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;

protected:
    // The processor's operation code (1 soften, 2 sharpen, 3 highpass).
    virtual int16_t operation() const = 0;
    // The record of this effect's kind, or null.
    virtual BaseImageProcessingArguments* own(IEffectArguments* args) const = 0;
};

class SoftenEffect : public ImageProcessingEffect {
public:
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return true; }
    // The work rectangle grows by the rounded radius, at most 100 pixels.
    int maxGrowLayerWithSelection() override { return 100; }
    int maxGrowWithSelection() override { return 100; }
    // Aperture 1 or 2, amount 0 to 100.
    bool acceptsArguments(const IEffectArguments* args) override;

protected:
    int16_t operation() const override { return Imaging::kImageSoften; }
    BaseImageProcessingArguments* own(IEffectArguments* args) const override;
};

class SharpenEffect : public ImageProcessingEffect {
public:
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return false; }
    // Aperture 1 or 2, amount 0 to 100, highlight and shadow 0 to 1.
    bool acceptsArguments(const IEffectArguments* args) override;

protected:
    int16_t operation() const override { return Imaging::kImageSharpen; }
    BaseImageProcessingArguments* own(IEffectArguments* args) const override;
};

class HighpassEffect : public ImageProcessingEffect {
public:
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return true; }
    // Aperture 1 or 2, amount 0 to 100.
    bool acceptsArguments(const IEffectArguments* args) override;

protected:
    int16_t operation() const override { return Imaging::kImageHighpass; }
    BaseImageProcessingArguments* own(IEffectArguments* args) const override;
};

// The target fields of the imaging values from the record's header.
void fill_image_target(const IEffectArguments& header, Imaging::BaseImageProcessingArguments& values);
// The end of a run of the imaging kernels: the arrow cursor back and the
// store-failure alert (a kernel shows its own for a shortage of memory);
// true when the run was done.
bool finish_image_run(Imaging::FilterStatus status);

// The script commands of tokens 21, 20 and 22.
bool proc_soften(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_sharpen(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_highpass(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script commands attached.
void attach_image_processing_effects();

} // namespace Zantiq::Orvella::Effects
