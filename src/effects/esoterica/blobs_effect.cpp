// Blobs: the seed, the blob field, the row pass with its edge supersampling,
// the recorded line, the played line's door and the menu item.
#include "effects/esoterica/blobs_effect.h"

#include <omp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "canvasedit/clipboard_holder.h"
#include "effects/effect_utils.h"
#include "effects/effects_services.h"
#include "imaging/displacement_sampling.h"
#include "imaging/line_batches.h"
#include "picture/cruiser.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/strings/string_conversions.h"
#include "resample/bilinear.h"
#include "resample/pixel_loads.h"
#include "tools/dropper_tool.h"
#include "utility/parallel_rows.h"
#include "utility/memory_blocks.h"
#include "utility/random.h"
#include "utility/simd_forms.h"
#include "utility/simd_level.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>

namespace Picture = Zantiq::Orvella::Picture;

#endif

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

namespace Im = Imaging;

// The progress title of a run.
constexpr short kBlobsTitle = 216;
constexpr uint32_t kBlobColourBits = 0x00FFFFFFu, kBlobMaskBits = 0xFF000000u;
// Rows walked and coloured together on the worker threads.
constexpr int kBlobRowsPerBatch = 16;

double BlobUniform() {
    Utility::rnd();
    return double(::Zantiq::Orvella::Utility::seed) / 2147483647.0;
}

Im::PlaneEdges BlobEdgesOf(const IEffectArguments& a) {
    if (!a.patternMode) return Im::PlaneEdges::kClamp;
    switch (a.patternType) {
    case 2: return Im::PlaneEdges::kWrapRowsShifted;
    case 3: return Im::PlaneEdges::kWrapColumnsShifted;
    default: return Im::PlaneEdges::kWrap;
    }
}

// The picture a picture fill shows, or null when there is none to show.
Picture::picture* BlobFillPicture(int16_t fill) {
    if (fill == kBlobClipboard) {
        Picture::cruiser* clip = CanvasEdit::get_scrap_holder().clip;
        return clip != nullptr && clip->kind == Picture::kCruiserImage ? static_cast<Picture::picture*>(clip) : nullptr;
    }
    if (fill == kBlobCloneSource) return Picture::clone_source;
    return nullptr;
}

int BlobRoundedPixel(int fixed) { return int((int64_t(fixed) + 32768) >> 16); }

// The position in the fill's picture of a point inside a blob, (dx, dy) from
// its centre: the blob's square shows the whole picture.
int BlobPicturePosition(double inverseDiameter, double d, float sourceSide) {
    return int(std::trunc((inverseDiameter * d + 0.5) * double(sourceSide)));
}

} // namespace

std::wstring draw_blob_seed() {
    Utility::rnd();
    return std::to_wstring(::Zantiq::Orvella::Utility::seed);
}

int32_t blob_seed_value(const std::wstring& text) {
    const std::string bytes = w_to_utf8(text);
    errno = 0;
    const long long n = std::strtoll(bytes.c_str(), nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return int32_t(n);
}

BlobsArguments::BlobsArguments() {
    usingCurrent = kBlobOwnColour;
    numberOfBlobs = kBlobsFirstCount;
    minSize = kBlobsFirstMinSize;
    maxSize = kBlobsFirstMaxSize;
    subsample = kBlobsFirstSubsample;
    blobSeed = draw_blob_seed();
    randSeed = 1;
}

bool blobs_arguments_valid(const BlobsArguments& a) {
    return declaration<BlobsLine>().inRange(blobs_values(a));
}

int BlobField::solve(double x, double y, int& fx, int& fy) const {
    for (size_t i = 0; i < blobs.size(); ++i) {
        const Blob& b = blobs[i];
        const double dx = x - double(b.centerX), dy = y - double(b.centerY);
        const double d2 = dx * dx + dy * dy;
        if (double(b.radiusSquared) > d2) {
            if (fill != kBlobOwnColour) {
                fx = BlobPicturePosition(double(b.inverseDiameter), dx, sourceWidth);
                fy = BlobPicturePosition(double(b.inverseDiameter), dy, sourceHeight);
            }
            return int(i);
        }
        const double s = (d2 - double(b.radiusSquared)) / d2;
        x = double(b.centerX) + dx * s;
        y = double(b.centerY) + dy * s;
    }
    fx = int(std::trunc(x * 65536.0 + 0.5));
    fy = int(std::trunc(y * 65536.0 + 0.5));
    return -1;
}

namespace {

// The walk's places for a batch: its points, padded with NaN (which no blob
// holds) to `places`, each point outside every blob so far.
void BlobWalkStart(const double* xs, const double* ys, int count, int places, double* px, double* py, int* index) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < places; ++i) {
        px[i] = i < count ? xs[i] : nan;
        py[i] = i < count ? ys[i] : nan;
        index[i] = -1;
    }
}

// The lanes of register `chunk` set in `inside` fell into blob `blob`: each
// keeps the blob's index and its offsets (ex, ey) from the blob's centre.
// How many they were.
int BlobWalkKeepInside(int inside, int lanes, int chunk, int blob, const double* ex, const double* ey, int* index,
                       double* dxIn, double* dyIn) {
    int kept = 0;
    for (int i = 0; i < lanes; ++i)
        if (inside >> i & 1) {
            const int at = lanes * chunk + i;
            index[at] = blob;
            dxIn[at] = ex[i];
            dyIn[at] = ey[i];
            ++kept;
        }
    return kept;
}

#if defined(__SSE2__)
// solveBatch's walk in the baseline's vectors, two points to a register, as
// BlobWalkAvx2 walks four (see there): the same double operations in the
// same order, a point inside a blob walking on as NaN, and the same test of
// the sign of d^2 - r^2, which leaves the adders one operation fewer a step
// (with the divider they set the pace).
void BlobWalkSse2(const std::vector<Blob>& blobs, const double* xs, const double* ys, int count, int* index, int* fx,
                  int* fy, double* dxIn, double* dyIn) {
    constexpr int kLanes = 2;
    const int chunks = (count + kLanes - 1) / kLanes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    alignas(16) double px[BlobField::kBlobBatch], py[BlobField::kBlobBatch];
    BlobWalkStart(xs, ys, count, chunks * kLanes, px, py, index);
    const __m128d gone = _mm_set1_pd(nan);
    int left = count;
    for (size_t b = 0; b < blobs.size() && left > 0; ++b) {
        const __m128d cx = _mm_set1_pd(double(blobs[b].centerX)), cy = _mm_set1_pd(double(blobs[b].centerY));
        const __m128d r2 = _mm_set1_pd(double(blobs[b].radiusSquared));
        for (int c = 0; c < chunks; ++c) {
            double* xAt = px + kLanes * c;
            double* yAt = py + kLanes * c;
            const __m128d dx = _mm_sub_pd(_mm_load_pd(xAt), cx), dy = _mm_sub_pd(_mm_load_pd(yAt), cy);
            const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
            const __m128d beyond = _mm_sub_pd(d2, r2);
            const __m128d s = _mm_div_pd(beyond, d2);
            __m128d nx = _mm_add_pd(cx, _mm_mul_pd(dx, s));
            __m128d ny = _mm_add_pd(cy, _mm_mul_pd(dy, s));
            const int mine = _mm_movemask_pd(beyond);
            if (mine != 0) {
                const __m128d inside = _mm_cmplt_pd(d2, r2);
                alignas(16) double ex[kLanes], ey[kLanes];
                _mm_store_pd(ex, dx);
                _mm_store_pd(ey, dy);
                left -= BlobWalkKeepInside(mine, kLanes, c, int(b), ex, ey, index, dxIn, dyIn);
                nx = _mm_or_pd(_mm_and_pd(inside, gone), _mm_andnot_pd(inside, nx));
                ny = _mm_or_pd(_mm_and_pd(inside, gone), _mm_andnot_pd(inside, ny));
            }
            _mm_store_pd(xAt, nx);
            _mm_store_pd(yAt, ny);
        }
    }
    // trunc(x * 65536 + 0.5), the multiply and the add rounded apart.
    const __m128d unit = _mm_set1_pd(65536.0), half = _mm_set1_pd(0.5);
    for (int c = 0; c < chunks; ++c) {
        alignas(16) int32_t vx[4], vy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(vx),
                        _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_load_pd(px + kLanes * c), unit), half)));
        _mm_store_si128(reinterpret_cast<__m128i*>(vy),
                        _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_load_pd(py + kLanes * c), unit), half)));
        for (int i = 0; i < kLanes && kLanes * c + i < count; ++i)
            if (index[kLanes * c + i] < 0) fx[kLanes * c + i] = vx[i], fy[kLanes * c + i] = vy[i];
    }
}

ORVELLA_INLINE __m128i BlobLoadFour(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

// BlobPlainEightAvx2 in the baseline's vectors, four pixels at a time.
bool BlobPlainFourSse2(const int* here, const int* above, const uint32_t* pushed, const uint32_t* source,
                       uint32_t* out) {
    const __m128i index = BlobLoadFour(here);
    const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(index, BlobLoadFour(here - 1)),
                                                     _mm_cmpeq_epi32(index, BlobLoadFour(above))),
                                       _mm_cmpeq_epi32(index, BlobLoadFour(above + 1)));
    const __m128i plain = _mm_and_si128(same, _mm_cmplt_epi32(index, _mm_setzero_si128()));
    if (_mm_movemask_epi8(plain) != 0xFFFF) return false;
    const __m128i made = _mm_or_si128(_mm_and_si128(BlobLoadFour(source), _mm_set1_epi32(int(kBlobMaskBits))),
                                      _mm_and_si128(BlobLoadFour(pushed), _mm_set1_epi32(int(kBlobColourBits))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), made);
    return true;
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// solveBatch's walk for a batch of points in vector form, four to a
// register, blob by blob across the whole batch, which waits in memory
// between blobs: a point's walk is one long chain of dependent steps, so the
// divisions of many registers are under way at once. The same double
// operations in the same order: each point's answer is the scalar walk's to
// the bit. A point that falls into a blob (and a place beyond `count`) walks
// on as NaN, which no later blob holds, so every blob costs each register
// one pass with no mask to keep. A point stops where d^2 - r^2 is negative:
// the difference of two distinct doubles never rounds to nought, so its sign
// is r^2 > d^2 (the NaN the walk puts in a lane has its sign clear, and a
// finite point never makes one: outside a blob d^2 >= r^2 > 0). Outside
// every blob (fx, fy) is the 16.16 position; inside one, its index and its
// offsets from the blob's centre.
ORVELLA_TARGET_AVX2 void BlobWalkAvx2(const std::vector<Blob>& blobs, const double* xs, const double* ys, int count,
                                      int* index, int* fx, int* fy, double* dxIn, double* dyIn) {
    constexpr int kLanes = 4;
    const int chunks = (count + kLanes - 1) / kLanes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    alignas(32) double px[BlobField::kBlobBatch], py[BlobField::kBlobBatch];
    BlobWalkStart(xs, ys, count, chunks * kLanes, px, py, index);
    const __m256d gone = _mm256_set1_pd(nan);
    int left = count;
    for (size_t b = 0; b < blobs.size() && left > 0; ++b) {
        const __m256d cx = _mm256_set1_pd(double(blobs[b].centerX)), cy = _mm256_set1_pd(double(blobs[b].centerY));
        const __m256d r2 = _mm256_set1_pd(double(blobs[b].radiusSquared));
        for (int c = 0; c < chunks; ++c) {
            double* xAt = px + kLanes * c;
            double* yAt = py + kLanes * c;
            const __m256d dx = _mm256_sub_pd(_mm256_load_pd(xAt), cx), dy = _mm256_sub_pd(_mm256_load_pd(yAt), cy);
            const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
            const __m256d beyond = _mm256_sub_pd(d2, r2);
            const __m256d s = _mm256_div_pd(beyond, d2);
            __m256d nx = _mm256_add_pd(cx, _mm256_mul_pd(dx, s));
            __m256d ny = _mm256_add_pd(cy, _mm256_mul_pd(dy, s));
            const int inside = _mm256_movemask_pd(beyond);
            if (inside != 0) {
                alignas(32) double ex[kLanes], ey[kLanes];
                _mm256_store_pd(ex, dx);
                _mm256_store_pd(ey, dy);
                left -= BlobWalkKeepInside(inside, kLanes, c, int(b), ex, ey, index, dxIn, dyIn);
                nx = _mm256_blendv_pd(nx, gone, beyond);
                ny = _mm256_blendv_pd(ny, gone, beyond);
            }
            _mm256_store_pd(xAt, nx);
            _mm256_store_pd(yAt, ny);
        }
    }
    // trunc(x * 65536 + 0.5), the multiply and the add rounded apart, as the
    // scalar walk does; a point inside a blob keeps what its places held.
    const __m256d unit = _mm256_set1_pd(65536.0), half = _mm256_set1_pd(0.5);
    const __m128i outside = _mm_set1_epi32(-1);
    for (int c = 0; c < chunks; ++c) {
        const int n = std::min(kLanes, count - kLanes * c);
        alignas(16) static constexpr int32_t kFirst[kLanes] = {0, 1, 2, 3};
        const __m128i mine = _mm_and_si128(
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(index + kLanes * c)), outside),
            _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_load_si128(reinterpret_cast<const __m128i*>(kFirst))));
        const __m128i vx = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(px + kLanes * c), unit), half));
        const __m128i vy = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(py + kLanes * c), unit), half));
        _mm_maskstore_epi32(fx + kLanes * c, mine, vx);
        _mm_maskstore_epi32(fy + kLanes * c, mine, vy);
    }
}

ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i BlobLoadEight(const void* at) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// Eight pixels of a row that are neither in a blob nor on a rim (each with
// the blob index of the pixel before it and of the two above it, on the
// pixel and after it), written as the scalar row does: the target's mask
// byte with the pushed sample's colour. False, writing nothing, when any of
// the eight is not such a pixel.
ORVELLA_TARGET_AVX2 bool BlobPlainEightAvx2(const int* here, const int* above, const uint32_t* pushed,
                                            const uint32_t* source, uint32_t* out) {
    const __m256i index = BlobLoadEight(here);
    const __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(index, BlobLoadEight(here - 1)),
                                                           _mm256_cmpeq_epi32(index, BlobLoadEight(above))),
                                          _mm256_cmpeq_epi32(index, BlobLoadEight(above + 1)));
    const __m256i plain = _mm256_and_si256(same, _mm256_cmpgt_epi32(_mm256_setzero_si256(), index));
    if (_mm256_movemask_epi8(plain) != -1) return false;
    const __m256i made =
        _mm256_or_si256(_mm256_and_si256(BlobLoadEight(source), _mm256_set1_epi32(int(kBlobMaskBits))),
                        _mm256_and_si256(BlobLoadEight(pushed), _mm256_set1_epi32(int(kBlobColourBits))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), made);
    return true;
}

// The same walk in 512-bit form, eight points to a register: blob by blob
// across the whole batch, which waits in memory between blobs, so that the
// divisions of many registers are under way at once (a point's walk is one
// long chain of dependent steps). The same double operations in the same
// order, so each point's answer is again the scalar walk's to the bit.
// A point left outside every blob gets its 16.16 position here (fx, fy);
// one inside a blob, its index and its offsets from the blob's centre.
ORVELLA_TARGET_AVX512 void BlobWalkAvx512(const std::vector<Blob>& blobs, const double* xs, const double* ys,
                                          int count, int* index, int* fx, int* fy, double* dxIn, double* dyIn) {
    constexpr int kLanes = 8;
    const int chunks = (count + kLanes - 1) / kLanes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    alignas(64) double px[BlobField::kBlobBatch], py[BlobField::kBlobBatch];
    BlobWalkStart(xs, ys, count, chunks * kLanes, px, py, index);
    const __m512d gone = _mm512_set1_pd(nan);
    int left = count;
    for (size_t b = 0; b < blobs.size() && left > 0; ++b) {
        const __m512d cx = _mm512_set1_pd(double(blobs[b].centerX)), cy = _mm512_set1_pd(double(blobs[b].centerY));
        const __m512d r2 = _mm512_set1_pd(double(blobs[b].radiusSquared));
        for (int c = 0; c < chunks; ++c) {
            double* cxAt = px + kLanes * c;
            double* cyAt = py + kLanes * c;
            const __m512d vx = _mm512_load_pd(cxAt), vy = _mm512_load_pd(cyAt);
            const __m512d dx = _mm512_sub_pd(vx, cx), dy = _mm512_sub_pd(vy, cy);
            const __m512d d2 = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
            const __mmask8 inside = _mm512_cmp_pd_mask(r2, d2, _CMP_GT_OQ);
            const __m512d s = _mm512_div_pd(_mm512_sub_pd(d2, r2), d2);
            __m512d nx = _mm512_add_pd(cx, _mm512_mul_pd(dx, s));
            __m512d ny = _mm512_add_pd(cy, _mm512_mul_pd(dy, s));
            if (inside != 0) {
                alignas(64) double ex[kLanes], ey[kLanes];
                _mm512_store_pd(ex, dx);
                _mm512_store_pd(ey, dy);
                left -= BlobWalkKeepInside(int(inside), kLanes, c, int(b), ex, ey, index, dxIn, dyIn);
                nx = _mm512_mask_mov_pd(nx, inside, gone);
                ny = _mm512_mask_mov_pd(ny, inside, gone);
            }
            _mm512_store_pd(cxAt, nx);
            _mm512_store_pd(cyAt, ny);
        }
    }
    // trunc(x * 65536 + 0.5), the multiply and the add rounded apart, as the scalar walk does.
    const __m512d unit = _mm512_set1_pd(65536.0), half = _mm512_set1_pd(0.5);
    const __m256i outside = _mm256_set1_epi32(-1);
    // Every lane converted; the zero-masked form names no undefined source
    // register, which the plain form's header leaves for the compiler to warn on.
    constexpr __mmask8 kAllLanes = 0xFF;
    for (int c = 0; c < chunks; ++c) {
        const int n = std::min(kLanes, count - kLanes * c);
        const __mmask8 mine = __mmask8(_mm256_cmpeq_epi32_mask(
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + kLanes * c)), outside) &
                              ((1u << n) - 1u));
        const __m256i vx =
            _mm512_maskz_cvttpd_epi32(kAllLanes, _mm512_add_pd(_mm512_mul_pd(_mm512_load_pd(px + kLanes * c), unit), half));
        const __m256i vy =
            _mm512_maskz_cvttpd_epi32(kAllLanes, _mm512_add_pd(_mm512_mul_pd(_mm512_load_pd(py + kLanes * c), unit), half));
        _mm256_mask_storeu_epi32(fx + kLanes * c, mine, vx);
        _mm256_mask_storeu_epi32(fy + kLanes * c, mine, vy);
    }
}
#endif

} // namespace

void BlobField::solveBatch(const double* xs, const double* ys, int count, int* index, int* fx, int* fy) const {
    count = std::clamp(count, 0, kBlobBatch);
#if defined(__SSE2__)
    const Utility::simd::Level level = Utility::simd::active_level();
    if (level == Utility::simd::Level::sse2 || level == Utility::simd::Level::avx2) {
        int at[kBlobBatch];
        double dx[kBlobBatch], dy[kBlobBatch];
#if ORVELLA_HAVE_AVX2_FORM
        if (level == Utility::simd::Level::avx2 && Utility::simd::avx512_active())
            BlobWalkAvx512(blobs, xs, ys, count, at, fx, fy, dx, dy);
        else if (level == Utility::simd::Level::avx2)
            BlobWalkAvx2(blobs, xs, ys, count, at, fx, fy, dx, dy);
        else
#endif
            BlobWalkSse2(blobs, xs, ys, count, at, fx, fy, dx, dy);
        std::copy_n(at, count, index);
        if (fill != kBlobOwnColour)
            for (int i = 0; i < count; ++i)
                if (at[i] >= 0) {
                    const double inverse = double(blobs[size_t(at[i])].inverseDiameter);
                    fx[i] = BlobPicturePosition(inverse, dx[i], sourceWidth);
                    fy[i] = BlobPicturePosition(inverse, dy[i], sourceHeight);
                }
        return;
    }
#endif
    double x[kBlobBatch], y[kBlobBatch];
    bool open[kBlobBatch];
    int left = count;
    for (int i = 0; i < count; ++i) {
        x[i] = xs[i], y[i] = ys[i];
        open[i] = true;
        index[i] = -1;
    }
    for (size_t b = 0; b < blobs.size() && left > 0; ++b) {
        const double cx = double(blobs[b].centerX), cy = double(blobs[b].centerY);
        const double r2 = double(blobs[b].radiusSquared), inverse = double(blobs[b].inverseDiameter);
        for (int i = 0; i < count; ++i) {
            if (!open[i]) continue;
            const double dx = x[i] - cx, dy = y[i] - cy;
            const double d2 = dx * dx + dy * dy;
            if (r2 > d2) {
                open[i] = false;
                --left;
                index[i] = int(b);
                if (fill != kBlobOwnColour) {
                    fx[i] = BlobPicturePosition(inverse, dx, sourceWidth);
                    fy[i] = BlobPicturePosition(inverse, dy, sourceHeight);
                }
                continue;
            }
            const double s = (d2 - r2) / d2;
            x[i] = cx + dx * s;
            y[i] = cy + dy * s;
        }
    }
    for (int i = 0; i < count; ++i)
        if (open[i]) {
            fx[i] = int(std::trunc(x[i] * 65536.0 + 0.5));
            fy[i] = int(std::trunc(y[i] * 65536.0 + 0.5));
        }
}

void place_blobs(BlobField& field, int count, const Rect& rect, int ox, int oy, double minSize, double maxSize) {
    const double w = double(rect.right - rect.left), h = double(rect.bottom - rect.top);
    const double rmin = minSize * 0.5, rmax = maxSize * 0.5;
    field.blobs.assign(size_t(count > 0 ? count : 0), Blob{});
    for (Blob& b : field.blobs) {
        const double u1 = BlobUniform();
        const double u2 = BlobUniform();
        const double u3 = BlobUniform();
        b.centerX = float(double(ox + rect.left) + u1 * w);
        b.centerY = float(double(oy + rect.top) + u2 * h);
        const double r = rmin + u3 * (rmax - rmin);
        b.inverseDiameter = float(0.5 / r);
        b.radiusSquared = float(r * r);
        b.color = Tools::DropperColors::get().VariableColorValue();
    }
}

bool BlobsEffect::acceptsArguments(const IEffectArguments* args) {
    const BlobsArguments* a = BlobsArguments::of(args);
    return a != nullptr && blobs_arguments_valid(*a);
}

bool BlobsEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    BlobsArguments* a = BlobsArguments::of(args);
    if (a == nullptr || rect == nullptr || !blobs_arguments_valid(*a) || mRunning) return false;
    if (a->database == nullptr || a->width <= 0 || a->height <= 0) return false;
    const Rect r{std::max<short>(rect->top, 0), std::max<short>(rect->left, 0),
                 std::min<short>(rect->bottom, a->height), std::min<short>(rect->right, a->width)};
    // The copy the samples read: the rectangle as it is, the rest empty. The
    // rectangle's words are read straight in, never filled first.
    const size_t w = size_t(a->width), h = size_t(a->height);
    try {
        mSource = std::make_unique_for_overwrite<uint32_t[]>(w * h);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Fresh pages every run: huge ones fault in far fewer times, and the
    // pulled samples land anywhere in the plane.
    Utility::AdviseHugePages(mSource.get(), w * h * sizeof(uint32_t));
    uint32_t* copy = mSource.get();
    const bool spans = r.left < r.right && r.top < r.bottom;
    const size_t first = spans ? size_t(r.top) : h, last = spans ? size_t(r.bottom) : h;
    std::fill_n(copy, first * w, kBlobMaskBits);
    std::fill_n(copy + last * w, (h - last) * w, kBlobMaskBits);
    // A rectangle as wide as the target is read with one visit to each tile.
    const bool wholeRows = spans && r.left == 0 && size_t(r.right) == w;
    if (wholeRows && !tile_store::get_rows(a->database, r.top, 0, r.bottom - r.top, int(w), copy + first * w)) {
        mSource.reset();
        return false;
    }
    for (size_t y = first; y < last && !wholeRows; ++y) {
        uint32_t* row = copy + y * w;
        std::fill_n(row, size_t(r.left), kBlobMaskBits);
        std::fill(row + r.right, row + w, kBlobMaskBits);
        if (!tile_store::get_row(a->database, int(y), r.left, r.right - r.left, row + size_t(r.left))) {
            mSource.reset();
            return false;
        }
    }
    mRunning = true;
    const bool done = makeStone(*a, r, maskBySelection);
    mRunning = false;
    mSource.reset();
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
    return done;
}

bool BlobsEffect::makeStone(BlobsArguments& a, const Rect& rect, bool obeySelection) {
    const int ox = a.originH, oy = a.originV;
    const int w = std::max(0, rect.right - rect.left), h = std::max(0, rect.bottom - rect.top);
    BlobField field;
    mFill = a.usingCurrent;
    Picture::picture* fillPicture = BlobFillPicture(mFill);
    if (fillPicture == nullptr) mFill = kBlobOwnColour;
    field.fill = mFill;
    if (fillPicture != nullptr) {
        field.sourceWidth = float(fillPicture->bounds.right - fillPicture->bounds.left) * 65536.0f;
        field.sourceHeight = float(fillPicture->bounds.bottom - fillPicture->bounds.top) * 65536.0f;
    }
    ::Zantiq::Orvella::Utility::seed = blob_seed_value(a.blobSeed);
    place_blobs(field, int(std::trunc(a.numberOfBlobs)), rect, ox, oy, double(a.minSize), double(a.maxSize));
    if (w == 0 || h == 0) return true;

    const int n = int(std::trunc(a.subsample));
    const double step = 1.0 / double(n), offset = 0.5 * step - 0.5;
    const int samples = n * n;
    const Im::SamplePlane held{mSource.get(), a.width, a.height, ptrdiff_t(a.width), Im::PlaneEdges::kClamp, 0};
    const Im::SamplePlane wrapped{mSource.get(), a.width, a.height, ptrdiff_t(a.width), BlobEdgesOf(a),
                                  a.patternShift};
    const int64_t shiftX = int64_t(ox) << 16, shiftY = int64_t(oy) << 16;
    // The colour a sample shows: the pushed picture outside every blob,
    // else the blob's fill; nearest pixels for the edge samples.
    const auto colourAt = [&](int index, int fx, int fy, bool bilinear) -> uint32_t {
        if (index < 0) {
            if (bilinear) return Im::sample_plane(held, fx - shiftX, fy - shiftY, Im::SampleForm::kBilinear);
            const int64_t column = int64_t(BlobRoundedPixel(fx) - ox), row = int64_t(BlobRoundedPixel(fy) - oy);
            return Im::sample_plane(wrapped, column << 16, row << 16, Im::SampleForm::kNearest);
        }
        if (mFill == kBlobOwnColour) return field.blobs[size_t(index)].color;
        return bilinear ? pb_get_tmap(fillPicture, fx, fy)
                        : load_pixel(fillPicture, short(BlobRoundedPixel(fx)), short(BlobRoundedPixel(fy)));
    };

    // The rows go a batch at a time: the centre samples of the batch's rows
    // walked on the worker threads (the blobs of the row above the first,
    // which the first row's edges are measured against, kept from the batch
    // before), then the rows' colours there, then the selection blend, the
    // writes and the progress here in order. A picture fill reads its picture through the picture's
    // store, so those runs keep to this thread.
    const size_t width = static_cast<size_t>(w);
    const int batchRows = std::min(h, kBlobRowsPerBatch);
    const bool threads = fillPicture == nullptr && omp_get_max_threads() > 1;
    // Each thread's own positions of one row and of a group of edge pixels'
    // samples, the row's bilinear samples of the pushed picture and its edge
    // pixels' places.
    struct Scratch {
        std::vector<double> ys, sampleX, sampleY;
        std::vector<uint32_t> pushed;
        std::vector<int> sampleIndex, sampleFx, sampleFy, rims;
    };
    const size_t perPixel = size_t(samples);
    // Edge pixels walk their samples together, as many as fill a batch: a
    // short batch leaves the divider waiting at each blob's pass.
    const int rimGroup = std::max(1, BlobField::kBlobBatch / samples);
    const size_t groupSamples = size_t(rimGroup) * perPixel;
    std::vector<Scratch> scratch;
    // The centre samples' blobs and positions, row above the batch first.
    std::vector<int> indices, centreX, centreY;
    std::vector<uint32_t> made, untouched;
    std::vector<double> xs;
    try {
        scratch.resize(size_t(threads ? Im::filter_threads() : 1));
        for (Scratch& t : scratch) {
            t.ys.resize(width), t.pushed.resize(width), t.rims.resize(width);
            t.sampleX.resize(groupSamples), t.sampleY.resize(groupSamples);
            t.sampleIndex.resize(groupSamples), t.sampleFx.resize(groupSamples), t.sampleFy.resize(groupSamples);
        }
        const size_t centres = size_t(batchRows + 1) * width;
        indices.resize(centres), centreX.resize(centres), centreY.resize(centres);
        made.resize(size_t(batchRows) * width);
        untouched.resize(width);
        xs.resize(width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int k = 0; k < w; ++k) xs[size_t(k)] = double(ox + rect.left + k);
    const auto centreSlot = [&](int y, int first) { return size_t(y - first + 1) * width; };
    const auto walkCentres = [&](int y, int first) {
        Scratch& t = scratch[threads ? size_t(omp_get_thread_num()) : 0];
        std::fill(t.ys.begin(), t.ys.end(), double(oy + y));
        const size_t at = centreSlot(y, first);
        for (int k = 0; k < w; k += BlobField::kBlobBatch)
            field.solveBatch(xs.data() + k, t.ys.data() + k, std::min(BlobField::kBlobBatch, w - k),
                             indices.data() + at + size_t(k), centreX.data() + at + size_t(k),
                             centreY.data() + at + size_t(k));
    };
#if ORVELLA_HAVE_AVX2_FORM
    const bool vectorRows = Utility::simd::active_level() == Utility::simd::Level::avx2;
#endif
#if defined(__SSE2__)
    const bool baselineRows = Utility::simd::active_level() == Utility::simd::Level::sse2;
#endif
    const auto colourRow = [&](int y, int first) {
        Scratch& t = scratch[threads ? size_t(omp_get_thread_num()) : 0];
        const double docY = double(oy + y);
        const int* here = indices.data() + centreSlot(y, first);
        const int* above = here - width;
        const int* fx = centreX.data() + centreSlot(y, first);
        const int* fy = centreY.data() + centreSlot(y, first);
        const uint32_t* source = mSource.get() + size_t(y) * size_t(a.width) + size_t(rect.left);
        uint32_t* out = made.data() + size_t(y - first) * width;
        // Every place's pushed sample at once; a place inside a blob takes its fill instead.
        Im::sample_plane_bilinear_row(held, fx, fy, shiftX, shiftY, w, t.pushed.data());
        // Inside the row, below its first, eight (or four) pixels at a time where none is in a blob or on a rim.
#if ORVELLA_HAVE_AVX2_FORM
        const bool eights = vectorRows && y > rect.top;
#endif
#if defined(__SSE2__)
        const bool fours = baselineRows && y > rect.top;
#endif
        int rimCount = 0;
        for (int k = 0; k < w; ++k) {
#if ORVELLA_HAVE_AVX2_FORM
            while (eights && k > 0 && k + 8 < w &&
                   BlobPlainEightAvx2(here + k, above + k, t.pushed.data() + k, source + k, out + k))
                k += 8;
            if (k >= w) break;
#endif
#if defined(__SSE2__)
            while (fours && k > 0 && k + 4 < w &&
                   BlobPlainFourSse2(here + k, above + k, t.pushed.data() + k, source + k, out + k))
                k += 4;
#endif
            const int index = here[k];
            const bool edge = (k > 0 && index != here[k - 1]) ||
                              (y > rect.top && (index != above[k] || (k + 1 < w && index != above[k + 1])));
            if (edge) {
                t.rims[size_t(rimCount++)] = k;
                continue;
            }
            const uint32_t c = index < 0 ? t.pushed[size_t(k)] : colourAt(index, fx[k], fy[k], true);
            // The target's row as it was is the copy's: rows are written only after they are made.
            out[k] = (source[k] & kBlobMaskBits) | (c & kBlobColourBits);
        }
        // An edge pixel is the rounded mean of its samples, each walked alone.
        for (int r0 = 0; r0 < rimCount; r0 += rimGroup) {
            const int pixels = std::min(rimGroup, rimCount - r0);
            size_t at = 0;
            for (int p = 0; p < pixels; ++p) {
                double sy = docY + offset;
                for (int j = 0; j < n; ++j, sy += step) {
                    double sx = double(ox + rect.left + t.rims[size_t(r0 + p)]) + offset;
                    for (int i = 0; i < n; ++i, sx += step, ++at) {
                        t.sampleX[at] = sx;
                        t.sampleY[at] = sy;
                    }
                }
            }
            for (size_t s0 = 0; s0 < at; s0 += BlobField::kBlobBatch)
                field.solveBatch(t.sampleX.data() + s0, t.sampleY.data() + s0,
                                 int(std::min<size_t>(BlobField::kBlobBatch, at - s0)), t.sampleIndex.data() + s0,
                                 t.sampleFx.data() + s0, t.sampleFy.data() + s0);
            for (int p = 0; p < pixels; ++p) {
                uint32_t red = 0, green = 0, blue = 0;
                for (size_t i = size_t(p) * perPixel; i < size_t(p + 1) * perPixel; ++i) {
                    const uint32_t v = colourAt(t.sampleIndex[i], t.sampleFx[i], t.sampleFy[i], false);
                    red += (v >> 16) & 0xFFu, green += (v >> 8) & 0xFFu, blue += v & 0xFFu;
                }
                const uint32_t half = uint32_t(samples / 2), count = uint32_t(samples);
                const uint32_t c = ((red + half) / count) << 16 | ((green + half) / count) << 8 | ((blue + half) / count);
                const int k = t.rims[size_t(r0 + p)];
                out[k] = (source[k] & kBlobMaskBits) | (c & kBlobColourBits);
            }
        }
    };
    EffectRowProgress progress(kBlobsTitle);
    for (int first = rect.top; first < rect.bottom; first += batchRows) {
        const int last = std::min(first + batchRows, int(rect.bottom));
        Utility::parallel_rows::for_each(first, last, threads, [&](int y) { walkCentres(y, first); });
        Utility::parallel_rows::for_each(first, last, threads, [&](int y) { colourRow(y, first); });
        // The batch's last row is the next one's row above.
        std::copy_n(indices.data() + centreSlot(last - 1, first), width, indices.data());
        for (int y = first; y < last; ++y) {
            uint32_t* out = made.data() + size_t(y - first) * width;
            if (obeySelection) {
                std::copy_n(mSource.get() + size_t(y) * size_t(a.width) + size_t(rect.left), width, untouched.data());
                restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(y), rect.left, short(w), out,
                                     untouched.data(), Picture::kFrisketColourBlend);
            }
            if (!tile_store::put_row(a.database, y, rect.left, w, out)) return false;
            // A stop keeps the rows written: the run still counts as done.
            if (EffectRowProgress::cancelled(y - rect.top + 1, h)) return true;
        }
    }
    return true;
}

bool BlobsEffect::record(IEffectArguments* args) {
    const BlobsArguments* a = BlobsArguments::of(args);
    if (a == nullptr || !blobs_arguments_valid(*a)) return true;
    BlobsValues v = *a;
    // The recorded seed is the number the run used.
    v.blobSeed = std::to_wstring(blob_seed_value(a->blobSeed));
    rec_blobs(v);
    return true;
}

namespace {

// The played "blobs" line runs the effect once through the manager.
class BlobsLineDoor : public IBlobsScript {
public:
    ScriptedEffectRun play(const BlobsValues& line) override {
        BlobsArguments args;
        static_cast<BlobsValues&>(args) = line;
        return EffectsManager::getInstance()->scriptEffect(kBlobsName, &args, kBlobsEffectToken)
                   ? ScriptedEffectRun::applied
                   : ScriptedEffectRun::refused;
    }
};

} // namespace

void attach_blobs_effect(EffectsServices& services) {
    (void)BlobsScript::set(&services.parts.held<BlobsLineDoor>());
}

} // namespace Zantiq::Orvella::Effects
