// The soften engine's binding, buffers, cascade and progress, and the edge
// rule its runs are read and written under.
#include "imaging/pixel_database.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "imaging/line_batches.h"
#include "picture/picture.h"
#include "resources/alerts.h"
#include "rip/picture_database.h"
#include "utility/fixed.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Imaging {

namespace {

// Reads and writes row and column runs that may overhang a picture's edges, and drives a soften as
// a cascade of passes at doubling spacings, closed by one partial pass. A soften call binds the
// picture, the databases and the clipped rectangle to the object, derives the steps from the
// radius, sizes the per-thread line buffers and then runs the passes. The binding, the buffers and
// the progress scale are members, so one object carries one soften at a time. The run accessors at
// the end use none of that state and share one get and one put rule.
constexpr double kLn2 = 0.6931471805599453;
// The longest radius logarithm kept: beyond it every rectangle has stopped
// the cascade long before.
constexpr float kMostLog2Radius = 1000.0f;

// The C++ remainder takes the sign of `a`, so -3 on a line of 10 gives -3 and is lifted to 7. `n`
// must be above 0.
int PixelFloorMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

enum class RunKind : uint8_t { row, column, mask_row, mask_column };

bool IsColumn(RunKind kind) { return kind == RunKind::column || kind == RunKind::mask_column; }

// One run that lies inside the database: `line` is the row (or column), `at`
// the position along it.
bool RawGet(RunKind kind, RIP::IPictureDatabase* db, int line, int at, int count, unsigned int* run) {
    switch (kind) {
    case RunKind::row: return db->pb_get(short(line), short(at), short(count), run) == RIP::PixelStatus::done;
    case RunKind::column: return db->pb_get_column(short(at), short(line), short(count), run) == RIP::PixelStatus::done;
    case RunKind::mask_row:
        return db->pb_get_mask(short(line), short(at), short(count), run, 0, false) == RIP::PixelStatus::done;
    case RunKind::mask_column:
        return db->pb_get_mask_column(short(at), short(line), short(count), run, 0) == RIP::PixelStatus::done;
    }
    return false;
}

bool RawPut(RunKind kind, RIP::IPictureDatabase* db, int line, int at, int count, const unsigned int* run) {
    switch (kind) {
    case RunKind::row: return db->pb_put(short(line), short(at), short(count), run) == RIP::PixelStatus::done;
    case RunKind::column: return db->pb_put_column(short(at), short(line), short(count), run) == RIP::PixelStatus::done;
    case RunKind::mask_row:
        return db->pb_put_mask(short(line), short(at), short(count), run, 0, false) == RIP::PixelStatus::done;
    case RunKind::mask_column:
        return db->pb_put_mask_column(short(at), short(line), short(count), run, 0) == RIP::PixelStatus::done;
    }
    return false;
}

// Fills all `count` entries even where the run leaves the picture: a pattern wraps round, another
// picture repeats its edge entries. An empty run succeeds before the pointers are looked at.
bool GetUnderEdgeRule(RunKind kind, const FilterPicture& p, RIP::IPictureDatabase* db, int line, int start, int count,
                      unsigned int* run) {
    if (count <= 0) return true;
    if (db == nullptr || run == nullptr) return false;
    const int lines = IsColumn(kind) ? p.width : p.height;
    const int along = IsColumn(kind) ? p.height : p.width;
    // An empty picture has no edge entry to repeat, and a size of 0 would break both the remainder
    // and the clamp below.
    if (lines <= 0 || along <= 0) return false;
    const int l = p.pattern ? PixelFloorMod(line, lines) : std::clamp(line, 0, lines - 1);
    if (p.pattern) {
        // Round the line: the far end before the start, the beginning past the end.
        for (int done = 0; done < count;) {
            // On a line of 10, start -3 and count 5 read 3 entries from position 7, then 2 from
            // position 0. A run longer than the line goes round as often as it needs.
            const int at = PixelFloorMod(start + done, along);
            const int k = std::min(count - done, along - at);
            if (!RawGet(kind, db, l, at, k, run + done)) return false;
            done += k;
        }
        return true;
    }
    // The part inside is [a, b). On a line of 10, start -3 and count 5 give a = 0 and b = 2, so
    // two entries are read to run[3] and run[4], and run[0] to run[2] then copy run[3].
    const int a = std::max(start, 0), b = std::min(start + count, along);
    if (a >= b) {
        // Wholly outside: the nearest end entry throughout.
        unsigned int edge = 0;
        if (!RawGet(kind, db, l, std::clamp(start, 0, along - 1), 1, &edge)) return false;
        std::fill(run, run + count, edge);
        return true;
    }
    if (!RawGet(kind, db, l, a, b - a, run + (a - start))) return false;
    std::fill(run, run + (a - start), run[a - start]);
    // On a line of 10, start 8 and count 5 read run[0] and run[1], and the last three entries copy
    // run[1].
    std::fill(run + (b - start), run + count, run[b - start - 1]);
    return true;
}

// Entries off the picture are dropped and still count as success, so a caller can put back a run
// with its margins. Nothing wraps here, even for a pattern: start -3 and count 5 write only run[3]
// and run[4], to positions 0 and 1.
bool PutUnderEdgeRule(RunKind kind, const FilterPicture& p, RIP::IPictureDatabase* db, int line, int start, int count,
                      const unsigned int* run) {
    if (count <= 0) return true;
    if (db == nullptr || run == nullptr) return false;
    const int lines = IsColumn(kind) ? p.width : p.height;
    const int along = IsColumn(kind) ? p.height : p.width;
    if (line < 0 || line >= lines) return true;
    const int a = std::max(start, 0), b = std::min(start + count, along);
    if (a >= b) return true;
    return RawPut(kind, db, line, a, b - a, run + (a - start));
}

Rect ClippedToPicture(const Rect& r, const FilterPicture& p) {
    Rect out{short(std::max<int>(r.top, 0)), short(std::max<int>(r.left, 0)),
             short(std::min<int>(r.bottom, p.height)), short(std::min<int>(r.right, p.width))};
    // A rectangle wholly outside would come out inverted: left 120 and right 150 on a width of 100
    // give right 100. Raising right to 120 makes it empty, which the cascade treats as nothing to
    // do.
    if (out.bottom < out.top) out.bottom = out.top;
    if (out.right < out.left) out.right = out.left;
    return out;
}

} // namespace

// Splits the base-2 logarithm of the radius into whole passes and a fraction for the partial pass.
// A 100 x 80 rectangle with radius 6 has logarithm 2.58, so k is 2 and the fraction about 0.58.
SoftenSteps soften_steps(int width, int height, float radius) {
    SoftenSteps steps;
    // Written as a negated comparison so that a NaN radius also returns the default steps.
    if (width <= 0 || height <= 0 || !(radius > 0.0f)) return steps;
    const float half = std::min(0.5f * float(width), 0.5f * float(height));
    // The shorter side limits the whole passes: 80 gives half 40 and kmax 5. A side of 1 gives
    // half 0.5 and kmax -1, so k can be negative.
    const int kmax = Utility::truefloor(std::log(double(half)) / kLn2);
    float lr = float(std::log(double(radius)) / kLn2);
    // A radius below 1 has a negative logarithm and is treated as radius 1, which leaves k at 0 or
    // less.
    if (lr < 0.0f) lr = 0.0f;
    lr = std::min(lr, kMostLog2Radius);
    steps.k = std::min<int16_t>(int16_t(kmax), Utility::truefloor(lr));
    // When the rectangle limits k, this can exceed 1: radius 100 on 100 x 80 has logarithm 6.64
    // and k 5, so the raw fraction is 1.64 and the one below is held at 1.
    steps.raw_fraction = lr - float(steps.k);
    steps.fraction = std::min(steps.raw_fraction, 1.0f);
    return steps;
}

// Gives each filter thread a pair of buffers of at least `n` entries. The length never shrinks on
// success, so asking for less, or for more threads, keeps the larger size.
bool CPixelDatabase::AssureBuffers(int n) {
    const size_t threads = size_t(filter_threads());
    if (fBufferSize >= n && fBuffers.size() >= threads) return true;
    const int size = std::max(n, fBufferSize);
    // The old buffers are freed before the new ones are made, so both sets are not held at once.
    // After a failure the object has no buffers and size 0, and the next call tries again.
    fBuffers.clear();
    fBufferSize = 0;
    try {
        std::vector<LineBuffers> made(threads);
        for (LineBuffers& b : made) {
            b.line.assign(size_t(std::max(size, 0)), 0u);
            b.filter.assign(size_t(std::max(size, 0)), 0u);
        }
        fBuffers = std::move(made);
    } catch (const std::bad_alloc&) {
        return false;
    }
    fBufferSize = size;
    return true;
}

// Stores the pointers as given, so both databases must outlive the use of this binding. The
// rectangle kept is the clipped one, from which the pass counts and buffer sizes are derived.
void CPixelDatabase::Bind(const FilterPicture& picture, RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch,
                          const Rect& rect) {
    fPicture = picture;
    fSource = source;
    fScratch = scratch;
    fRect = ClippedToPicture(rect, picture);
}

// Makes the buffers ahead of time for the longer side of the clipped rectangle. The binding stays
// in place even when this returns false.
bool CPixelDatabase::Init(const FilterPicture& picture, RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch,
                          const Rect& rect) {
    Bind(picture, source, scratch, rect);
    return AssureBuffers(std::max(fRect.right - fRect.left, fRect.bottom - fRect.top) + 200);
}

bool CPixelDatabase::Init(const Picture::picture& picture, const Picture::picture_database& source,
                          const Picture::picture_database& scratch, const Rect& rect) {
    return Init(FilterPicture{picture.width, picture.height, picture.is_pattern}, source.get(), scratch.get(),
                rect);
}

// Maps one pass's share onto the whole cascade. With k = 3 the factor is 0.25, so halfway through
// the second pass reports 0.5 x 0.25 + 0.25 = 0.375.
void CPixelDatabase::FracProc(float fraction) const {
    if (fWkFracProc) fWkFracProc(fraction * fWkStepFactor + fWkOffset);
}

// A margin of one and a quarter radii, rounded down, plus one pixel: radius 10 gives 12.5, then
// 12, then 13.
int CPixelDatabase::SoftenSidebearing(float radius) {
    if (radius == 0.0f) return 0;
    return Utility::truefloor(float(double(radius) + 0.25 * double(radius))) + 1;
}

FilterStatus CPixelDatabase::RunCascade(SoftenForm form, float radius, FilterProgress progress, bool mask) {
    const int w = fRect.right - fRect.left, h = fRect.bottom - fRect.top;
    // Tested before the databases, so a radius of 0 or an empty rectangle reports done even with
    // null pointers.
    if (!(radius > 0.0f) || w <= 0 || h <= 0) return FilterStatus::done;
    if (fSource == nullptr || fScratch == nullptr) return FilterStatus::store_failed;
    const SoftenSteps steps = soften_steps(w, h, radius);
    // Every buffer the passes need is had before the first pass, so a
    // shortage changes nothing.
    int need = std::max(w, h) + 200;
    // The plain form may need room for the partial pass's spacing on both sides of a line, which
    // can exceed the fixed margin.
    if (form == SoftenForm::plain) need = std::max(need, std::max(w, h) + 2 * steps.partial_spacing());
    if (!AssureBuffers(need)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    fWkFracProc = std::move(progress);
    fWkOffset = 0.0f;
    // There are k whole passes and one partial pass, hence k + 1 equal shares. For k = -1 only the
    // partial pass runs, and the test avoids dividing by zero.
    fWkStepFactor = steps.k >= 0 ? 1.0f / float(steps.k + 1) : 1.0f;
    return RunPasses(form, steps, mask);
}

// Tries the plain form's combined routes first, then falls back to one pass at a time. `taken`
// tells whether a route did the work; its status counts only then. A route that declines must
// leave the pixels as they were, because the next one starts again from the first pass.
FilterStatus CPixelDatabase::RunPasses(SoftenForm form, const SoftenSteps& steps, bool mask) {
    if (form == SoftenForm::plain) {
        bool taken = false;
        // One thread streams the rows through the passes; a team shares out
        // each pass's lines over planes of the whole rectangle.
        FilterStatus status = FilterStatus::done;
        if (filter_threads() == 1 && !fPicture.pattern) status = PlainPassesStreamed(steps, mask, taken);
        if (!taken) status = PlainPassesInMemory(steps, mask, taken);
        if (taken) return status;
    }
    const FilterProgress frac = [this](float f) { FracProc(f); };
    // With k = 3 the spacings are 1, 2 and 4. A failed pass ends the cascade at once, and the
    // offset moves on only after a pass succeeds.
    for (int i = 0; i < steps.k; ++i) {
        if (const FilterStatus s = WholePass(form, 1 << i, frac, mask); s != FilterStatus::done) return s;
        fWkOffset += fWkStepFactor;
    }
    // Runs even when the fraction is 0, as for a radius that is an exact power of two within the
    // limit.
    const FilterStatus s = PartialPass(form, steps.partial_spacing(), steps.fraction, frac, mask);
    fWkOffset += fWkStepFactor;
    return s;
}

FilterStatus CPixelDatabase::Soften(const FilterPicture& picture, RIP::IPictureDatabase* source,
                                    RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                                    FilterProgress progress, bool mask) {
    return SoftenAs(SoftenForm::plain, picture, source, scratch, rect, radius, std::move(progress), mask);
}

FilterStatus CPixelDatabase::MaskedSoften(const FilterPicture& picture, RIP::IPictureDatabase* source,
                                          RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                                          FilterProgress progress) {
    return SoftenAs(SoftenForm::masked, picture, source, scratch, rect, radius, std::move(progress), false);
}

FilterStatus CPixelDatabase::SoftenAlpha(const FilterPicture& picture, RIP::IPictureDatabase* source,
                                         RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                                         FilterProgress progress) {
    return SoftenAs(SoftenForm::alpha, picture, source, scratch, rect, radius, std::move(progress), false);
}

FilterStatus CPixelDatabase::SoftenUserMask(const FilterPicture& picture, RIP::IPictureDatabase* source,
                                            RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                                            FilterProgress progress) {
    return SoftenAs(SoftenForm::user_mask, picture, source, scratch, rect, radius, std::move(progress), false);
}

// Common path of the four public forms. It binds afresh on each call and the cascade sizes the
// buffers itself, so no earlier Init is needed.
FilterStatus CPixelDatabase::SoftenAs(SoftenForm form, const FilterPicture& picture, RIP::IPictureDatabase* source,
                                      RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                                      FilterProgress progress, bool mask) {
    Bind(picture, source, scratch, rect);
    return RunCascade(form, radius, std::move(progress), mask);
}

bool CPixelDatabase::PBGetExtended(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start, int count,
                                   unsigned int* run) {
    return GetUnderEdgeRule(RunKind::row, p, db, row, start, count, run);
}
bool CPixelDatabase::PBPutExtended(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start, int count,
                                   const unsigned int* run) {
    return PutUnderEdgeRule(RunKind::row, p, db, row, start, count, run);
}
// For columns, `start` and `count` run down the rows, and the column number itself is clamped or
// wrapped against the width.
bool CPixelDatabase::PBGetExtendedColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column, int start,
                                         int count, unsigned int* run) {
    return GetUnderEdgeRule(RunKind::column, p, db, column, start, count, run);
}
bool CPixelDatabase::PBPutExtendedColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column, int start,
                                         int count, const unsigned int* run) {
    return PutUnderEdgeRule(RunKind::column, p, db, column, start, count, run);
}
bool CPixelDatabase::PBGetExtendedMask(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start,
                                       int count, unsigned int* run) {
    return GetUnderEdgeRule(RunKind::mask_row, p, db, row, start, count, run);
}
bool CPixelDatabase::PBPutExtendedMask(const FilterPicture& p, RIP::IPictureDatabase* db, int row, int start,
                                       int count, const unsigned int* run) {
    return PutUnderEdgeRule(RunKind::mask_row, p, db, row, start, count, run);
}
bool CPixelDatabase::PBGetExtendedMaskColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column,
                                             int start, int count, unsigned int* run) {
    return GetUnderEdgeRule(RunKind::mask_column, p, db, column, start, count, run);
}
bool CPixelDatabase::PBPutExtendedMaskColumn(const FilterPicture& p, RIP::IPictureDatabase* db, int column,
                                             int start, int count, const unsigned int* run) {
    return PutUnderEdgeRule(RunKind::mask_column, p, db, column, start, count, run);
}

} // namespace Zantiq::Orvella::Imaging
