// Soften, Sharpen and Highpass as effects of the framework, under the names
// "Soften", "Sharpen" and "Highpass": their argument records, and the effects
// that run the imaging kernels' processor (the Gaussian aperture) or the disc
// filter (the circular one). Their declarations (focus/soften_declaration.cpp,
// focus/sharpen_declaration.cpp, esoterica/highpass_declaration.cpp) make
// their lines "soften", "sharpen" and "highpass" (tokens 21, 20 and 22),
// written over the processor's own values, their range checks, recorders,
// registrations, menu items and dialog controls.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "imaging/filter_types.h"
#include "imaging/image_processing_arguments.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSoftenName = "Soften";
inline constexpr const char* kSharpenName = "Sharpen";
inline constexpr const char* kHighpassName = "Highpass";

// The lines' tokens, each also the undo code of a run.
inline constexpr short kSharpenToken = 20;
inline constexpr short kSoftenToken = 21;
inline constexpr short kHighpassToken = 22;

// The record of the three effects: the header and the processor's values,
// whose target fields each run fills from the header. Each line is written
// over the processor's values.
struct BaseImageProcessingArguments : IEffectArguments {
    virtual Imaging::BaseImageProcessingArguments& values() = 0;
    const Imaging::BaseImageProcessingArguments& values() const {
        return const_cast<BaseImageProcessingArguments*>(this)->values();
    }
};

struct SoftenArguments : TypedEffectArguments<SoftenArguments, BaseImageProcessingArguments> {
    Imaging::BaseImageProcessingArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
    static constexpr Imaging::BaseImageProcessingArguments SoftenArguments::*kDeclaredLine = &SoftenArguments::image;
};

struct HighpassArguments : TypedEffectArguments<HighpassArguments, BaseImageProcessingArguments> {
    Imaging::BaseImageProcessingArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
    static constexpr Imaging::BaseImageProcessingArguments HighpassArguments::*kDeclaredLine =
        &HighpassArguments::image;
};

struct SharpenArguments : TypedEffectArguments<SharpenArguments, BaseImageProcessingArguments> {
    Imaging::SharpenArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
    static constexpr Imaging::SharpenArguments SharpenArguments::*kDeclaredLine = &SharpenArguments::image;
};

template <> const EffectDeclaration<SoftenArguments>& declaration<SoftenArguments>();
extern template class EffectDeclaration<SoftenArguments>;
template <> const EffectDeclaration<HighpassArguments>& declaration<HighpassArguments>();
extern template class EffectDeclaration<HighpassArguments>;
template <> const EffectDeclaration<SharpenArguments>& declaration<SharpenArguments>();
extern template class EffectDeclaration<SharpenArguments>;

// One run of the processor's operation (1 soften, 2 sharpen, 3 highpass)
// over `rect` of the record's target: the aperture chosen, the target filled
// in, the cursor put back; true when it was done.
bool run_image_processing(BaseImageProcessingArguments& args, int16_t operation, Rect& rect, bool maskBySelection,
                          bool dialogFlag);

// What the three effects share: a record of their own kind, its values in
// their ranges (aperture 1 or 2, amount 0 to 100; Sharpen's highlight and
// shadow 0 to 1), checked and recorded by the declaration.
template <class Args, int16_t Operation> class ImageProcessingEffect : public DeclaredEffectKind<Args> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool dialogFlag) override {
        Args* a = Args::of(args);
        if (a == nullptr || rect == nullptr || !this->acceptsArguments(a) || a->database == nullptr) return false;
        return run_image_processing(*a, Operation, *rect, maskBySelection, dialogFlag);
    }
};

class SoftenEffect : public ImageProcessingEffect<SoftenArguments, Imaging::kImageSoften> {
public:
    bool isOpenMPEnabled() override { return true; }
    // The work rectangle grows by the rounded radius, at most 100 pixels.
    int maxGrowLayerWithSelection() override { return 100; }
    int maxGrowWithSelection() override { return 100; }
};

class SharpenEffect : public ImageProcessingEffect<SharpenArguments, Imaging::kImageSharpen> {
public:
    bool isOpenMPEnabled() override { return false; }
};

class HighpassEffect : public ImageProcessingEffect<HighpassArguments, Imaging::kImageHighpass> {
public:
    bool isOpenMPEnabled() override { return true; }
};

// The target fields of the imaging values from the record's header.
void fill_image_target(const IEffectArguments& header, Imaging::BaseImageProcessingArguments& values);
// The end of a run of the imaging kernels: the arrow cursor back and the
// store-failure alert (a kernel shows its own for a shortage of memory);
// true when the run was done.
bool finish_image_run(Imaging::FilterStatus status);

// The lines' tokens written into every running recording.
inline void rec_soften(const Imaging::BaseImageProcessingArguments& v) { declaration<SoftenArguments>().record(v); }
inline void rec_highpass(const Imaging::BaseImageProcessingArguments& v) {
    declaration<HighpassArguments>().record(v);
}
inline void rec_sharpen(const Imaging::SharpenArguments& v) { declaration<SharpenArguments>().record(v); }

// The script commands of tokens 21, 20 and 22.
bool proc_soften(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_sharpen(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_highpass(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
