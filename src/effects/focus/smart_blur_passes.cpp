// Smart Blur's passes: the per-pixel rules, the parallel row loops over the float
// planes, and the run that chains them and writes the result into the target.
#include "effects/focus/smart_blur_passes.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <new>
#include <string>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"
#include "rip/tile.h"
#include "utility/parallel_rows.h"
#include "utility/simd_forms.h"
#include "utility/tile_memory.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace parallel_rows = Zantiq::Orvella::Utility::parallel_rows;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kNoMemoryAlert = 11;
constexpr short kProgressList = 400, kProgressTitle = 234;
constexpr int kWaitCursor = 4, kArrowCursor = -1;
// Each thread's row starts on its own cache line.
constexpr size_t kRowAlignWords = 16;

// 1/255 rounded to single precision: a colour byte's weight.
constexpr float kByteScale = float(1.0 / 255.0);

inline float AsFloat(uint32_t word) { return std::bit_cast<float>(word); }
inline uint32_t AsWord(float value) { return std::bit_cast<uint32_t>(value); }

// A colour byte as the conversions take it: scaled in single precision, then
// widened.
inline double ByteValue(uint32_t pixel, int shift) {
    return double(float((pixel >> shift) & 0xFFu) * kByteScale);
}

// A rebuilt channel: rounded to the nearest integer (halves to even) and held
// to 0..255.
inline uint32_t ChannelByte(double value) {
    const double n = std::nearbyint(value);
    if (!(n >= 0.0)) return 0;
    return n <= 255.0 ? uint32_t(n) : 255u;
}

// ---------------------------------------------------------------- row rules

void LuminanceRow(uint32_t* row, int w) {
    for (int j = 0; j < w; ++j) row[j] = AsWord(smart_blur_luminance(row[j]));
}

// The derivative along a row: forward at the first column, backward at the
// last, central in between; 0 for a row of one.
void GradientXRow(const uint32_t* in, uint32_t* out, int w) {
    if (w == 1) {
        out[0] = AsWord(0.0f);
        return;
    }
    out[0] = AsWord(AsFloat(in[1]) - AsFloat(in[0]));
    for (int j = 1; j < w - 1; ++j) out[j] = AsWord((AsFloat(in[j + 1]) - AsFloat(in[j - 1])) * 0.5f);
    out[w - 1] = AsWord(AsFloat(in[w - 1]) - AsFloat(in[w - 2]));
}

// (lower - upper) x factor, column by column.
void GradientYRow(const uint32_t* upper, const uint32_t* lower, uint32_t* out, int w, float factor) {
    for (int j = 0; j < w; ++j) out[j] = AsWord((AsFloat(lower[j]) - AsFloat(upper[j])) * factor);
}

void NormalizeRow(uint32_t* xs, uint32_t* ys, int w) {
    for (int j = 0; j < w; ++j) {
        const float x = AsFloat(xs[j]), y = AsFloat(ys[j]);
        const float s = x * x + y * y;
        const float f = s > 0.0f ? 1.0f / (std::sqrt(s) + 0.000001f) : 1.0f;
        xs[j] = AsWord(x * f);
        ys[j] = AsWord(y * f);
    }
}

void UpdateRow(uint32_t* ls, const uint32_t* xs, const uint32_t* ds, int w, float dt) {
    for (int j = 0; j < w; ++j) ls[j] = AsWord((AsFloat(xs[j]) + AsFloat(ds[j])) * dt + AsFloat(ls[j]));
}

void RecombineRow(const uint32_t* colour, uint32_t* ls, int w) {
    for (int j = 0; j < w; ++j) ls[j] = smart_blur_recombine(colour[j], AsFloat(ls[j]));
}

// ---------------------------------------------------------------- parallel loop

// The body of every pass: `row(thread, y)` for each row of `r` on the OpenMP
// team, the static schedule giving each thread one block of rows. A row that
// fails stops the others from starting; the pass then reports the failure.
template <class Row>
SmartBlurResult ForEachRow(const Rect& r, int threads, const SmartBlurProgress* progress, float step,
                           Row row) {
    std::atomic<bool> failed{false};
    float counter = 0.0f;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = r.top; y < r.bottom; ++y) {
        if (failed.load(std::memory_order_relaxed)) continue;
        if (!row(omp_get_thread_num(), y)) {
            failed.store(true, std::memory_order_relaxed);
            continue;
        }
        updateProgress(progress, step, counter);
    }
    return failed.load() ? SmartBlurResult::store_failed : SmartBlurResult::done;
}

bool Get(RIP::IPictureDatabase* db, int y, const Rect& r, uint32_t* dst) {
    return tile_store::get_row(db, y, r.left, r.right - r.left, dst);
}
bool Put(RIP::IPictureDatabase* db, int y, const Rect& r, const uint32_t* src) {
    return tile_store::put_row(db, y, r.left, r.right - r.left, src);
}

// ---------------------------------------------------------------- run helpers

// A plane of a run: a database as large as the target, holding floats; the
// tiles under the rectangle are made resident before the parallel passes read
// them. Alert 11 when it cannot be had.
RIP::IPictureDatabase* CreatePreloadedPlane(short width, short height, const Rect& r) {
    RIP::IPictureDatabase* db = tile_store::create(width, height, 0xFF000000u, RIP::tile_data_pixels, 0.0, 0.0);
    bool loaded = tile_store::live(db);
    for (int row = r.top / RIP::kTileSize; loaded && row <= (r.bottom - 1) / RIP::kTileSize; ++row)
        for (int column = r.left / RIP::kTileSize; loaded && column <= (r.right - 1) / RIP::kTileSize; ++column)
            loaded = db->load_tile(short(column), short(row), true, false, false) != nullptr;
    if (!loaded) {
        tile_store::dispose(db);
        stop_alert(kNoMemoryAlert);
        return nullptr;
    }
    return db;
}

// The four planes of a run, disposed of with it.
struct SmartBlurPlanes {
    RIP::IPictureDatabase* luminance = nullptr;
    RIP::IPictureDatabase* x = nullptr;
    RIP::IPictureDatabase* y2 = nullptr; // the y derivative of the normalised y component
    RIP::IPictureDatabase* y = nullptr;

    bool create(short width, short height, const Rect& r) {
        for (RIP::IPictureDatabase** plane : {&luminance, &x, &y2, &y}) {
            *plane = CreatePreloadedPlane(width, height, r);
            if (*plane == nullptr) return false;
        }
        return true;
    }
    ~SmartBlurPlanes() {
        for (RIP::IPictureDatabase* plane : {luminance, x, y2, y}) tile_store::dispose(plane);
    }
};

// The wait cursor and the progress bar of a run that shows them, from its
// start to its end, however it ends.
class ShownProgress {
public:
    explicit ShownProgress(bool shown) : mShown(shown) {
        if (!mShown) return;
        Registered<Picture::IDocumentWindows>::get().set_cursor(kWaitCursor);
        std::wstring title;
        (void)GetIndexString(title, kProgressList, kProgressTitle);
        wk_start(title);
    }
    ~ShownProgress() {
        if (!mShown) return;
        wk_done();
        Registered<Picture::IDocumentWindows>::get().set_cursor(kArrowCursor);
    }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

private:
    bool mShown;
};

// Writes the result rows of `r` (`resultRow(y, row)`) into the target, blended
// through the selection when `restoreMask`, reporting the running total of
// `step` after each row. The target's untouched rows go into `spare` first
// (its put(y, row) and get(y, row)), so that a row that cannot be written lets
// the rows already written be put back.
template <class ResultRow, class Spare>
SmartBlurResult CopyResult(ResultRow&& resultRow, const SmartBlurTarget& target, const Rect& r,
                           bool restoreMask, Spare&& spare,
                           const SmartBlurProgress* progress, float step) {
    RIP::IPictureDatabase* db = target.pixels.database;
    const int w = r.right - r.left;
    std::vector<uint32_t> row, untouched;
    try {
        if (!Utility::TileMemoryPrep(2ull * unsigned(w) * sizeof(uint32_t))) return SmartBlurResult::no_memory;
        row.resize(size_t(w));
        untouched.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return SmartBlurResult::no_memory;
    }
    float total = 0.0f;
    int saved = r.top; // rows [top, saved) of the target are in `spare`
    bool written = true;
    for (int y = r.top; y < r.bottom && written; ++y) {
        written = resultRow(y, row.data()) && Get(db, y, r, untouched.data()) && spare.put(y, untouched.data());
        if (!written) break;
        saved = y + 1;
        if (restoreMask)
            restore_frisket_mask(&target.pixels, short(y), r.left, short(w), row.data(), untouched.data(),
                                 Picture::kFrisketColourBlend);
        written = Put(db, y, r, row.data());
        if (written && progress != nullptr) {
            total += step;
            progress->report(total);
        }
    }
    if (written) return SmartBlurResult::done;
    for (int y = r.top; y < saved; ++y)
        if (spare.get(y, untouched.data())) (void)Put(db, y, r, untouched.data());
    return SmartBlurResult::store_failed;
}

// The spare rows of a result in a database plane.
struct SparePlane {
    RIP::IPictureDatabase* db;
    const Rect& r;
    bool put(int y, const uint32_t* row) const { return Put(db, y, r, row); }
    bool get(int y, uint32_t* row) const { return Get(db, y, r, row); }
};

// The spare rows of a result in memory.
struct SpareRows {
    std::vector<uint32_t>& words;
    const Rect& r;
    uint32_t* at(int y) const { return words.data() + size_t(y - r.top) * size_t(r.right - r.left); }
    bool put(int y, const uint32_t* row) const {
        std::copy(row, row + (r.right - r.left), at(y));
        return true;
    }
    bool get(int y, uint32_t* row) const {
        std::copy(at(y), at(y) + (r.right - r.left), row);
        return true;
    }
};

// A run's luminance, flow and recombination on planes held in memory: the same
// single-precision operations in the same order as the passes over the tile
// store, each step in two sweeps over the rows (the normalised gradient, then
// its divergence added to the luminance), each sweep shared out over the team.
class FlowInMemory {
public:
    // Has the planes; `had` is false when they are too large or the memory
    // could not be had (the passes over the tile store may still run), and
    // no_memory when the tile manager refused the room.
    SmartBlurResult make(const Rect& r, size_t mostPixels, bool& had) {
        had = false;
        mW = r.right - r.left;
        mH = r.bottom - r.top;
        mThreads = std::max(omp_get_max_threads(), 1);
        const size_t n = size_t(mW) * size_t(mH);
        if (n > mostPixels) return SmartBlurResult::done;
        const unsigned long long bytes =
            (5ull * n + (unsigned long long)(mW) * unsigned(mThreads)) * sizeof(uint32_t);
        // The tile manager is asked for the room before it is taken.
        if (!Utility::TileMemoryPrep(bytes)) {
            had = true;
            return SmartBlurResult::no_memory;
        }
        try {
            colour.resize(n);
            luminance.resize(n);
            x.resize(n);
            y.resize(n);
            spare.resize(n);
            mRows.resize(size_t(mW) * size_t(mThreads));
        } catch (const std::bad_alloc&) {
            return SmartBlurResult::done;
        }
        had = true;
        return SmartBlurResult::done;
    }

    SmartBlurResult run(RIP::IPictureDatabase* db, const Rect& r, const SmartBlurPlan& plan, SmartBlurProgress& bar,
                        const SmartBlurProgress* progress, float step) {
        for (int row = r.top; row < r.bottom; ++row)
            if (!Get(db, row, r, colour.data() + size_t(row - r.top) * size_t(mW))) return SmartBlurResult::store_failed;
        const bool team = mThreads > 1 && mH > 1;
        parallel_rows::for_each(0, mH, team, [&](int i) {
            const uint32_t* in = colour.data() + size_t(i) * size_t(mW);
            float* out = luminance.data() + size_t(i) * size_t(mW);
            for (int j = 0; j < mW; ++j) out[j] = smart_blur_luminance(in[j]);
        });
        passes(1, bar, progress, step);
        for (int s = 0; s < plan.iterations; ++s) {
            parallel_rows::for_each(0, mH, team, [&](int i) { gradient(i); });
            passes(3, bar, progress, step);
            parallel_rows::for_each(0, mH, team, [&](int i) { flow(i, plan.dt); });
            passes(3, bar, progress, step);
        }
        parallel_rows::for_each(0, mH, team, [&](int i) {
            uint32_t* pixels = colour.data() + size_t(i) * size_t(mW);
            const float* levels = luminance.data() + size_t(i) * size_t(mW);
            for (int j = 0; j < mW; ++j) pixels[j] = smart_blur_recombine(pixels[j], levels[j]);
        });
        passes(1, bar, progress, step);
        return SmartBlurResult::done;
    }

    std::vector<uint32_t> colour; // the target's pixels, then the finished ones
    std::vector<float> luminance, x, y;
    std::vector<uint32_t> spare;

private:
    // The rows above and below row i for a derivative down the rectangle, and
    // its factor: one-sided at the first and last rows, central between.
    void vertical(int i, int& above, int& below, float& factor) const {
        above = i == 0 ? i : i - 1;
        below = i == mH - 1 ? i : i + 1;
        factor = below - above == 2 ? 0.5f : 1.0f;
    }
    static void derivativeX(const float* in, float* out, int w) {
        if (w == 1) {
            out[0] = 0.0f;
            return;
        }
        out[0] = in[1] - in[0];
        for (int j = 1; j < w - 1; ++j) out[j] = (in[j + 1] - in[j - 1]) * 0.5f;
        out[w - 1] = in[w - 1] - in[w - 2];
    }
    // Row i of the normalised gradient of the luminance.
    void gradient(int i) {
        const size_t at = size_t(i) * size_t(mW);
        float* xs = x.data() + at;
        float* ys = y.data() + at;
        derivativeX(luminance.data() + at, xs, mW);
        if (mH == 1) {
            std::fill(ys, ys + mW, 0.0f);
        } else {
            int above, below;
            float factor;
            vertical(i, above, below, factor);
            const float* upper = luminance.data() + size_t(above) * size_t(mW);
            const float* lower = luminance.data() + size_t(below) * size_t(mW);
            for (int j = 0; j < mW; ++j) ys[j] = (lower[j] - upper[j]) * factor;
        }
        // The factor NormalizeRow takes, worked out for every entry and chosen
        // after (the division never traps: its divisor is at least 0.000001
        // or not a number), so that the loop runs on the vector unit.
        ORVELLA_VECTOR_LOOP
        for (int j = 0; j < mW; ++j) {
            const float gx = xs[j], gy = ys[j];
            const float s = gx * gx + gy * gy;
            const float q = 1.0f / (std::sqrt(s) + 0.000001f);
            const float f = s > 0.0f ? q : 1.0f;
            xs[j] = gx * f;
            ys[j] = gy * f;
        }
    }
    // Row i of the luminance moved by dt along the divergence of the gradient.
    void flow(int i, float dt) {
        float* dx = mRows.data() + size_t(omp_get_thread_num()) * size_t(mW);
        const size_t at = size_t(i) * size_t(mW);
        derivativeX(x.data() + at, dx, mW);
        float* ls = luminance.data() + at;
        if (mH == 1) {
            for (int j = 0; j < mW; ++j) ls[j] = (dx[j] + 0.0f) * dt + ls[j];
            return;
        }
        int above, below;
        float factor;
        vertical(i, above, below, factor);
        const float* upper = y.data() + size_t(above) * size_t(mW);
        const float* lower = y.data() + size_t(below) * size_t(mW);
        for (int j = 0; j < mW; ++j) ls[j] = (dx[j] + (lower[j] - upper[j]) * factor) * dt + ls[j];
    }
    // The progress of `count` passes, each a row at a time as the passes over
    // the tile store report it on one thread.
    void passes(int count, SmartBlurProgress& bar, const SmartBlurProgress* progress, float step) const {
        for (int p = 0; p < count; ++p) {
            float total = 0.0f;
            for (int i = 0; progress != nullptr && i < mH; ++i) {
                total += step;
                progress->report(total);
            }
            bar.next_pass();
        }
    }

    int mW = 0, mH = 0, mThreads = 1;
    std::vector<float> mRows; // one row of the x derivative per thread
};

} // namespace

// ---------------------------------------------------------------- rules

bool smart_blur_amount_valid(float amount) { return amount >= 0.0f && amount <= 1.0f; }

SmartBlurPlan smart_blur_plan(float amount) {
    SmartBlurPlan plan;
    const float t = amount * 32.0f;
    plan.iterations = std::max(int(std::ceil(t)), 4);
    plan.dt = t / float(plan.iterations);
    return plan;
}

float smart_blur_luminance(uint32_t pixel) {
    const double r = ByteValue(pixel, 16), g = ByteValue(pixel, 8), b = ByteValue(pixel, 0);
    return float(r * 65.481 + g * 128.553 + b * 24.966);
}

uint32_t smart_blur_recombine(uint32_t pixel, float luminance) {
    const double r = ByteValue(pixel, 16), g = ByteValue(pixel, 8), b = ByteValue(pixel, 0);
    const double cr = double(float(112.0 * r - 93.786 * g - 18.214 * b));
    const double cb = double(float(-37.797 * r - 74.203 * g + 112.0 * b));
    const double yn = double(luminance) * 0.00456621;
    const uint32_t red = ChannelByte((0.00625893 * cr + yn) * 255.0);
    const uint32_t green = ChannelByte((yn - 0.00153632 * cb - 0.00318811 * cr) * 255.0);
    const uint32_t blue = ChannelByte((0.00791071 * cb + yn) * 255.0);
    return (pixel & 0xFF000000u) | red << 16 | green << 8 | blue;
}

SmartBlurTarget smart_blur_target(Picture::picture* p) {
    SmartBlurTarget target;
    if (p == nullptr) return target;
    target.pixels.database = p->pixel_db.valid() ? p->pixel_db.get() : nullptr;
    target.pixels.origin_h = p->h;
    target.pixels.origin_v = p->v;
    target.pixels.is_canvas = p == Picture::canvas::GetCanvasMainBuffer();
    target.width = p->width;
    target.height = p->height;
    return target;
}

// ---------------------------------------------------------------- progress and rows

SmartBlurProgress::SmartBlurProgress(int passes) : mShare(1.0f / float(std::max(passes, 1))) {}

void SmartBlurProgress::report(float fraction) const {
    // The run cannot be interrupted: a cancel asked for here is not looked at.
    (void)wk_fraction(mOffset + fraction * mShare, true);
}

void updateProgress(const SmartBlurProgress* progress, float step, float& counter) {
    if (progress == nullptr) return;
    float now;
#pragma omp atomic capture
    {
        counter += step;
        now = counter;
    }
    if (omp_get_thread_num() == 0) progress->report(now);
}

bool ThreadRows::allocate(int width) {
    release();
    const int threads = std::max(omp_get_max_threads(), 1);
    const size_t stride = (size_t(std::max(width, 1)) + kRowAlignWords - 1) / kRowAlignWords * kRowAlignWords;
    try {
        if (!Utility::TileMemoryPrep((unsigned long long)stride * unsigned(threads) * sizeof(uint32_t)))
            return false;
        mWords.resize(stride * size_t(threads));
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    mStride = stride;
    mThreads = threads;
    return true;
}

void ThreadRows::release() {
    std::vector<uint32_t>().swap(mWords);
    mStride = 0;
    mThreads = 0;
}

// ---------------------------------------------------------------- the passes

SmartBlurResult convertRGB2Y(RIP::IPictureDatabase* colour, RIP::IPictureDatabase* luminance, const Rect& r,
                             const SmartBlurProgress* progress, float step) {
    const int w = r.right - r.left;
    ThreadRows rows;
    if (!rows.allocate(w)) return SmartBlurResult::no_memory;
    return ForEachRow(r, rows.threads(), progress, step, [&](int t, int y) {
        uint32_t* row = rows.row(t);
        if (!Get(colour, y, r, row)) return false;
        LuminanceRow(row, w);
        return Put(luminance, y, r, row);
    });
}

SmartBlurResult gradientX(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Rect& r,
                          const SmartBlurProgress* progress, float step) {
    const int w = r.right - r.left;
    ThreadRows in, out;
    if (!in.allocate(w) || !out.allocate(w)) return SmartBlurResult::no_memory;
    return ForEachRow(r, in.threads(), progress, step, [&](int t, int y) {
        // The row is read whole before it is written, so `from` may be `to`.
        if (!Get(from, y, r, in.row(t))) return false;
        GradientXRow(in.row(t), out.row(t), w);
        return Put(to, y, r, out.row(t));
    });
}

SmartBlurResult gradientY(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Rect& r,
                          const SmartBlurProgress* progress, float step) {
    const int w = r.right - r.left;
    ThreadRows upper, lower, out;
    if (!upper.allocate(w) || !lower.allocate(w) || !out.allocate(w)) return SmartBlurResult::no_memory;
    return ForEachRow(r, upper.threads(), progress, step, [&](int t, int y) {
        if (r.bottom - r.top == 1) {
            std::fill(out.row(t), out.row(t) + w, AsWord(0.0f));
            return Put(to, y, r, out.row(t));
        }
        // One-sided at the rectangle's top and bottom rows, central between.
        const int above = y == r.top ? y : y - 1;
        const int below = y == r.bottom - 1 ? y : y + 1;
        const float factor = below - above == 2 ? 0.5f : 1.0f;
        if (!Get(from, above, r, upper.row(t)) || !Get(from, below, r, lower.row(t))) return false;
        GradientYRow(upper.row(t), lower.row(t), out.row(t), w, factor);
        return Put(to, y, r, out.row(t));
    });
}

SmartBlurResult normalizeGradient(RIP::IPictureDatabase* x, RIP::IPictureDatabase* y, const Rect& r,
                                  ThreadRows& xRows, ThreadRows& yRows,
                                  const SmartBlurProgress* progress, float step) {
    const int w = r.right - r.left;
    const int threads = std::min(xRows.threads(), yRows.threads());
    if (threads == 0) return SmartBlurResult::no_memory;
    return ForEachRow(r, threads, progress, step, [&](int t, int row) {
        if (!Get(x, row, r, xRows.row(t)) || !Get(y, row, r, yRows.row(t))) return false;
        NormalizeRow(xRows.row(t), yRows.row(t), w);
        return Put(x, row, r, xRows.row(t)) && Put(y, row, r, yRows.row(t));
    });
}

SmartBlurResult updateLuminance(RIP::IPictureDatabase* luminance, RIP::IPictureDatabase* x,
                                RIP::IPictureDatabase* y2, const Rect& r, float dt, ThreadRows& lRows,
                                ThreadRows& xRows, ThreadRows& yRows,
                                const SmartBlurProgress* progress, float step) {
    const int w = r.right - r.left;
    const int threads = std::min({lRows.threads(), xRows.threads(), yRows.threads()});
    if (threads == 0) return SmartBlurResult::no_memory;
    return ForEachRow(r, threads, progress, step, [&](int t, int row) {
        if (!Get(luminance, row, r, lRows.row(t)) || !Get(x, row, r, xRows.row(t)) ||
            !Get(y2, row, r, yRows.row(t)))
            return false;
        UpdateRow(lRows.row(t), xRows.row(t), yRows.row(t), w, dt);
        return Put(luminance, row, r, lRows.row(t));
    });
}

SmartBlurResult convertYCbCr2RGB(RIP::IPictureDatabase* colour, RIP::IPictureDatabase* luminance,
                                 const Rect& r, const SmartBlurProgress* progress, float step) {
    const int w = r.right - r.left;
    ThreadRows pixels, levels;
    if (!pixels.allocate(w) || !levels.allocate(w)) return SmartBlurResult::no_memory;
    return ForEachRow(r, pixels.threads(), progress, step, [&](int t, int y) {
        if (!Get(colour, y, r, pixels.row(t)) || !Get(luminance, y, r, levels.row(t))) return false;
        RecombineRow(pixels.row(t), levels.row(t), w);
        return Put(luminance, y, r, levels.row(t));
    });
}

// ---------------------------------------------------------------- the run

SmartBlurResult smartBlur(const SmartBlurTarget& target, const Rect* rect, bool maskBySelection,
                          bool showProgress, float amount) {
    // Larger rectangles run over the tile store's planes, which can leave memory.
    constexpr size_t kMostMemoryPixels = size_t(1) << 26;
    return smartBlur(target, rect, maskBySelection, showProgress, amount, kMostMemoryPixels);
}

SmartBlurResult smartBlur(const SmartBlurTarget& target, const Rect* rect, bool maskBySelection,
                          bool showProgress, float amount, size_t mostMemoryPixels) {
    ORVELLA_ASSERT_MAIN_THREAD();
    RIP::IPictureDatabase* db = target.pixels.database;
    if (!tile_store::live(db) || rect == nullptr) return SmartBlurResult::no_target;
    if (!smart_blur_amount_valid(amount)) return SmartBlurResult::refused;
    const Rect r{std::max<int16_t>(rect->top, 0), std::max<int16_t>(rect->left, 0),
                 std::min<int16_t>(rect->bottom, target.height), std::min<int16_t>(rect->right, target.width)};
    if (r.bottom <= r.top || r.right <= r.left) return SmartBlurResult::done;

    const SmartBlurPlan plan = smart_blur_plan(amount);
    const ShownProgress shown(showProgress);
    SmartBlurProgress bar(plan.pass_count());
    const SmartBlurProgress* progress = showProgress ? &bar : nullptr;
    const float step = 1.0f / float(r.bottom - r.top);

    {
        // The planes in memory when they can be had; else those of the tile store.
        FlowInMemory flow;
        bool had = false;
        if (const SmartBlurResult made = flow.make(r, mostMemoryPixels, had); made != SmartBlurResult::done) {
            stop_alert(kNoMemoryAlert);
            return made;
        }
        if (had) {
            SmartBlurResult result = flow.run(db, r, plan, bar, progress, step);
            const int width = r.right - r.left;
            const auto resultRow = [&](int row, uint32_t* out) {
                const uint32_t* from = flow.colour.data() + size_t(row - r.top) * size_t(width);
                std::copy(from, from + width, out);
                return true;
            };
            if (result == SmartBlurResult::done)
                result = CopyResult(resultRow, target, r, maskBySelection, SpareRows{flow.spare, r}, progress, step);
            if (result != SmartBlurResult::done) stop_alert(kNoMemoryAlert);
            return result;
        }
    }
    SmartBlurPlanes planes;
    if (!planes.create(target.width, target.height, r)) return SmartBlurResult::no_memory;
    const int w = r.right - r.left;
    ThreadRows first, second, third;
    if (!first.allocate(w) || !second.allocate(w) || !third.allocate(w)) {
        stop_alert(kNoMemoryAlert);
        return SmartBlurResult::no_memory;
    }

    // Every pass must have filled its plane before the next one reads it: a
    // pass that fails ends the run before the target is written.
    SmartBlurResult result = SmartBlurResult::done;
    const auto passed = [&](SmartBlurResult outcome) {
        result = outcome;
        if (outcome != SmartBlurResult::done) return false;
        bar.next_pass();
        return true;
    };
    bool ok = passed(convertRGB2Y(db, planes.luminance, r, progress, step));
    for (int i = 0; ok && i < plan.iterations; ++i) {
        ok = passed(gradientX(planes.luminance, planes.x, r, progress, step)) &&
             passed(gradientY(planes.luminance, planes.y, r, progress, step)) &&
             passed(normalizeGradient(planes.x, planes.y, r, first, second, progress, step)) &&
             passed(gradientX(planes.x, planes.x, r, progress, step)) &&
             passed(gradientY(planes.y, planes.y2, r, progress, step)) &&
             passed(updateLuminance(planes.luminance, planes.x, planes.y2, r, plan.dt, first, second, third,
                                    progress, step));
    }
    // The target still holds the input pixels: their chroma goes back in.
    ok = ok && passed(convertYCbCr2RGB(db, planes.luminance, r, progress, step));
    // The x plane is free now; it keeps the untouched rows while they are replaced.
    const auto resultRow = [&](int row, uint32_t* out) { return Get(planes.luminance, row, r, out); };
    if (ok)
        (void)passed(CopyResult(resultRow, target, r, maskBySelection, SparePlane{planes.x, r}, progress, step));
    if (result != SmartBlurResult::done) stop_alert(kNoMemoryAlert);
    return result;
}

} // namespace Zantiq::Orvella::Effects
