// Match Palette: the weights checked, then the colour match of the target's
// rectangle to the whole of the source picture.
#include "effects/tonal/match_palette_effect.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "imaging/colour_match.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// Measures a reference picture's channel means and deviations in YCbCr and moves a target
// rectangle's pixels towards them. colour_match_to_picture and the effect's execute both turn the
// user's weights into blend weights and spread factors, then hand over to
// colour_match_to_statistics. That function reads the whole rectangle into memory, measures it,
// transforms it there and writes it back row by row, so reading and measuring are over before the
// first write. execute also keeps the measured statistics in its record, which a run without a
// source depends on.
bool MatchPaletteWithin(float v, float low, float high) { return v >= low && v <= high; }

// Every row of `area` of `db` in YCbCr, row after row; false when a row
// could not be read.
bool MatchPaletteReadYCbCr(RIP::IPictureDatabase* db, const Rect& area, std::vector<uint32_t>& out) {
    // `out` must already hold width x height pixels, since rows are written straight into its
    // storage and it is never grown here.
    const int width = area.right - area.left;
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = out.data() + size_t(y - area.top) * size_t(width);
        if (!tile_store::get_row(db, y, area.left, width, row)) return false;
        for (int x = 0; x < width; ++x) row[x] = Imaging::rgb_to_ycbcr(row[x]);
    }
    return true;
}

Imaging::YCbCrStatistics MatchPaletteMeasure(const std::vector<uint32_t>& pixels) {
    // The pixels are walked twice because a deviation is taken about the mean: the sums must be
    // complete and the means finished before the squares are added.
    Imaging::YCbCrMeasure measure;
    measure.addSums(pixels.data(), pixels.size());
    measure.finishMeans();
    measure.addSquares(pixels.data(), pixels.size());
    return measure.finish();
}

} // namespace

bool match_palette_arguments_valid(const MatchPaletteArguments& a) {
    // The stored statistics count only when there is no source: with one, execute measures afresh,
    // so old or non-finite values do not refuse the run.
    bool statistics = a.referenceKnown;
    const Imaging::YCbCrStatistics reference = a.reference();
    for (int k = 0; k < 3; ++k)
        statistics = statistics && std::isfinite(reference.mean[k]) && std::isfinite(reference.deviation[k]);
    return (a.source != nullptr || statistics) && MatchPaletteWithin(a.color, 0.0f, 1.0f) &&
           MatchPaletteWithin(a.colorVariance, -1.0f, 1.0f) && MatchPaletteWithin(a.brightness, 0.0f, 1.0f) &&
           MatchPaletteWithin(a.brightnessVariance, -1.0f, 1.0f) && MatchPaletteWithin(a.amount, 0.0f, 1.0f);
}

bool measure_match_reference(Picture::picture* reference, Imaging::YCbCrStatistics& out) {
    RIP::IPictureDatabase* source = reference != nullptr ? reference->pixel_db.get() : nullptr;
    if (source == nullptr || reference->width <= 0 || reference->height <= 0) return false;
    std::vector<uint32_t> refPixels;
    try {
        // Each side is widened before multiplying, so the product is not formed in int, where a
        // large picture could overflow.
        refPixels.resize(size_t(reference->width) * size_t(reference->height));
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // Rect lists top, left, bottom, right, so height comes before width.
    const Rect whole{0, 0, reference->height, reference->width};
    if (!MatchPaletteReadYCbCr(source, whole, refPixels)) return false;
    out = MatchPaletteMeasure(refPixels);
    return true;
}

bool colour_match_to_picture(Picture::picture* reference, IEffectArguments& args, const Rect& area, bool maskResult,
                             double lumaAmount, double lumaVariance, double chromaAmount, double chromaVariance,
                             double amount) {
    if (args.database == nullptr || area.right <= area.left || area.bottom <= area.top) return false;
    // The reference is measured whole before the target changes: a picture
    // matched to itself keeps its own statistics.
    Imaging::YCbCrStatistics theirs;
    if (!measure_match_reference(reference, theirs)) return false;
    // The overall amount scales the weights and the variances alike. With luma amount 0.8,
    // variance -0.4 and amount 0.5, the weight is 0.4 and the factor 1 - 0.2 = 0.8. Amount 0 gives
    // weights of 0 and factors of 1, which ask for no change.
    return colour_match_to_statistics(theirs, args, area, maskResult, lumaAmount * amount, 1.0 + lumaVariance * amount,
                                      chromaAmount * amount, 1.0 + chromaVariance * amount);
}

bool colour_match_to_statistics(const Imaging::YCbCrStatistics& reference, IEffectArguments& args, const Rect& area,
                                bool maskResult, double lumaWeight, double lumaFactor, double chromaWeight,
                                double chromaFactor) {
    RIP::IPictureDatabase* target = args.database;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (target == nullptr || width <= 0 || height <= 0) return false;
    std::vector<uint32_t> pixels, untouched;
    try {
        pixels.resize(size_t(width) * size_t(height));
        // One row is enough here, because the selection blend works on a single row at a time.
        if (maskResult) untouched.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // The full area is read before any row is written, so a failed read leaves the target as it
    // was.
    if (!MatchPaletteReadYCbCr(target, area, pixels)) return false;
    // Measured over the whole rectangle even when a selection masks the result: the selection
    // limits where the change shows, not what is measured.
    const Imaging::YCbCrStatistics own = MatchPaletteMeasure(pixels);
    const Imaging::YCbCrStatistics wanted =
        Imaging::blended_statistics(own, reference, lumaWeight, lumaFactor, chromaWeight, chromaFactor);
    Imaging::transfer_ycbcr(pixels.data(), pixels.size(), own, wanted);
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = pixels.data() + size_t(y - area.top) * size_t(width);
        for (int x = 0; x < width; ++x) row[x] = Imaging::ycbcr_to_rgb(row[x]);
        if (maskResult) {
            // `pixels` now holds the matched colours, so the blend needs the original row from the
            // target, which still has it because this row has not been written yet.
            if (!tile_store::get_row(target, y, area.left, width, untouched.data())) continue;
            restore_frisket_mask(args.originH, args.originV, args.isCanvas, short(y), area.left, short(width), row,
                                 untouched.data(), Picture::kFrisketColourBlend);
        }
        // A row that cannot be written leaves the result partial: the pass
        // fails, and the effects manager puts back what it wrote.
        if (!tile_store::put_row(target, y, area.left, width, row)) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
    }
    return true;
}

bool MatchPaletteEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = MatchPaletteArguments::of(args);
    if (a == nullptr || rect == nullptr || !match_palette_arguments_valid(*a)) return false;
    // The header alone goes to the match: the target and its place.
    IEffectArguments target(*a);
    // Only the local copy gets the picture's database; the caller's record keeps its null. If both
    // are missing, the match below returns false.
    if (target.database == nullptr && target.targetPicture != nullptr)
        target.database = target.targetPicture->pixel_db.get();
    // The source is measured whole before the target changes (a picture
    // matched to itself keeps its own statistics), and kept for the line.
    if (a->source != nullptr) {
        // Cleared first so that a failed measurement cannot leave an earlier source's statistics
        // marked as known, which record() would then write out.
        a->referenceKnown = false;
        Imaging::YCbCrStatistics measured;
        if (!measure_match_reference(a->source, measured)) return false;
        a->setReference(measured);
        a->referenceKnown = true;
    }
    const double amount = a->amount;
    // A variance of -1 at full amount gives a factor of 0, flattening the spread; +1 gives 2,
    // doubling it.
    return colour_match_to_statistics(a->reference(), target, *rect, maskBySelection, a->brightness * amount,
                                      1.0 + a->brightnessVariance * amount, a->color * amount,
                                      1.0 + a->colorVariance * amount);
}

} // namespace Zantiq::Orvella::Effects
