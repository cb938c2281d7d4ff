// The single passes of the pixel soften: a vertical half from the data into
// the scratch and a horizontal half back, line by line on the worker threads,
// in the plain form (runs read under the edge rule, reaching `spacing` past
// the rectangle) and the masked, alpha and user-mask forms (runs read within
// the rectangle), each whole or blended in by a partial-pass weight.
#include <algorithm>

#include "imaging/line_batches.h"
#include "imaging/pixel_database.h"
#include "imaging/soften_kernels.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Imaging {

namespace Kernels = SoftenKernels;

namespace {

// The running fraction of one pass: reported before it grows by a step.
struct PassProgress {
    // Held by reference, so the caller's progress function must outlive the pass; an empty one is
    // skipped while the fraction still grows.
    const FilterProgress& to;
    float step;
    float running = 0.0f;
    // The first line reports 0 and the last one step short of the pass's end. The sum is a plain
    // float with no lock here, so two calls must not overlap.
    void line() {
        if (to) to(running);
        running += step;
    }
};

float PassFraction(float fraction) { return std::clamp(fraction, 0.0f, 1.0f); }

} // namespace

// A whole pass has nothing to blend, so the weight of 0 is never used. The mask flag reaches the
// plain form alone; the other forms fix their bytes by themselves.
FilterStatus CPixelDatabase::WholePass(SoftenForm form, int spacing, const FilterProgress& progress, bool mask) {
    return form == SoftenForm::plain ? PlainPass(spacing, false, 0, progress, mask)
                                     : FormPass(form, spacing, false, 0, progress);
}

// The fraction is clamped before it becomes a weight, so 1.3 counts as 1.0 and a negative one as
// 0.
FilterStatus CPixelDatabase::PartialPass(SoftenForm form, int spacing, float fraction,
                                         const FilterProgress& progress, bool mask) {
    const int32_t weight = Kernels::blend_weight(PassFraction(fraction));
    return form == SoftenForm::plain ? PlainPass(spacing, true, weight, progress, mask)
                                     : FormPass(form, spacing, true, weight, progress);
}

// The data stays unchanged until every column has been filtered into the scratch, so the vertical
// half reads only the pass's input. The horizontal half then overwrites the data row by row.
FilterStatus CPixelDatabase::PlainPass(int s, bool partial, int32_t weight, const FilterProgress& progress,
                                       bool mask) {
    const int left = fRect.left, top = fRect.top, w = fRect.right - fRect.left, h = fRect.bottom - fRect.top;
    // Tested before the stores, so an empty rectangle or a negative spacing counts as done even
    // when a store is missing.
    if (w <= 0 || h <= 0 || s < 0) return FilterStatus::done;
    if (fSource == nullptr || fScratch == nullptr) return FilterStatus::store_failed;
    // The longest run is the longer side plus s words at each end: for w 100, h 60 and s 4 that is
    // 108. This must come before the batches, whose lines index fBuffers by thread.
    if (!AssureBuffers(std::max(w, h) + 2 * s)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    // One step for each line of both halves. With w 100, h 60 and s 4 a whole pass has 108 columns
    // and 60 rows, so steps of 1/168; a partial pass has 1/160.
    PassProgress report{progress, partial ? 1.0f / float(w + h) : 1.0f / float(h + w + 2 * s)};
    const auto done = [&report](int) { report.line(); };

    // Vertical half: columns of the data into the scratch; a whole pass also
    // does the s columns beside the rectangle, for the horizontal half to read.
    const int x0 = partial ? left : left - s, columns = partial ? w : w + 2 * s;
    const auto column = [&](int i, int thread) {
        const int x = x0 + i;
        // A column off the picture has nothing to store but still succeeds, so the batches go on.
        // With left 2 and s 4, x0 is -2 and the first two columns are skipped.
        if (x < 0 || x >= fPicture.width) return true;
        LineBuffers& b = fBuffers[size_t(thread)];
        // The run starts s rows above the rectangle and ends s below it, so that each of the h
        // results has both its taps.
        if (!PBGetExtendedColumn(fPicture, fSource, x, top - s, h + 2 * s, b.line.data())) return false;
        Kernels::plain_line(b.line.data(), b.filter.data(), h, s, mask);
        return PBPutExtendedColumn(fPicture, fScratch, x, top, h, b.filter.data());
    };
    // Stopping here leaves the data untouched, as only the scratch has been written; a failure in
    // the horizontal half can leave some rows already replaced.
    if (!run_line_batches(columns, column, done)) return FilterStatus::store_failed;

    // Horizontal half: rows of the scratch back into the data, blended with
    // the pass's input for a partial pass.
    const uint32_t bytes = mask ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const auto row = [&](int i, int thread) {
        const int y = top + i;
        LineBuffers& b = fBuffers[size_t(thread)];
        // A partial pass has not written the s columns at each side itself, so there the run picks
        // up what the scratch already held.
        if (!PBGetExtended(fPicture, fScratch, y, left - s, w + 2 * s, b.line.data())) return false;
        Kernels::plain_line(b.line.data(), b.filter.data(), w, s, mask);
        if (partial) {
            // The filter is finished with the line buffer, so it is reused for the input. Row y of
            // the data still holds that input, because each row writes back only itself.
            if (!PBGetExtended(fPicture, fSource, y, left, w, b.line.data())) return false;
            for (int j = 0; j < w; ++j)
                b.filter[size_t(j)] = Kernels::blend_words(b.line[size_t(j)], b.filter[size_t(j)], weight, bytes);
        }
        return PBPutExtended(fPicture, fSource, y, left, w, b.filter.data());
    };
    return run_line_batches(h, row, done) ? FilterStatus::done : FilterStatus::store_failed;
}

// Works in the same order as PlainPass, but both halves stay inside the rectangle: no columns
// beside it are filtered and no run is longer than a side.
FilterStatus CPixelDatabase::FormPass(SoftenForm form, int s, bool partial, int32_t weight,
                                      const FilterProgress& progress) {
    const int left = fRect.left, top = fRect.top, w = fRect.right - fRect.left, h = fRect.bottom - fRect.top;
    if (w <= 0 || h <= 0 || s < 0) return FilterStatus::done;
    if (fSource == nullptr || fScratch == nullptr) return FilterStatus::store_failed;
    // No room for 2 * s is needed, since the runs do not reach past the rectangle.
    if (!AssureBuffers(std::max(w, h))) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    // The user mask goes through the mask calls for both stores and both directions; the other
    // forms use the ordinary word calls.
    const bool values = form == SoftenForm::user_mask;
    // The kernel is given just the n words of the run, so it has to deal itself with taps that
    // fall past either end.
    const auto filter = [form](const uint32_t* in, uint32_t* out, int n, int spacing) {
        switch (form) {
        case SoftenForm::masked: Kernels::masked_line(in, out, n, spacing); break;
        case SoftenForm::alpha: Kernels::alpha_line(in, out, n, spacing); break;
        // The callers here send the plain form to PlainPass. If it came in, it would get the
        // user-mask kernel but the ordinary word calls.
        default: Kernels::user_mask_line(in, out, n, spacing); break;
        }
    };
    // Takes the pass's input first and the filtered word second. Alpha blends the top byte and the
    // user mask the lowest, while the masked form has a blend of its own.
    const auto blend = [form, weight](uint32_t s_word, uint32_t f_word) {
        switch (form) {
        case SoftenForm::masked: return Kernels::masked_blend(s_word, f_word, weight);
        case SoftenForm::alpha: return Kernels::blend_words(s_word, f_word, weight, 0xFF000000u);
        default: return Kernels::blend_words(s_word, f_word, weight, 0x000000FFu);
        }
    };
    // Whole and partial passes share this step, as both filter exactly w columns and h rows.
    PassProgress report{progress, 1.0f / float(w + h)};
    const auto done = [&report](int) { report.line(); };

    const auto column = [&](int i, int thread) {
        const int x = left + i;
        LineBuffers& b = fBuffers[size_t(thread)];
        const bool read = values ? PBGetExtendedMaskColumn(fPicture, fSource, x, top, h, b.line.data())
                                 : PBGetExtendedColumn(fPicture, fSource, x, top, h, b.line.data());
        if (!read) return false;
        filter(b.line.data(), b.filter.data(), h, s);
        return values ? PBPutExtendedMaskColumn(fPicture, fScratch, x, top, h, b.filter.data())
                      : PBPutExtendedColumn(fPicture, fScratch, x, top, h, b.filter.data());
    };
    if (!run_line_batches(w, column, done)) return FilterStatus::store_failed;

    const auto row = [&](int i, int thread) {
        const int y = top + i;
        LineBuffers& b = fBuffers[size_t(thread)];
        // The store is a parameter because a partial pass reads the same row twice: from the
        // scratch to filter, then from the data to blend.
        const auto get = [&](RIP::IPictureDatabase* db, uint32_t* run) {
            return values ? PBGetExtendedMask(fPicture, db, y, left, w, run)
                          : PBGetExtended(fPicture, db, y, left, w, run);
        };
        if (!get(fScratch, b.line.data())) return false;
        filter(b.line.data(), b.filter.data(), w, s);
        if (partial) {
            if (!get(fSource, b.line.data())) return false;
            for (int j = 0; j < w; ++j) b.filter[size_t(j)] = blend(b.line[size_t(j)], b.filter[size_t(j)]);
        }
        return values ? PBPutExtendedMask(fPicture, fSource, y, left, w, b.filter.data())
                      : PBPutExtended(fPicture, fSource, y, left, w, b.filter.data());
    };
    return run_line_batches(h, row, done) ? FilterStatus::done : FilterStatus::store_failed;
}

// Runs one whole pass at the given spacing; a cascade has to call it once for each spacing, in
// order.
FilterStatus CPixelDatabase::SoftenConvolution(int spacing, const FilterProgress& progress, bool mask) {
    return PlainPass(spacing, false, 0, progress, mask);
}
FilterStatus CPixelDatabase::InterpolatedSoftenConvolution(int spacing, float fraction,
                                                           const FilterProgress& progress, bool mask) {
    return PartialPass(SoftenForm::plain, spacing, fraction, progress, mask);
}
FilterStatus CPixelDatabase::MaskedSoftenConvolution(int spacing, const FilterProgress& progress) {
    return FormPass(SoftenForm::masked, spacing, false, 0, progress);
}
// The false only fills PartialPass's mask parameter, which this form never reads; the alpha and
// user-mask versions below do the same.
FilterStatus CPixelDatabase::InterpolatedMaskedSoftenConvolution(int spacing, float fraction,
                                                                 const FilterProgress& progress) {
    return PartialPass(SoftenForm::masked, spacing, fraction, progress, false);
}
FilterStatus CPixelDatabase::SoftenAlphaConvolution(int spacing, const FilterProgress& progress) {
    return FormPass(SoftenForm::alpha, spacing, false, 0, progress);
}
FilterStatus CPixelDatabase::InterpolatedSoftenAlphaConvolution(int spacing, float fraction,
                                                                const FilterProgress& progress) {
    return PartialPass(SoftenForm::alpha, spacing, fraction, progress, false);
}
FilterStatus CPixelDatabase::SoftenUserMaskConvolution(int spacing, const FilterProgress& progress) {
    return FormPass(SoftenForm::user_mask, spacing, false, 0, progress);
}
FilterStatus CPixelDatabase::InterpolatedSoftenUserMaskConvolution(int spacing, float fraction,
                                                                   const FilterProgress& progress) {
    return PartialPass(SoftenForm::user_mask, spacing, fraction, progress, false);
}

} // namespace Zantiq::Orvella::Imaging
