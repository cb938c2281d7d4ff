// Building a working grain from a paper (resampling, tone mapping, row
// repetition, inversion, statistics) and reading runs of it, straight or
// turned about the grain's centre.
#include "content/types/paper_grain.h"

#include "content/types/base_paper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// A floored remainder: into 0 .. size - 1 for any a.
inline int32_t WrapInto(int32_t a, int32_t size) {
    // C++ remainders take the sign of the dividend, so -3 % 8 gives -3 and is lifted to 5. The
    // size must be above zero, which the callers check before they sample.
    const int32_t r = a % size;
    return r < 0 ? r + size : r;
}

// The Lagrange cubic through the neighbours -1, 0, +1, +2 at 256 phases, in
// units of 1/8192.
struct CubicWeights {
    int w[256][4];
    CubicWeights() {
        for (int i = 0; i < 256; ++i) {
            const double d = i / 256.0;
            const int w0 = int(-(8192.0 / 6.0) * d * (d - 1) * (d - 2));
            const int w1 = int(4096.0 * (d + 1) * (d - 1) * (d - 2));
            const int w2 = int(-4096.0 * d * (d + 1) * (d - 2));
            w[i][0] = w0;
            w[i][1] = w1;
            w[i][2] = w2;
            // The last weight takes what the truncated others leave, so the four add up to exactly
            // 8192 and a flat area keeps its value. Phase 128 gives -512, 4608, 4608, -512.
            w[i][3] = 8192 - w0 - w1 - w2;
        }
    }
};

const CubicWeights& Cubic() {
    static const CubicWeights table;
    return table;
}

// 16.16 ratio a / b.
inline int32_t FixRatio(int a, int b) {
    // Widened to 64 bits because a shifted left by 16 leaves 32 bits once a reaches 32768. The
    // quotient is truncated: 100 / 150 gives 43690.
    return int32_t((int64_t(a) << 16) / b);
}

} // namespace

// The source must be readable from one value before its start to two values past the last index
// reached; ResampleGrain pads its line for this. Results are 32 times the grain value (8192 /
// 256), so 255 becomes 8160 and a short has room for the cubic's overshoot.
void CubicInterpolation_Horizontal(const unsigned char* source, int step, short* out, short count) {
    const CubicWeights& c = Cubic();
    for (int j = 0; j < count; ++j) {
        // The high 16 bits of the position are the source index and the next 8 bits the phase.
        // With a step of 43690, j = 10 gives 436900: index 6, phase 170.
        const int32_t p = int32_t(int64_t(j) * step);
        const int k = p >> 16;
        const int* w = c.w[(p >> 8) & 255];
        const int sum = w[0] * source[k - 1] + w[1] * source[k] + w[2] * source[k + 1] + w[3] * source[k + 2];
        out[j] = short(sum >> 8); // floored division by 256
    }
}

void CubicInterpolation_Vertical(const short* row0, const short* row1, const short* row2,
                                 const short* row3, int phase, unsigned char* out, short count) {
    const int* w = Cubic().w[phase & 255];
    for (int j = 0; j < count; ++j) {
        const int64_t sum = int64_t(w[0]) * row0[j] + int64_t(w[1]) * row1[j] + int64_t(w[2]) * row2[j] +
                            int64_t(w[3]) * row3[j] + 131072;
        const int64_t v = sum >= 0 ? sum / 262144 : -((-sum + 262143) / 262144);
        out[j] = static_cast<unsigned char>(std::clamp<int64_t>(v, 0, 255));
    }
}

// Null means either that nothing could be made or that the size would not change; in both cases
// columns and rows are left as they were, so the caller can go on with its source. A returned
// array belongs to the caller and is freed with delete[].
unsigned char* ResampleGrain(const unsigned char* source, int width, int height, float scale,
                             unsigned long& columns, unsigned long& rows) {
    if (source == nullptr || width <= 0 || height <= 0) return nullptr;
    // The sizes stay floats until they are range checked, because converting an outsized float to
    // int16_t is undefined. The check is written as a negated condition so that a NaN scale fails
    // it too.
    const float scaledHeight = std::floor(float(height) * scale + 0.5f);
    const float scaledWidth = std::floor(float(width) * scale + 0.5f);
    // A scale that leaves no pixel, or more than a 16-bit size holds, is not made.
    if (!(scaledHeight >= 1.0f && scaledHeight <= 32767.0f && scaledWidth >= 1.0f && scaledWidth <= 32767.0f))
        return nullptr;
    const int16_t newHeight = int16_t(scaledHeight);
    const int16_t newWidth = int16_t(scaledWidth);
    // A small scale change can round back to the same size: 100 pixels at 1.002 stay 100.
    if (newHeight == height && newWidth == width) return nullptr;

    std::vector<short> window[4];
    std::vector<unsigned char> line;
    unsigned char* result = nullptr;
    try {
        for (auto& row : window) row.resize(std::size_t(newWidth) + 1);
        // Three extra values hold the wrapped neighbours, one on the left and two on the right, so
        // the cubic runs seamlessly across the tile edge.
        line.resize(std::size_t(width) + 3);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    result = new (std::nothrow) unsigned char[std::size_t(newHeight) * std::size_t(newWidth)];
    if (!result) return nullptr;
    const int32_t hStep = FixRatio(width, newWidth);
    const int32_t vStep = FixRatio(height, newHeight);

    // Resamples source row r (wrapped) horizontally into `out`.
    auto horizontal = [&](int r, short* out) {
        const unsigned char* src = source + std::size_t(WrapInto(r, height)) * std::size_t(width);
        line[0] = src[width - 1];
        std::memcpy(line.data() + 1, src, std::size_t(width));
        line[std::size_t(width) + 1] = src[0];
        // A grain one pixel wide has no second value in its row, so its only one is repeated.
        line[std::size_t(width) + 2] = src[width > 1 ? 1 : 0];
        CubicInterpolation_Horizontal(line.data() + 1, hStep, out, newWidth);
    };
    // The window holds rows first .. first + 3 of the source.
    int first = -1;
    // The window starts at row -1, which wraps to the last row, so the top edge joins the bottom
    // one.
    for (int i = 0; i < 4; ++i) horizontal(first + i, window[i].data());
    for (int j = 0; j < newHeight; ++j) {
        const int32_t p = int32_t(int64_t(j) * vStep);
        const int k = p >> 16;
        // Moves the window down until it starts one row above k. Halving 300 rows to 150 gives k =
        // 2 at j = 1, so two rows are shifted in and the window holds rows 1 to 4. It cannot move
        // back, which is enough because k does not decrease.
        while (first < k - 1) {
            // Rotating swaps the vectors' buffers without copying values; the oldest row's buffer
            // ends up last and is refilled.
            std::rotate(std::begin(window), std::begin(window) + 1, std::end(window));
            ++first;
            horizontal(first + 3, window[3].data());
        }
        CubicInterpolation_Vertical(window[0].data(), window[1].data(), window[2].data(), window[3].data(),
                                    (p >> 8) & 255, result + std::size_t(j) * std::size_t(newWidth), newWidth);
    }
    columns = static_cast<unsigned long>(newWidth);
    rows = static_cast<unsigned long>(newHeight);
    return result;
}

// The new body is built beside the old one, and every early return comes before the state is
// changed, so a failed build leaves the previous grain in force.
void PaperState::CreateGrainBody(BasePaper* paper, float scale, float rotation) {
    if (paper == nullptr) return;
    const unsigned char* stored = paper->GrainData();
    if (stored == nullptr) return;
    unsigned long columns = static_cast<unsigned long>(paper->Width());
    unsigned long rows = static_cast<unsigned long>(paper->Height());
    std::unique_ptr<unsigned char[]> scaled;
    const unsigned char* source = stored;
    if (std::fabs(scale - 1.0f) > 0.001f) {
        // On null the stored grain is used with the paper's own size, which columns and rows still
        // hold.
        scaled.reset(ResampleGrain(stored, paper->Width(), paper->Height(), scale, columns, rows));
        if (scaled) source = scaled.get();
    }
    const int32_t tiled = TiledColumnsFor(int32_t(columns));
    std::unique_ptr<unsigned char[]> body(new (std::nothrow) unsigned char[std::size_t(rows) * std::size_t(tiled)]);
    if (!body) return;

    mStorage.rotation = rotation;
    // The turn is not worked into the body; it is kept as an angle in radians and applied at each
    // read. Angles within 0.001 take the straight path.
    mRotated = std::fabs(rotation) > 0.001f;

    // Tone mapping in 16.16: 256 x brightness + contrast x (s - 128), clamped.
    const uint32_t B = uint32_t(int32_t(paper->mBrightness.value() * 65536.0f + 0.5f));
    const uint32_t C = uint32_t(int32_t(paper->mContrast.value() * 65536.0f + 0.5f));
    uint8_t mapped[256];
    for (uint32_t s = 0; s < 256; ++s) {
        // Unsigned arithmetic wraps, and the cast of the low 16 bits to int16_t brings the sign
        // back. With brightness 0.5 and contrast 2, s = 0 ends as 0xFF80, which is -128 and clamps
        // to 0, while s = 200 gives 272 and clamps to 255.
        uint32_t t = (C * s - 128u * C) >> 8;
        t = (t + B) >> 8;
        const int16_t v = int16_t(uint16_t(t & 0xFFFF));
        mapped[s] = v >= 255 ? 255 : v < 0 ? 0 : uint8_t(v);
    }
    for (unsigned long r = 0; r < rows; ++r) {
        const unsigned char* src = source + r * columns;
        unsigned char* dst = body.get() + r * std::size_t(tiled);
        // The row repeated across the tiled width.
        for (std::size_t k = 0; columns > 0 && k < std::size_t(tiled); k += columns) {
            // The last copy is cut at the row's end: 100 columns in a tiled width of 250 are laid
            // as 100, 100 and 50.
            const std::size_t n = std::min(std::size_t(columns), std::size_t(tiled) - k);
            for (std::size_t i = 0; i < n; ++i) dst[k + i] = mapped[src[i]];
        }
    }
    mStorage.owned = std::move(body);
    mStorage.body = mStorage.owned.get();
    // The sizes must be set before Invert and UpdateGrainStats, which walk the body by them, and
    // the statistics must follow the inversion to describe the final values.
    UpdateGlobals(static_cast<unsigned long>(tiled), columns, rows);
    if (paper->mInvert.value()) Invert();
    UpdateGrainStats();
    paper->SetReports(float(columns), float(rows));
    GrainHost().grainRebuilt();
}

// The samplers subtract the origin stored here rather than ask the host for it at each read.
void PaperState::UpdateGlobals(unsigned long tiledColumns, unsigned long columns, unsigned long rows) {
    mStorage.tiledCols = int32_t(tiledColumns);
    mStorage.cols = int32_t(columns);
    mStorage.rows = int32_t(rows);
    GrainHost().frameOrigin(mStorage.rowOrg, mStorage.colOrg);
}

// Mirrors the values within the grain's own range instead of taking 255 minus the value: in a
// grain from 40 to 200, 50 becomes 190 and the extremes trade places. The tiled repeats are
// included so that they keep matching the first columns.
void PaperState::Invert() {
    if (!mStorage.body) return;
    const std::size_t n = std::size_t(mStorage.rows) * std::size_t(mStorage.tiledCols);
    // An empty range has no smallest or largest element to dereference.
    if (n == 0) return;
    unsigned char* b = mStorage.body;
    const auto [lo, hi] = std::minmax_element(b, b + n);
    const int sum = int(*lo) + int(*hi);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(sum - b[i]);
}

// Counts only the first cols values of each row, as a partly repeated tile would give some columns
// more weight than others.
void PaperState::UpdateGrainStats() {
    if (!mStorage.body || mStorage.rows <= 0 || mStorage.cols <= 0) return;
    unsigned long histogram[256] = {};
    unsigned char lo = 255, hi = 0;
    for (int32_t r = 0; r < mStorage.rows; ++r) {
        const unsigned char* row = mStorage.body + std::size_t(r) * std::size_t(mStorage.tiledCols);
        for (int32_t c = 0; c < mStorage.cols; ++c) {
            lo = std::min(lo, row[c]);
            hi = std::max(hi, row[c]);
            ++histogram[row[c]];
        }
    }
    const unsigned long half = (unsigned long)(mStorage.rows) * (unsigned long)(mStorage.cols) / 2;
    unsigned long sum = 0;
    int median = 255;
    for (int bin = 0; bin < 256; ++bin) {
        sum += histogram[bin];
        // The count must exceed half, so an even number of values yields the upper middle one: 10,
        // 20, 30, 40 gives 30.
        if (sum > half) {
            median = bin;
            break;
        }
    }
    mStorage.min = lo;
    mStorage.max = hi;
    mStorage.median = uint8_t(median);
}

namespace {

// The bilinear sample of a grain at whole-number cell (column, row) with
// weights from the fractions fx, fy (0..1).
unsigned char BilinearAt(const GrainStorage& g, int column, int row, float fx, float fy) {
    // The cell must already be wrapped into the grain; only its right and lower neighbours are
    // wrapped here, back to 0 at the edge.
    int nextColumn = column + 1;
    if (nextColumn >= g.cols) nextColumn = 0;
    int nextRow = row + 1;
    if (nextRow >= g.rows) nextRow = 0;
    auto at = [&](int c, int r) { return float(g.body[std::size_t(r) * std::size_t(g.tiledCols) + std::size_t(c)]); };
    // The weights run to 255 on each axis, which the division by 65025 takes out again. A quarter
    // of the way from 100 to 200 gives about 125.
    const float wx1 = 255.0f * fx, wx0 = 255.0f - wx1;
    const float wy1 = 255.0f * fy, wy0 = 255.0f - wy1;
    const float v = (wx1 * (wy0 * at(nextColumn, row) + wy1 * at(nextColumn, nextRow)) +
                     wx0 * (wy0 * at(column, row) + wy1 * at(column, nextRow))) *
                    (1.0f / 65025.0f);
    if (v > 255.0f) return 255;
    if (v < 0.0f) return 0;
    return static_cast<unsigned char>(v);
}

// `count` values of a grain with a body for the document positions (v, h)
// onward, the grain shifted by the sample offset (ox, oy); turned about its
// centre when `rotated`.
void SampleRun(const GrainStorage& g, bool rotated, int32_t ox, int32_t oy, short v, short h, short count,
               unsigned char* out, bool interpolate) {
    // Straight reads fall on whole cells, so interpolate has no effect here.
    if (!rotated) {
        const int32_t row = WrapInto(oy - g.rowOrg + v, g.rows);
        int32_t column = WrapInto(ox - g.colOrg + h, g.cols);
        const unsigned char* src = g.body + std::size_t(row) * std::size_t(g.tiledCols);
        for (int done = 0; done < count;) {
            // Copies up to the grain's edge and restarts at column 0: with 100 columns, starting
            // at 90, 250 values are copied as 10, 100, 100 and 40.
            const int run = std::min<int>(count - done, g.cols - column);
            std::memcpy(out + done, src + column, std::size_t(run));
            done += run;
            column = 0;
        }
        return;
    }
    const float s = std::sin(g.rotation), c = std::cos(g.rotation);
    const int cx = g.cols / 2, cy = g.rows / 2;
    const float dx = float(h - cx), dy = float(v - cy);
    // Turns the first position about the centre. At a quarter turn with the centre at (50, 50), h
    // = 60 and v = 50 land on column 50, row 40.
    float px = float(cx) + c * dx + s * dy;
    float py = float(cy) - s * dx + c * dy;
    const float baseX = float(ox - g.colOrg), baseY = float(oy - g.rowOrg);
    for (int i = 0; i < count; ++i) {
        const float K = baseX + px, L = baseY + py;
        const int row = WrapInto(int(std::trunc(L)), g.rows);
        const int column = WrapInto(int(std::trunc(K)), g.cols);
        if (!interpolate) {
            out[i] = g.body[std::size_t(row) * std::size_t(g.tiledCols) + std::size_t(column)];
        } else {
            float fx = px - std::trunc(px), fy = py - std::trunc(py);
            if (fx < 0) fx += 1.0f;
            if (fy < 0) fy += 1.0f;
            out[i] = BilinearAt(g, column, row, fx, fy);
        }
        // One step in h moves the turned point by (c, -s), which saves turning each position anew.
        px += c;
        py -= s;
    }
}

} // namespace

unsigned char PaperState::Bilinear(int column, int row, float fx, float fy) const {
    return BilinearAt(mStorage, column, row, fx, fy);
}

// The cell comes from column and row and the weights from the fractions of x and y, so the two
// pairs may differ by an offset. Without a grain the result is 0.
unsigned char PaperState::Interpolate(float column, float row, float x, float y) const {
    if (!mStorage.body || mStorage.cols <= 0 || mStorage.rows <= 0) return 0;
    float fx = x - std::trunc(x), fy = y - std::trunc(y);
    if (fx < 0) fx += 1.0f;
    if (fy < 0) fy += 1.0f;
    return Bilinear(WrapInto(int(column), mStorage.cols), WrapInto(int(row), mStorage.rows), fx, fy);
}

void PaperState::SampleAt(int32_t ox, int32_t oy, short v, short h, short count, unsigned char* out,
                          bool interpolate) const {
    const GrainStorage& g = mStorage;
    // Must come before the memset, where a negative count would turn into a huge size.
    if (count <= 0) return;
    // Without a grain every sample reads 0, as a snapshot's do: the caller's
    // row is never left as it found it.
    if (!g.body || g.cols <= 0 || g.rows <= 0) {
        std::memset(out, 0, std::size_t(count));
        return;
    }
    SampleRun(g, mRotated, ox, oy, v, h, count, out, interpolate);
}

void PaperState::GetGrain(short v, short h, short count, unsigned char* out, bool interpolate) const {
    int32_t ox = 0, oy = 0;
    // The host is asked for offsets only when there is something to sample; otherwise SampleAt
    // ignores them or writes zeros.
    if (count > 0 && mStorage.body && mStorage.cols > 0 && mStorage.rows > 0) GrainHost().sampleOffset(ox, oy);
    SampleAt(ox, oy, v, h, count, out, interpolate);
}

// With the origin cancelled, a straight 100 by 100 grain reads row 30, column 95 for v = 130, h =
// -5.
void PaperState::GetDocumentGrain(short v, short h, short count, unsigned char* out, bool interpolate) const {
    // A dab that does not draw its grain at random takes the grain's origin
    // as its offsets, which the sampling takes away again.
    SampleAt(mStorage.colOrg, mStorage.rowOrg, v, h, count, out, interpolate);
}

void PaperState::GetStrokeGrain(short v, short h, short count, unsigned char* out, bool interpolate) const {
    int32_t ox = 0, oy = 0;
    if (count > 0 && mStorage.body && mStorage.cols > 0 && mStorage.rows > 0) GrainHost().grainOffset(ox, oy);
    SampleAt(ox, oy, v, h, count, out, interpolate);
}

// Takes no sample offset, and a turned grain is always interpolated. A grain without sizes leaves
// `out` untouched, while one with sizes but no body writes zeros.
void PaperState::GetGrainExpanded(short v, short h, short count, unsigned int* out) const {
    const GrainStorage& g = mStorage;
    if (g.cols <= 0 || g.rows <= 0 || count <= 0) return;
    if (!g.body) {
        std::fill(out, out + count, 0u);
        return;
    }
    if (mRotated) {
        GetGrainRotatedExpanded(v, h, count, out);
        return;
    }
    const int32_t row = WrapInto(v - g.rowOrg, g.rows);
    int32_t column = WrapInto(h - g.colOrg, g.cols);
    const unsigned char* src = g.body + std::size_t(row) * std::size_t(g.tiledCols);
    for (int i = 0; i < count; ++i) {
        // Repeats the value in all four bytes: 0x80 becomes 0x80808080.
        out[i] = unsigned(src[column]) * 0x01010101u;
        if (++column == g.cols) column = 0;
    }
}

void PaperState::GetGrainRotatedExpanded(short v, short h, short count, unsigned int* out) const {
    const GrainStorage& g = mStorage;
    if (g.cols <= 0 || g.rows <= 0 || count <= 0) return;
    if (!g.body) {
        std::fill(out, out + count, 0u);
        return;
    }
    const double s = std::sin(double(g.rotation)), c = std::cos(double(g.rotation));
    const int cx = g.cols / 2, cy = g.rows / 2;
    for (int i = 0; i < count; ++i) {
        // Each position is turned from scratch in double precision, so no rounding error builds up
        // along the run as it can when stepping.
        const double dx = double(h + i - cx), dy = double(v - cy);
        const double px = cx + c * dx + s * dy;
        const double py = cy - s * dx + c * dy;
        const int row = WrapInto(int16_t(int(std::trunc(py))) - g.rowOrg, g.rows);
        const int column = WrapInto(int16_t(int(std::trunc(px))) - g.colOrg, g.cols);
        float fx = float(px) - std::trunc(float(px)), fy = float(py) - std::trunc(float(py));
        if (fx < 0) fx += 1.0f;
        if (fy < 0) fy += 1.0f;
        out[i] = unsigned(Bilinear(column, row, fx, fy)) * 0x01010101u;
    }
}

GrainSnapshot::GrainSnapshot(const PaperState& state) : mRotated(state.Rotated()) {
    const GrainStorage& from = state.Storage();
    mStorage.cols = from.cols;
    mStorage.rows = from.rows;
    mStorage.tiledCols = from.tiledCols;
    mStorage.rowOrg = from.rowOrg;
    mStorage.colOrg = from.colOrg;
    mStorage.rotation = from.rotation;
    mStorage.min = from.min;
    mStorage.max = from.max;
    mStorage.median = from.median;
    if (!from.body || from.cols <= 0 || from.rows <= 0) return;
    // Sharing needs no copy, because CreateGrainBody gives the state a new array instead of
    // writing into the old one, and the shared ownership keeps that array alive here.
    if (from.owned && from.owned.get() == from.body) {
        mStorage.owned = from.owned;
        mStorage.body = from.body;
        return;
    }
    // A body the state does not own may change under it: the snapshot keeps
    // its own copy.
    if (from.tiledCols < from.cols) return;
    // The whole tiled stride is copied so that row offsets stay the same. A stride shorter than
    // the grain's width was turned away above, since reads would run past their row.
    mCopy.assign(from.body, from.body + std::size_t(from.rows) * std::size_t(from.tiledCols));
    mStorage.body = mCopy.data();
}

// The caller passes the offsets, so reading a snapshot asks neither the host nor the live state.
void GrainSnapshot::GetGrain(short v, short h, short count, unsigned char* out, bool interpolate, int32_t ox,
                             int32_t oy) const {
    if (count <= 0) return;
    if (!mStorage.body) {
        std::memset(out, 0, std::size_t(count));
        return;
    }
    // The sizes need no check here: the constructor sets a body only when both are above zero.
    SampleRun(mStorage, mRotated, ox, oy, v, h, count, out, interpolate);
}

// Only sizes and origins are taken over, not the body or the rotation; a successful
// CreateGrainBody then replaces them with the item's own.
StandAlonePaperState::StandAlonePaperState(const GrainStorage& like) : mState(mStorage) {
    mStorage.cols = like.cols;
    mStorage.rows = like.rows;
    mStorage.tiledCols = like.tiledCols;
    mStorage.rowOrg = like.rowOrg;
    mStorage.colOrg = like.colOrg;
}

} // namespace Zantiq::Orvella::Content
