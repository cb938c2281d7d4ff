// The plain soften cascade on planes held in memory: the part of the source
// the passes read and the part of the scratch they write are loaded once, every
// pass runs on them with the same taps and edge rule as the passes over the
// databases, and the rectangle is stored back once at the end.
#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/line_batches.h"
#include "imaging/pixel_database.h"
#include "imaging/soften_kernels.h"
#include "rip/picture_database.h"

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

bool GetRun(IPictureDatabase* db, int row, int column, int count, uint32_t* run) {
    return count <= 0 || db->pb_get(short(row), short(column), short(count), run) == PixelStatus::done;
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
    const uint32_t bytes = mask ? 0xFFFFFFFFu : 0x00FFFFFFu;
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
            std::memcpy(run + (inside0 - first), line + (inside0 - tx0), size_t(inside1 - inside0) * sizeof(uint32_t));
            for (int x = inside1; x < first + n; ++x) run[x - first] = line[fold(x, W) - tx0];
            Kernels::plain_line(run, filtered, w, s, mask);
            uint32_t* out = source.at(left, y);
            if (partial) {
                for (int j = 0; j < w; ++j) out[j] = Kernels::blend_words(out[j], filtered[j], weight, bytes);
            } else {
                std::memcpy(out, filtered, size_t(w) * sizeof(uint32_t));
            }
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

    for (int y = top; y < bottom; ++y)
        if (fSource->pb_put(short(y), short(left), short(w), source.at(left, y)) != PixelStatus::done)
            return FilterStatus::store_failed;
    return FilterStatus::done;
}

} // namespace Zantiq::Orvella::Imaging
