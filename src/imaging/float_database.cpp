// The float database: its binding and buffers, the soften passes over
// single-precision values, the highpass around them, and the two filters of a
// 3 x 3 window (line map and hysteresis threshold) done in place in batches of
// rows whose neighbours are kept as read.
#include "imaging/float_database.h"

#include <algorithm>
#include <bit>
#include <new>

#include "imaging/line_batches.h"
#include "imaging/pixel_database.h"
#include "picture/database_handle.h"
#include "resources/alerts.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Imaging {

namespace {

// Coordinates and counts are narrowed to 16 bits, so the rectangle must lie within that range. Any
// status but done counts as a failure.
bool FloatRowGet(RIP::IPictureDatabase* db, int row, int column, int count, uint32_t* words) {
    return db->pb_get(short(row), short(column), short(count), words) == RIP::PixelStatus::done;
}
bool FloatRowPut(RIP::IPictureDatabase* db, int row, int column, int count, const uint32_t* words) {
    return db->pb_put(short(row), short(column), short(count), words) == RIP::PixelStatus::done;
}
// The column helpers take the column first, while the database call still takes the row first;
// keep the swap when changing either.
bool FloatColumnGet(RIP::IPictureDatabase* db, int column, int row, int count, uint32_t* words) {
    return db->pb_get_column(short(row), short(column), short(count), words) == RIP::PixelStatus::done;
}
bool FloatColumnPut(RIP::IPictureDatabase* db, int column, int row, int count, const uint32_t* words) {
    return db->pb_put_column(short(row), short(column), short(count), words) == RIP::PixelStatus::done;
}

// The bits are reinterpreted, not converted: the word 0x3F800000 becomes 1.0f. The database itself
// only sees 32-bit words.
void WordsToFloats(const uint32_t* words, float* values, int n) {
    for (int i = 0; i < n; ++i) values[i] = std::bit_cast<float>(words[i]);
}
void FloatsToWords(const float* values, uint32_t* words, int n) {
    for (int i = 0; i < n; ++i) words[i] = std::bit_cast<uint32_t>(values[i]);
}

// One line of the [1 2 1] / 4 tap at spacing s, in the written order of
// single-precision operations: an end's missing neighbour is the line's
// first or last value.
void FloatSoftenLine(const float* in, float* out, int n, int s, bool vertical) {
    // Reading both ends needs at least one value; Pass returns early for an empty rectangle.
    const float first = in[0], last = in[n - 1];
    for (int i = 0; i < n; ++i) {
        const float c = in[i];
        // Near the start the right neighbour can be missing as well when the spacing is wide: with
        // n = 4 and s = 3, value 1 would need value 4 and takes the last one instead.
        if (i < s) {
            const float r = i + s < n ? in[i + s] : last;
            out[i] = ((2.0f * c + first) + r) * 0.25f;
        } else if (i >= n - s) {
            out[i] = ((2.0f * c + last) + in[i - s]) * 0.25f;
        } else if (vertical) {
            out[i] = ((2.0f * c + in[i - s]) + in[i + s]) * 0.25f;
        } else {
            out[i] = ((2.0f * c + in[i + s]) + in[i - s]) * 0.25f;
        }
    }
}

// The rows of one batch of the window filters, with the row above and the
// row below them as they were before the batch was written.
constexpr int kWindowBatch = kLinesPerBatch;

} // namespace

// The databases are borrowed, not owned, and must outlive any later pass. They and the rectangle
// are stored before the allocation, so after a failure the new binding stands with no buffers, and
// Pass tries again to make them.
bool CFloatDatabase::Bind(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect) {
    fBuffers.clear();
    fSource = source;
    fScratch = scratch;
    fRect = rect;
    // The longer side is used because one set of buffers serves both the columns and the rows: a
    // rectangle of 300 by 200 needs 300 entries. The 0 keeps an inverted rectangle from giving a
    // negative size.
    const int n = std::max({rect.right - rect.left, rect.bottom - rect.top, 0});
    try {
        // The sets are built in a local vector, so a failure halfway frees those already made and
        // leaves the member empty.
        std::vector<LineBuffers> made(static_cast<size_t>(filter_threads()));
        for (LineBuffers& b : made) {
            b.words.assign(size_t(n), 0u);
            b.in.assign(size_t(n), 0.0f);
            b.out.assign(size_t(n), 0.0f);
        }
        fBuffers = std::move(made);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CFloatDatabase::Init(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect) {
    return Bind(source, scratch, rect);
}

// Only the raw pointers are kept, so the caller's handles must keep both databases alive while
// passes run.
bool CFloatDatabase::Init(const Picture::picture_database& source, const Picture::picture_database& scratch, const Rect& rect) {
    return Bind(source.get(), scratch.get(), rect);
}

int CFloatDatabase::SoftenSidebearing(float radius) { return CPixelDatabase::SoftenSidebearing(radius); }

// Maps a stage's own fraction into its share of the whole operation: with a factor of 0.25 and an
// offset of 0.5, a stage that is 0.4 done reports 0.6.
void CFloatDatabase::FracProc2(float fraction) const {
    if (fWkFracProc) fWkFracProc(fraction * fWkFactor + fWkOffset);
}

// One separable soften pass: each column goes from the source to the scratch, then each row from
// the scratch back to the source. The source keeps its old values throughout the column stage,
// which is what lets a partial pass blend against them.
FilterStatus CFloatDatabase::Pass(int s, bool partial, float fraction, const FilterProgress& progress) {
    const int left = fRect.left, top = fRect.top, w = fRect.right - fRect.left, h = fRect.bottom - fRect.top;
    // An empty rectangle or a negative spacing is a finished pass, even with no databases bound;
    // the null check comes after it.
    if (w <= 0 || h <= 0 || s < 0) return FilterStatus::done;
    if (fSource == nullptr || fScratch == nullptr) return FilterStatus::store_failed;
    // Buffers for a thread count that grew since the binding.
    if (fBuffers.size() < size_t(filter_threads()) && !Bind(fSource, fScratch, fRect)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float step = 1.0f / float(w + h);
    float running = 0.0f;
    // Columns and rows share this counter, giving w + h equal steps. It reports before it adds, so
    // the first report is 0 and the last falls one step short of 1. The counter has no lock and
    // relies on these calls coming one at a time.
    const auto done = [&](int) {
        if (progress) progress(running);
        running += step;
    };
    const auto column = [&](int i, int thread) {
        LineBuffers& b = fBuffers[size_t(thread)];
        if (!FloatColumnGet(fSource, left + i, top, h, b.words.data())) return false;
        WordsToFloats(b.words.data(), b.in.data(), h);
        FloatSoftenLine(b.in.data(), b.out.data(), h, s, true);
        FloatsToWords(b.out.data(), b.words.data(), h);
        return FloatColumnPut(fScratch, left + i, top, h, b.words.data());
    };
    // The rows may start only once every column is in the scratch. A failure up to here leaves the
    // source unchanged; a failure among the rows leaves some of them softened.
    if (!run_line_batches(w, column, done)) return FilterStatus::store_failed;
    const auto row = [&](int i, int thread) {
        LineBuffers& b = fBuffers[size_t(thread)];
        if (!FloatRowGet(fScratch, top + i, left, w, b.words.data())) return false;
        WordsToFloats(b.words.data(), b.in.data(), w);
        FloatSoftenLine(b.in.data(), b.out.data(), w, s, false);
        if (partial) {
            // Row i of the source is written only at the end of this same step, so it still holds
            // its values from before the pass. The words and input buffers can be reused because
            // the softened row is already in the output buffer.
            if (!FloatRowGet(fSource, top + i, left, w, b.words.data())) return false;
            WordsToFloats(b.words.data(), b.in.data(), w);
            // At f = 0.25 an old value of 0.4 softened to 0.8 becomes 0.5.
            for (int j = 0; j < w; ++j) b.out[size_t(j)] = b.in[size_t(j)] + (b.out[size_t(j)] - b.in[size_t(j)]) * f;
        }
        FloatsToWords(b.out.data(), b.words.data(), w);
        return FloatRowPut(fSource, top + i, left, w, b.words.data());
    };
    return run_line_batches(h, row, done) ? FilterStatus::done : FilterStatus::store_failed;
}

FilterStatus CFloatDatabase::SoftenConvolution(int spacing, const FilterProgress& progress) {
    return Pass(spacing, false, 0.0f, progress);
}

FilterStatus CFloatDatabase::InterpolatedSoftenConvolution(int spacing, float fraction,
                                                           const FilterProgress& progress) {
    return Pass(spacing, true, fraction, progress);
}

// Runs k whole passes with doubling spacing, then one partial pass for the rest of the radius. For
// k = 3 the whole passes use spacings 1, 2 and 4. The caller sets the progress scale and offset
// first.
FilterStatus CFloatDatabase::Cascade(float radius) {
    const SoftenSteps steps = soften_steps(fRect.right - fRect.left, fRect.bottom - fRect.top, radius);
    const FilterProgress frac = [this](float v) { FracProc2(v); };
    for (int i = 0; i < steps.k; ++i) {
        if (const FilterStatus s = Pass(1 << i, false, 0.0f, frac); s != FilterStatus::done) return s;
        // Only whole passes move the offset on; after the partial pass it is left to the caller to
        // do so.
        fWkOffset += fWkFactor;
    }
    return Pass(steps.partial_spacing(), true, steps.fraction, frac);
}

FilterStatus CFloatDatabase::Soften(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect,
                                    float radius, FilterProgress progress) {
    // Binding comes before the radius test, so even a radius of 0 leaves this rectangle bound for
    // the single-pass methods.
    if (!Bind(source, scratch, rect)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Written as a negation so that a radius that is not a number also changes nothing.
    if (!(radius > 0.0f) || w <= 0 || h <= 0) return FilterStatus::done;
    const SoftenSteps steps = soften_steps(w, h, radius);
    fWkFracProc = std::move(progress);
    fWkOffset = 0.0f;
    // The cascade has k + 1 stages, the partial pass being the last, so k = 3 gives each a quarter
    // of the progress.
    fWkFactor = steps.k >= 0 ? 1.0f / float(steps.k + 1) : 1.0f;
    return Cascade(radius);
}

// Serves as the first and the last stage of Highpass. The copy moves the words without converting
// them; the combination reads the softened row and the saved row and writes over the source.
FilterStatus CFloatDatabase::HighpassRows(RIP::IPictureDatabase* saved, bool combine, float amount) {
    const int left = fRect.left, top = fRect.top, w = fRect.right - fRect.left, h = fRect.bottom - fRect.top;
    const auto row = [&](int i, int thread) {
        LineBuffers& b = fBuffers[size_t(thread)];
        if (!combine) {
            return FloatRowGet(fSource, top + i, left, w, b.words.data()) &&
                   FloatRowPut(saved, top + i, left, w, b.words.data());
        }
        if (!FloatRowGet(fSource, top + i, left, w, b.words.data())) return false;
        WordsToFloats(b.words.data(), b.in.data(), w);
        if (!FloatRowGet(saved, top + i, left, w, b.words.data())) return false;
        // The output buffer first receives the saved values and is then overwritten in place. With
        // an amount of 1, a saved 0.7 and a softened 0.6 give (0.5 - 0.6) + 0.7 = 0.6.
        WordsToFloats(b.words.data(), b.out.data(), w);
        for (int j = 0; j < w; ++j)
            b.out[size_t(j)] = (0.5f - b.in[size_t(j)]) * amount + b.out[size_t(j)];
        FloatsToWords(b.out.data(), b.words.data(), w);
        return FloatRowPut(fSource, top + i, left, w, b.words.data());
    };
    const auto done = [&](int i) {
        if (fWkFracProc) fWkFracProc(float(i) / float(h) * fWkFactor + fWkOffset);
    };
    return run_line_batches(h, row, done) ? FilterStatus::done : FilterStatus::store_failed;
}

FilterStatus CFloatDatabase::Highpass(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                                      const Rect& rect, float radius, float amount, FilterProgress progress) {
    if (!Bind(source, scratch, rect)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!(radius > 0.0f) || w <= 0 || h <= 0) return FilterStatus::done;
    // HighpassRows uses the source and the saved database without a check of its own, so null ones
    // must be turned away here.
    if (source == nullptr || scratch == nullptr || saved == nullptr) return FilterStatus::store_failed;
    const SoftenSteps steps = soften_steps(w, h, radius);
    fWkFracProc = std::move(progress);
    fWkOffset = 0.0f;
    // The stages are the copy, k whole passes, the partial pass and the combination: k + 3 in all,
    // so a sixth each for k = 3.
    fWkFactor = 1.0f / float(steps.k + 3);
    // The copy has to come first, since the cascade overwrites the source in place.
    if (const FilterStatus s = HighpassRows(saved, false, amount); s != FilterStatus::done) return s;
    fWkOffset += fWkFactor;
    if (const FilterStatus s = Cascade(radius); s != FilterStatus::done) return s;
    // Accounts for the partial pass, which Cascade leaves uncounted.
    fWkOffset += fWkFactor;
    return HighpassRows(saved, true, amount);
}

// Runs a 3 x 3 rule in place. The rule receives the rows above, at and below as read, and must
// fill w results. A non-null database is bound without a scratch, so the single soften passes
// report store_failed until a scratch is bound again.
template <class Rule> FilterStatus CFloatDatabase::WindowRows(RIP::IPictureDatabase* db, const Rect& rect, Rule rule) {
    if (db == nullptr) return FilterStatus::done;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) {
        (void)Bind(db, nullptr, rect);
        return FilterStatus::done;
    }
    // The window of a batch: the row above it, its rows and the row below,
    // read before any of them is written, and the batch's results.
    std::vector<uint32_t> rows;
    std::vector<float> window, results;
    const int batch = std::min(h, kWindowBatch);
    // Turns a failed allocation into false, so that it shares one exit with a failed Bind.
    const bool made = Bind(db, nullptr, rect) && [&] {
        try {
            rows.assign(size_t(batch + 2) * size_t(w), 0u);
            window.assign(size_t(batch + 2) * size_t(w), 0.0f);
            results.assign(size_t(batch) * size_t(w), 0.0f);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }();
    if (!made) {
        // Everything is released before the alert is shown, the line buffers included.
        rows = {};
        window = {};
        results = {};
        fBuffers.clear();
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    // The whole operation's progress, one step per row: this filter is not a
    // stage of a soften, so no earlier scale or offset applies.
    fWkFactor = 1.0f;
    fWkOffset = 0.0f;
    const float step = 1.0f / float(h);
    float running = 0.0f;
    const auto done = [&](int) {
        FracProc2(running);
        running += step;
    };
    const auto at = [&](int slot) { return window.data() + size_t(slot) * size_t(w); };
    const int top = rect.top, bottom = rect.bottom, left = rect.left;
    // With batches of 4 over rows 0 to 9, the first reads row 0 twice and then rows 1 to 4. The
    // second keeps rows 3 and 4 and reads 5 to 8. The last keeps 7 and 8, reads 9 and repeats it
    // as the row below.
    for (int first = top; first < bottom; first += batch) {
        const int n = std::min(batch, bottom - first);
        // Slots 0 and 1 come from the previous batch's last two slots (its
        // last row and the row below it, both as read); the first batch reads
        // its row above (the first row again).
        const int kept = first == top ? 0 : 2;
        // (every batch but the last is whole).
        if (kept == 2) std::copy(at(batch), at(batch) + 2 * size_t(w), at(0));
        // Slot j holds row first - 1 + j, clamped to the rectangle.
        const auto read = [&](int j, int) {
            const int slot = j + kept;
            const int y = std::clamp(first - 1 + slot, top, bottom - 1);
            uint32_t* words = rows.data() + size_t(slot) * size_t(w);
            if (!FloatRowGet(db, y, left, w, words)) return false;
            WordsToFloats(words, at(slot), w);
            return true;
        };
        // All reads of a batch finish before its first write, because a written row is a neighbour
        // of the next. Reading reports no progress; only computed rows count.
        if (!run_line_batches(n + 2 - kept, read, [](int) {})) return FilterStatus::store_failed;
        const auto compute = [&](int j, int) {
            float* out = results.data() + size_t(j) * size_t(w);
            rule(at(j), at(j + 1), at(j + 2), out, w);
            // The word row of the slot is free again after reading and now carries the result. The
            // float window stays untouched, so rows computed alongside and the next batch still
            // see the old values.
            uint32_t* words = rows.data() + size_t(j + 1) * size_t(w);
            FloatsToWords(out, words, w);
            return FloatRowPut(db, first + j, left, w, words);
        };
        if (!run_line_batches(n, compute, done)) return FilterStatus::store_failed;
    }
    return FilterStatus::done;
}

FilterStatus CFloatDatabase::EdgeDetect(RIP::IPictureDatabase* db, const Rect& rect, float gain, FilterProgress progress) {
    if (db == nullptr || gain == 0.0f) return FilterStatus::done;
    fWkFracProc = std::move(progress);
    return WindowRows(db, rect, [gain](const float* prev, const float* cur, const float* next, float* out, int w) {
        for (int i = 0; i < w; ++i) {
            // At the left and right edges the pixel's own column stands in for the missing one.
            const int a = std::max(i - 1, 0), b = std::min(i + 1, w - 1);
            // Eight times the centre less its eight neighbours, so a flat area gives 0 and a pixel
            // darker than its surroundings goes negative.
            float v = (((((((-(cur[a] + prev[a]) - next[a]) + 8.0f * cur[i]) - prev[i]) - next[i]) - cur[b]) -
                        prev[b]) - next[b]) * gain;
            // Folds the response: 0 becomes 1 (white), -0.4 becomes 0.6, and anything below -1
            // ends at 0. A response above 0.62 is not shifted, so 0.7 stays 0.7 and larger ones
            // stop at 1.
            if (v <= 0.62f) v += 1.0f;
            out[i] = v >= 1.0f ? kMaxLuminanceValue : (v >= 0.0f ? v : 0.0f);
        }
    });
}

FilterStatus CFloatDatabase::HysteresisThreshold(RIP::IPictureDatabase* db, const Rect& rect, float pixel_threshold,
                                                 float neighbour_threshold, FilterProgress progress) {
    fWkFracProc = std::move(progress);
    const float t1 = pixel_threshold, t2 = neighbour_threshold;
    return WindowRows(db, rect, [t1, t2](const float* prev, const float* cur, const float* next, float* out, int w) {
        for (int i = 0; i < w; ++i) {
            const int a = std::max(i - 1, 0), b = std::min(i + 1, w - 1);
            // The comparisons are strict. With thresholds 0.8 and 0.5, a 0.9 among neighbours of
            // 0.6 turns white, but one neighbour of exactly 0.5 leaves it at 0.9. At an edge the
            // repeated row or column makes the pixel its own neighbour. Old values are tested, so
            // white does not spread from pixel to pixel.
            const bool white = cur[i] > t1 && prev[a] > t2 && prev[i] > t2 && prev[b] > t2 && cur[a] > t2 &&
                               cur[b] > t2 && next[a] > t2 && next[i] > t2 && next[b] > t2;
            out[i] = white ? kMaxLuminanceValue : cur[i];
        }
    });
}

} // namespace Zantiq::Orvella::Imaging
