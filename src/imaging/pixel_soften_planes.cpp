// The plain soften cascade on planes held in memory, with the same taps, edge
// rule and progress as the passes over the databases: for a thread team the
// whole reach of the passes loaded once and stored back once, on one thread
// the rows streamed through the passes holding only the rows their taps reach.
#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/line_batches.h"
#include "imaging/pixel_database.h"
#include "imaging/soften_kernels.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Imaging {

namespace Kernels = SoftenKernels;

namespace {

// Planes above this many words are left to the passes over the databases.
constexpr size_t kMostPlaneWords = size_t(1) << 28;

int FloorMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// A rectangle of words in memory, addressed by picture coordinates.
struct Plane {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<uint32_t> words;
    void make(int left, int top, int right, int bottom) {
        x0 = left;
        y0 = top;
        width = std::max(0, right - left);
        height = std::max(0, bottom - top);
        words.assign(size_t(width) * size_t(height), 0u);
    }
    uint32_t* row(int y) { return words.data() + size_t(y - y0) * size_t(width); }
    uint32_t* at(int x, int y) { return row(y) + (x - x0); }
};

// n words from `from` to `to`; nothing for n of 0 (an empty plane has no words).
void CopyWords(uint32_t* to, const uint32_t* from, int n) {
    if (n > 0) std::memcpy(to, from, size_t(n) * sizeof(uint32_t));
}

bool GetRun(RIP::IPictureDatabase* db, int row, int column, int count, uint32_t* run) {
    return count <= 0 || db->pb_get(short(row), short(column), short(count), run) == RIP::PixelStatus::done;
}

} // namespace

FilterStatus CPixelDatabase::PlainPassesInMemory(const SoftenSteps& steps, bool mask, bool& taken) {
    taken = false;
    const int W = fPicture.width, H = fPicture.height;
    const int left = fRect.left, top = fRect.top, right = fRect.right, bottom = fRect.bottom;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || fSource == nullptr || fScratch == nullptr) return FilterStatus::done;
    const bool pattern = fPicture.pattern;
    // The widest spacing of the cascade: the partial pass's (the whole ones are narrower).
    const int reach = steps.partial_spacing();

    // The source plane: the columns the vertical halves filter and every row
    // they reach; the scratch plane: the rectangle's rows and every column the
    // horizontal halves read (round the whole line for a pattern).
    Plane source, scratch;
    const int sx0 = std::max(0, left - reach), sx1 = std::min(W, right + reach);
    const int sy0 = pattern ? 0 : std::max(0, top - reach), sy1 = pattern ? H : std::min(H, bottom + reach);
    const int tx0 = pattern ? 0 : sx0, tx1 = pattern ? W : sx1;
    const size_t words = size_t(sx1 - sx0) * size_t(sy1 - sy0) + size_t(tx1 - tx0) * size_t(h);
    if (words > kMostPlaneWords) return FilterStatus::done;
    try {
        source.make(sx0, sy0, sx1, sy1);
        scratch.make(tx0, top, tx1, bottom);
    } catch (const std::bad_alloc&) {
        return FilterStatus::done;
    }
    if (!AssureBuffers(std::max(w, h) + 2 * reach)) return FilterStatus::done;
    taken = true;

    // The scratch beside the rectangle keeps what it held: a partial pass
    // reaches past the columns its own vertical half writes. Inside the
    // rectangle the first vertical half writes before anything reads.
    for (int y = sy0; y < sy1; ++y)
        if (!GetRun(fSource, y, sx0, sx1 - sx0, source.row(y))) return FilterStatus::store_failed;
    for (int y = top; y < bottom; ++y)
        if (!GetRun(fScratch, y, tx0, left - tx0, scratch.row(y)) ||
            !GetRun(fScratch, y, right, tx1 - right, scratch.at(right, y)))
            return FilterStatus::store_failed;

    const auto fold = [pattern](int v, int n) { return pattern ? FloorMod(v, n) : std::clamp(v, 0, n - 1); };
    const FilterProgress frac = [this](float f) { FracProc(f); };
    const auto pass = [&](int s, bool partial, int32_t weight) {
        const float step = partial ? 1.0f / float(w + h) : 1.0f / float(h + w + 2 * s);
        float running = 0.0f;
        const auto report = [&]() {
            frac(running);
            running += step;
        };
        // Vertical half: the source's columns into the scratch, row by row; a
        // whole pass also does the s columns beside the rectangle.
        const int vx0 = partial ? left : std::max(0, left - s), vx1 = partial ? right : std::min(W, right + s);
        const auto down = [&](int i, int) {
            const int y = top + i;
            const uint32_t* a = source.at(vx0, fold(y - s, H));
            const uint32_t* c = source.at(vx0, y);
            const uint32_t* b = source.at(vx0, fold(y + s, H));
            uint32_t* out = scratch.at(vx0, y);
            const int n = vx1 - vx0;
            if (mask) {
                for (int j = 0; j < n; ++j) out[j] = Kernels::tap_all_bytes(a[j], c[j], b[j]);
            } else {
                for (int j = 0; j < n; ++j) out[j] = Kernels::plain_tap(a[j], c[j], b[j], false);
            }
            return true;
        };
        (void)run_line_batches(h, down, [](int) {});
        const int columns = partial ? w : w + 2 * s;
        for (int i = 0; i < columns; ++i) report();

        // Horizontal half: the scratch's rows, read under the edge rule, back
        // into the source, blended with the pass's input for a partial pass.
        const auto across = [&](int i, int thread) {
            const int y = top + i;
            LineBuffers& buffers = fBuffers[size_t(thread)];
            uint32_t* run = buffers.line.data();
            uint32_t* filtered = buffers.filter.data();
            const uint32_t* line = scratch.row(y);
            const int n = w + 2 * s, first = left - s;
            // The part inside the plane is copied whole; the ends follow the rule.
            const int inside0 = std::clamp(tx0, first, first + n), inside1 = std::clamp(tx1, inside0, first + n);
            for (int x = first; x < inside0; ++x) run[x - first] = line[fold(x, W) - tx0];
            CopyWords(run + (inside0 - first), line + (inside0 - tx0), inside1 - inside0);
            for (int x = inside1; x < first + n; ++x) run[x - first] = line[fold(x, W) - tx0];
            Kernels::plain_line(run, filtered, w, s, mask);
            uint32_t* out = source.at(left, y);
            if (partial) Kernels::blend_line(out, filtered, w, weight, mask);
            CopyWords(out, filtered, w);
            return true;
        };
        (void)run_line_batches(h, across, [&](int) { report(); });
    };

    for (int i = 0; i < steps.k; ++i) {
        pass(1 << i, false, 0);
        fWkOffset += fWkStepFactor;
    }
    pass(steps.partial_spacing(), true, Kernels::blend_weight(std::clamp(steps.fraction, 0.0f, 1.0f)));
    fWkOffset += fWkStepFactor;

    fRowsSunk = bool(fRowSink);
    for (int y = top; y < bottom; ++y) {
        const bool stored = fRowSink ? fRowSink(y, source.at(left, y))
                                     : fSource->pb_put(short(y), short(left), short(w), source.at(left, y)) ==
                                           RIP::PixelStatus::done;
        if (!stored) return FilterStatus::store_failed;
    }
    return FilterStatus::done;
}

// The cascade streamed down the rectangle for a picture that is no pattern:
// each pass keeps only the rows of its input its taps still reach (a ring of
// 2s + 1 rows), takes a row as soon as the pass before has made the last row
// it needs, and the last pass writes its rows straight into the source. The
// rows above and below the rectangle, and the columns beside it, are the
// source's own throughout; the scratch beside the rectangle is kept in two
// strips, written and read in each row's order of passes as the passes over
// the databases do. Runs on the calling thread.
FilterStatus CPixelDatabase::PlainPassesStreamed(const SoftenSteps& steps, bool mask, bool& taken) {
    taken = false;
    const int W = fPicture.width, H = fPicture.height;
    const int left = fRect.left, top = fRect.top, right = fRect.right, bottom = fRect.bottom;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || fSource == nullptr || fScratch == nullptr || fPicture.pattern)
        return FilterStatus::done;
    const int reach = steps.partial_spacing();
    struct Step {
        int s;
        bool partial;
        int32_t weight;
        int lag; // rows this pass runs behind the first
    };
    std::vector<Step> passes;
    for (int i = 0; i < steps.k; ++i) passes.push_back({1 << i, false, 0, 0});
    passes.push_back({reach, true, Kernels::blend_weight(std::clamp(steps.fraction, 0.0f, 1.0f)), 0});
    const int P = int(passes.size());
    for (int p = 1; p < P; ++p) passes[size_t(p)].lag = passes[size_t(p - 1)].lag + passes[size_t(p)].s;

    const int sx0 = std::max(0, left - reach), sx1 = std::min(W, right + reach), sw = sx1 - sx0;
    const int sy0 = std::max(0, top - reach), sy1 = std::min(H, bottom + reach);
    const int leftSide = left - sx0, rightSide = sx1 - right, sides = leftSide + rightSide;
    Plane above, below, scratchSides, sourceSides;
    std::vector<Plane> rings(static_cast<size_t>(P)); // ring p: the rectangle's rows of pass p's input
    std::vector<uint32_t> trow, run, out;
    try {
        above.make(sx0, sy0, sx1, top);
        below.make(sx0, bottom, sx1, sy1);
        scratchSides.make(0, top, sides, bottom);
        sourceSides.make(0, top, sides, bottom);
        for (int p = 0; p < P; ++p) rings[size_t(p)].make(sx0, 0, sx1, std::min(h, 2 * passes[size_t(p)].s + 1));
        trow.assign(size_t(sw), 0u);
        run.assign(size_t(w + 2 * reach), 0u);
        out.assign(size_t(w), 0u);
    } catch (const std::bad_alloc&) {
        return FilterStatus::done;
    }
    taken = true;
    fRowsSunk = bool(fRowSink);

    for (int y = sy0; y < top; ++y)
        if (!GetRun(fSource, y, sx0, sw, above.row(y))) return FilterStatus::store_failed;
    for (int y = bottom; y < sy1; ++y)
        if (!GetRun(fSource, y, sx0, sw, below.row(y))) return FilterStatus::store_failed;
    for (int y = top; y < bottom; ++y)
        if (!GetRun(fScratch, y, sx0, leftSide, scratchSides.row(y)) ||
            !GetRun(fScratch, y, right, rightSide, scratchSides.row(y) + leftSide))
            return FilterStatus::store_failed;

    // The progress the passes over the databases report, pass after pass,
    // handed out in order as the rows are made.
    std::vector<float> reports;
    {
        float offset = fWkOffset;
        for (const Step& pass : passes) {
            const int lines = (pass.partial ? w : w + 2 * pass.s) + h;
            const float step = pass.partial ? 1.0f / float(w + h) : 1.0f / float(h + w + 2 * pass.s);
            float running = 0.0f;
            for (int i = 0; i < lines; ++i) {
                reports.push_back(running * fWkStepFactor + offset);
                running += step;
            }
            offset += fWkStepFactor;
        }
        fWkOffset = offset;
    }
    size_t reported = 0;
    const auto reportThrough = [&](size_t n) {
        for (; reported < std::min(n, reports.size()); ++reported)
            if (fWkFracProc) fWkFracProc(reports[reported]);
    };

    const auto slot = [&](int p, int y) {
        Plane& ring = rings[size_t(p)];
        return ring.words.data() + size_t((y - top) % ring.height) * size_t(sw);
    };
    // Row r of pass p's input, r inside the picture.
    const auto input = [&](int p, int r) -> const uint32_t* {
        if (r < top) return above.row(r);
        if (r >= bottom) return below.row(r);
        return slot(p, r);
    };
    const auto produce = [&](int p, int y) {
        const Step& pass = passes[size_t(p)];
        const int s = pass.s;
        const uint32_t* a = input(p, std::clamp(y - s, 0, H - 1));
        const uint32_t* c = input(p, y);
        const uint32_t* b = input(p, std::clamp(y + s, 0, H - 1));
        // The scratch row: its strips beside the rectangle, the vertical half
        // between vx0 and vx1.
        uint32_t* sidesRow = scratchSides.row(y);
        CopyWords(trow.data(), sidesRow, leftSide);
        CopyWords(trow.data() + (right - sx0), sidesRow + leftSide, rightSide);
        const int vx0 = pass.partial ? left : std::max(0, left - s), vx1 = pass.partial ? right : std::min(W, right + s);
        {
            const int o = vx0 - sx0, n = vx1 - vx0;
            uint32_t* t = trow.data() + o;
            if (mask) {
                for (int j = 0; j < n; ++j) t[j] = Kernels::tap_all_bytes(a[o + j], c[o + j], b[o + j]);
            } else {
                for (int j = 0; j < n; ++j) t[j] = Kernels::plain_tap(a[o + j], c[o + j], b[o + j], false);
            }
        }
        if (!pass.partial) {
            CopyWords(sidesRow + (vx0 - sx0), trow.data() + (vx0 - sx0), left - vx0);
            CopyWords(sidesRow + leftSide, trow.data() + (right - sx0), vx1 - right);
        }
        // Horizontal half, the run read under the edge rule.
        const uint32_t* line = trow.data();
        const int first = left - s;
        if (first >= 0 && right + s <= W) {
            line = trow.data() + (first - sx0);
        } else {
            // Past an end of the picture the end entry repeats.
            const int n = w + 2 * s, in0 = std::max(first, 0), in1 = std::min(first + n, W);
            if (in0 > first) std::fill(run.begin(), run.begin() + (in0 - first), trow[size_t(-sx0)]);
            CopyWords(run.data() + (in0 - first), trow.data() + (in0 - sx0), in1 - in0);
            if (in1 < first + n) std::fill(run.begin() + (in1 - first), run.begin() + n, trow[size_t(W - 1 - sx0)]);
            line = run.data();
        }
        const bool last = p == P - 1;
        uint32_t* dst = last ? out.data() : slot(p + 1, y) + leftSide;
        Kernels::plain_line(line, dst, w, s, mask);
        if (pass.partial) Kernels::blend_line(c + leftSide, dst, w, pass.weight, mask);
        if (last) return fRowSink ? fRowSink(y, dst) : fSource->pb_put(short(y), short(left), short(w), dst) == RIP::PixelStatus::done;
        // The next pass's input row keeps the source's columns beside the rectangle.
        uint32_t* next = slot(p + 1, y);
        const uint32_t* original = sourceSides.row(y);
        CopyWords(next, original, leftSide);
        CopyWords(next + (right - sx0), original + leftSide, rightSide);
        return true;
    };

    int loaded = top;
    const auto loadThrough = [&](int r) {
        for (; loaded <= std::min(r, bottom - 1); ++loaded) {
            uint32_t* row = slot(0, loaded);
            if (!GetRun(fSource, loaded, sx0, sw, row)) return false;
            uint32_t* original = sourceSides.row(loaded);
            CopyWords(original, row, leftSide);
            CopyWords(original + leftSide, row + (right - sx0), rightSide);
        }
        return true;
    };
    const size_t work = size_t(P) * size_t(h);
    size_t made = 0;
    for (int t = top; t < bottom + passes.back().lag; ++t) {
        if (!loadThrough(t + passes[0].s)) return FilterStatus::store_failed;
        for (int p = 0; p < P; ++p) {
            const int y = t - passes[size_t(p)].lag;
            if (y < top || y >= bottom) continue;
            if (!produce(p, y)) return FilterStatus::store_failed;
            ++made;
        }
        reportThrough(reports.size() * made / work);
    }
    reportThrough(reports.size());
    return FilterStatus::done;
}

} // namespace Zantiq::Orvella::Imaging
