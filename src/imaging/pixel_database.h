// The soften engine of the effects over a rectangle of a tiled picture: a
// cascade of separable [1 2 1] / 4 passes whose spacing doubles from pass to
// pass, closed by one partial pass blended in by the fractional part of
// log2 of the radius, in plain, opacity-weighted, alpha and user-mask forms,
// with the edge rule its runs are read under.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/filter_types.h"
#include "imaging/image_processing_arguments.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Imaging {

// Which form of the passes a cascade runs.
enum class SoftenForm : uint8_t {
    plain,     // colour bytes, and the mask byte on request
    masked,    // colour weighted by opacity, for layers with transparency
    alpha,     // the mask byte only
    user_mask, // 8-bit values of a user mask (byte 0 of each word)
};

// The number of whole passes and the partial pass's fraction for a radius
// on a rectangle: k whole passes at spacings 1, 2 ... 2^(k-1), then one at
// spacing 2^k (0 when k < 0) blended in by `fraction`. `raw_fraction` is the
// fraction as the logarithm gives it; past a radius of 2^(kmax + 1), where
// the rectangle's shorter side stops the cascade, it exceeds 1 and would
// extrapolate, so the blend uses `fraction`, held at 1.
struct SoftenSteps {
    int k = 0;
    float raw_fraction = 0.0f;
    float fraction = 0.0f;
    int partial_spacing() const { return k < 0 ? 0 : 1 << k; }
};
SoftenSteps soften_steps(int width, int height, float radius);

class CPixelDatabase {
public:
    CPixelDatabase() = default;
    ~CPixelDatabase() = default;
    CPixelDatabase(const CPixelDatabase&) = delete;
    CPixelDatabase& operator=(const CPixelDatabase&) = delete;

    // Line buffers of at least n entries for every thread of the next
    // parallel loop; false (buffers released, size 0) when they cannot be had.
    bool AssureBuffers(int n);
    int BufferSize() const { return fBufferSize; }

    // Binds the picture, the data to soften, the scratch database that takes
    // the vertical half of every pass, and the rectangle (clipped to the
    // picture); buffers of the longer side + 200 entries.
    bool Init(const FilterPicture& picture, RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch,
              const Rect& rect);
    // The same with the size and pattern flag of a picture and databases
    // taken from handles (an empty handle gives null).
    bool Init(const Picture::picture& picture, const Picture::picture_database& source, const Picture::picture_database& scratch,
              const Rect& rect);

    // The cascades. Each binds its arguments itself. A radius of 0 (or below,
    // or not a number) changes nothing and reports no progress.
    FilterStatus Soften(const FilterPicture& picture, RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch,
                        const Rect& rect, float radius, FilterProgress progress, bool mask);
    FilterStatus MaskedSoften(const FilterPicture& picture, RIP::IPictureDatabase* source,
                              RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                              FilterProgress progress);
    FilterStatus SoftenAlpha(const FilterPicture& picture, RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch,
                             const Rect& rect, float radius, FilterProgress progress);
    // Source and scratch are user-mask databases (four values a word).
    FilterStatus SoftenUserMask(const FilterPicture& picture, RIP::IPictureDatabase* source,
                                RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                                FilterProgress progress);
    // Any form by its name.
    FilterStatus SoftenAs(SoftenForm form, const FilterPicture& picture, RIP::IPictureDatabase* source,
                          RIP::IPictureDatabase* scratch, const Rect& rect, float radius, FilterProgress progress,
                          bool mask);

    // Single passes over the bound rectangle: a whole pass at a spacing, or
    // the partial pass blended in by a fraction (held to 0 ... 1). Progress
    // goes to the callback given here, as the cascades pass FracProc.
    FilterStatus SoftenConvolution(int spacing, const FilterProgress& progress, bool mask);
    FilterStatus InterpolatedSoftenConvolution(int spacing, float fraction, const FilterProgress& progress,
                                               bool mask);
    FilterStatus MaskedSoftenConvolution(int spacing, const FilterProgress& progress);
    FilterStatus InterpolatedMaskedSoftenConvolution(int spacing, float fraction, const FilterProgress& progress);
    FilterStatus SoftenAlphaConvolution(int spacing, const FilterProgress& progress);
    FilterStatus InterpolatedSoftenAlphaConvolution(int spacing, float fraction, const FilterProgress& progress);
    FilterStatus SoftenUserMaskConvolution(int spacing, const FilterProgress& progress);
    FilterStatus InterpolatedSoftenUserMaskConvolution(int spacing, float fraction,
                                                       const FilterProgress& progress);

    // Maps one pass's fraction into the whole cascade through the running
    // scale and offset and hands it to the cascade's callback.
    void FracProc(float fraction) const;

    // How far a soften of this radius reaches: 0 for 0, else
    // floor(r + 0.25 r) + 1.
    static int SoftenSidebearing(float radius);

    // Runs under the edge rule: the part of a row (or column) run inside the
    // picture is read from the database; with the pattern flag the parts
    // outside continue round the line, else they repeat the first or last
    // entry read. A line outside the picture reads the line the same rule
    // gives. Writes store the part inside the picture only, and nothing for a
    // line outside it. The mask forms move user-mask values in byte 0.
    static bool PBGetExtended(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start, int count,
                              unsigned int* run);
    static bool PBPutExtended(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start, int count,
                              const unsigned int* run);
    static bool PBGetExtendedColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column, int start,
                                    int count, unsigned int* run);
    static bool PBPutExtendedColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column, int start,
                                    int count, const unsigned int* run);
    static bool PBGetExtendedMask(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start, int count,
                                  unsigned int* run);
    static bool PBPutExtendedMask(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start, int count,
                                  const unsigned int* run);
    static bool PBGetExtendedMaskColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column, int start,
                                        int count, unsigned int* run);
    static bool PBPutExtendedMaskColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column, int start,
                                        int count, const unsigned int* run);

    const Rect& BoundRect() const { return fRect; }

    // ---- the operations of Soften, Sharpen and Highpass

    // Runs operation 1 (soften), 2 (sharpen, `args` a SharpenArguments) or 3
    // (highpass) with the cascade over `rect` of the arguments' target,
    // blending the result with the saved pixels through the selection
    // (sharpen and highpass when `obey_selection`, soften whenever the canvas
    // has a selection), with progress in three equal thirds. Another code
    // rewrites the rectangle unchanged. On any failure the target is left
    // as it was; a shortage of memory shows stop alert 11. Main thread.
    FilterStatus imageEffectProcessor(int16_t operation, const BaseImageProcessingArguments& args, const Rect& rect,
                                      bool obey_selection, bool unused = false);
    // The disc aperture: the registered disc filter with kind 0, 1 or 2.
    static FilterStatus applySoftenFilter(const BaseImageProcessingArguments& args, const Rect& rect,
                                          bool obey_selection);
    static FilterStatus applyHighpassFilter(const BaseImageProcessingArguments& args, const Rect& rect,
                                            bool obey_selection);
    static FilterStatus applySharpenFilter(const SharpenArguments& args, const Rect& rect, bool obey_selection);

    // Unsharp mask and highpass over the cascade: `target` is copied into
    // `saved`, softened in place (with `scratch` for the vertical halves),
    // then each row combined with the saved one. A radius of 0 changes
    // nothing. The alpha twins combine the mask byte only, the user-mask
    // twins the 8-bit values of user-mask databases.
    FilterStatus Sharpen(const FilterPicture& picture, RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                         RIP::IPictureDatabase* saved, const Rect& rect, float radius, float highlight, float shadow,
                         bool red, bool green, bool blue, FilterProgress progress, bool mask);
    FilterStatus SharpenAlpha(const FilterPicture& picture, RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                              RIP::IPictureDatabase* saved, const Rect& rect, float radius, float highlight,
                              float shadow, FilterProgress progress);
    FilterStatus SharpenUserMask(const FilterPicture& picture, RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                                 RIP::IPictureDatabase* saved, const Rect& rect, float radius, float highlight,
                                 float shadow, FilterProgress progress);
    FilterStatus Highpass(const FilterPicture& picture, RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                          RIP::IPictureDatabase* saved, const Rect& rect, float radius, FilterProgress progress,
                          bool mask);
    FilterStatus HighpassAlpha(const FilterPicture& picture, RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                               RIP::IPictureDatabase* saved, const Rect& rect, float radius, FilterProgress progress);
    FilterStatus HighpassUserMask(const FilterPicture& picture, RIP::IPictureDatabase* target,
                                  RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved, const Rect& rect,
                                  float radius, FilterProgress progress);

    // The most words one row buffer of the processor may take; a larger
    // buffer counts as memory run out. Unlimited unless set.
    void SetMostRowWords(size_t words) { fMostRowWords = words; }

private:
    struct LineBuffers {
        std::vector<uint32_t> line, filter;
    };

    void Bind(const FilterPicture& picture, RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect);
    FilterStatus RunCascade(SoftenForm form, float radius, FilterProgress progress, bool mask);
    // The passes of a cascade with the progress scale and offset as set,
    // each pass advancing the offset by one step.
    FilterStatus RunPasses(SoftenForm form, const SoftenSteps& steps, bool mask);
    // The plain passes of a cascade on planes in memory, with the same words
    // and progress as the passes over the databases; the scratch database is
    // only read. `taken` is false when the planes cannot be had, and the
    // passes over the databases are then to run instead.
    FilterStatus PlainPassesInMemory(const SoftenSteps& steps, bool mask, bool& taken);
    // The same passes streamed down the rectangle on the calling thread,
    // holding only the rows their taps reach; not for a pattern.
    FilterStatus PlainPassesStreamed(const SoftenSteps& steps, bool mask, bool& taken);
    struct Combination;
    FilterStatus Difference(const Combination& how, const FilterPicture& picture, RIP::IPictureDatabase* target,
                            RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved, const Rect& rect, float radius,
                            FilterProgress progress);
    bool RowBuffer(std::vector<uint32_t>& buffer, int words) const;
    void ReportThird(float fraction) const;
    FilterStatus WholePass(SoftenForm form, int spacing, const FilterProgress& progress, bool mask);
    FilterStatus PartialPass(SoftenForm form, int spacing, float fraction, const FilterProgress& progress,
                             bool mask);
    FilterStatus PlainPass(int spacing, bool partial, int32_t weight, const FilterProgress& progress, bool mask);
    FilterStatus FormPass(SoftenForm form, int spacing, bool partial, int32_t weight,
                          const FilterProgress& progress);

    std::vector<LineBuffers> fBuffers; // one pair per thread
    int fBufferSize = 0;
    FilterPicture fPicture;
    RIP::IPictureDatabase* fSource = nullptr;
    RIP::IPictureDatabase* fScratch = nullptr;
    Rect fRect{0, 0, 0, 0};

    // The running cascade's progress: the caller's callback and the scale and
    // offset that map one pass into the whole.
    FilterProgress fWkFracProc;
    float fWkOffset = 0.0f;
    float fWkStepFactor = 1.0f;

    // The processor's progress: the share of the current third and the
    // thirds done, reported through the open progress report.
    float fThirdScale = 0.0f;
    float fThirdOffset = 0.0f;
    size_t fMostRowWords = size_t(-1);
    // Set by the processor while its saved copy already holds the work
    // rectangle: the unsharp mask and highpass then take it as it is.
    bool fSavedHoldsRect = false;
    // Where the passes in memory hand the rows of the last pass instead of
    // storing them (the unsharp mask and highpass combine them on the way),
    // and whether they did.
    std::function<bool(int row, const uint32_t* words)> fRowSink;
    bool fRowsSunk = false;
};

} // namespace Zantiq::Orvella::Imaging
