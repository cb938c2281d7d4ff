// The impasto depth kernels: a depth word per pixel whose low 16 bits are
// the paint's height. The span kernels raise, lower, limit or replace the
// height under a dab by the brush's draw-to type, keeping bits 16 to 31;
// the depth well's procedures add the brush's depth to the well and smear
// the well along the dab's movement.
#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "brush/engine/brush_engine.h"
#include "brush/engine/method_table.h"
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/pixel.h"
#include "utility/simd_forms.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

constexpr uint8_t kDrawToInvert = 4;
constexpr uint8_t kDrawToSubtract = 8;
constexpr int32_t kDepthMax = 65535;

// The coverage weight w (0..65535) of pixel i, mask byte m not 0.
inline uint32_t coverage_weight(int mode, uint32_t m, const uint32_t* sel, int i) {
    if (mode == 1) return 257 * m;
    const uint32_t s = sel[i] >> 24;
    if (mode == 2) return (257 * s * m + 128) >> 8;
    return ((65535 - 257 * s) * m + 128) >> 8;
}

// The pull toward the dab's average depth.
inline int32_t pulled(int32_t d, uint32_t w, const Brush::brush_state_record& s) {
    if (s.smoothing <= 0) return d;
    const int64_t toward = (int64_t(s.depth_average) - d) * int64_t(w);
    return d + int32_t(((toward >> 16) * int64_t(s.smoothing_88)) >> 8);
}

inline int32_t raised(int32_t d, int32_t inc, const Brush::brush_state_record& s) {
    const int32_t out = (s.draw_to_mask & kDrawToSubtract) ? d - inc : d + inc;
    return std::clamp(out, 0, kDepthMax);
}

// Runs `rule(d, w, i)`, giving the new depth from the pulled depth d, over
// every covered pixel of the span; bits 16 to 31 of each word are kept.
template <bool kPull, class Rule>
void depth_loop(Brush::VectorBrushMessage* message, Brush::brush_state_record* state, Rule rule) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    uint32_t* depth = message->depth;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t m = message->mask[i];
        if (m == 0) continue;
        const uint32_t w = coverage_weight(mode, m, message->sel, i);
        int32_t d = int32_t(depth[i] & 0xFFFF);
        if (kPull) d = pulled(d, w, *state);
        depth[i] = (depth[i] & 0xFFFF0000u) | (uint32_t(rule(d, w, i)) & 0xFFFF);
    }
}

} // namespace

void vp_vector(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    depth_loop<false>(message, state, [message](int32_t d, uint32_t w, int i) {
        const uint32_t src = message->clone_src[i] & 0xFFFF;
        return int32_t((src * w + (65535 - w) * uint32_t(d)) >> 16);
    });
}

void vp_pen(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const Brush::brush_state_record& s = *state;
    depth_loop<true>(message, state, [&s](int32_t d, uint32_t w, int) {
        return raised(d, int32_t((uint32_t(s.depth_88) * w) >> 15), s);
    });
}

void vp_pen_limit(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const Brush::brush_state_record& s = *state;
    depth_loop<true>(message, state, [&s](int32_t d, uint32_t w, int) {
        const int32_t inc = int32_t((uint32_t(s.depth_88) * w) >> 15);
        return d <= 32768 ? std::min(d + inc, 32768) : std::max(d - inc, 32768);
    });
}

void vp_pen_grain(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const Brush::brush_state_record& s = *state;
    depth_loop<true>(message, state, [&s, message](int32_t d, uint32_t w, int i) {
        const int32_t t = int32_t((w * s.depth_88) >> 8);
        const int32_t g = message->grain[i];
        const int32_t g_used = (s.draw_to_mask & kDrawToInvert) ? 255 - g : g;
        return raised(d, (g_used * t) >> 15, s);
    });
}

void vp_clone(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const Brush::brush_state_record& s = *state;
    depth_loop<true>(message, state, [&s, message](int32_t d, uint32_t w, int i) {
        const uint32_t px = message->clone_src[i];
        const int32_t l = int32_t(77 * (px >> 16 & 255) + 152 * (px >> 8 & 255) + 28 * (px & 255));
        const int32_t l_used = (s.draw_to_mask & kDrawToInvert) ? (65535 - l) >> 4 : l >> 4;
        const int32_t t = int32_t((w * s.depth_88) >> 8);
        return raised(d, (l_used * t) >> 19, s);
    });
}

void vp_weaving(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const Brush::brush_state_record& s = *state;
    depth_loop<true>(message, state, [&s, message](int32_t d, uint32_t w, int i) {
        const int32_t sat = int32_t(Utility::rgb2hsv(message->clone_src[i]) >> 16 & 255);
        const int32_t s_used = (s.draw_to_mask & kDrawToInvert) ? 255 - sat : sat;
        const int32_t t = int32_t((w * s.depth_88) >> 8);
        return raised(d, (s_used * t) >> 12, s);
    });
}

void process_depth_well_resat(uint32_t* row, int, int, int n, const Brush::depth_resat_args& args) {
    const int32_t depth = args.depth;
    if (depth <= 0 || row == nullptr) return;
    const int32_t a = depth >> 12;
    if (args.z_drawing_type == 2) {
        for (int i = 0; i < n; ++i) {
            const int32_t d = int32_t(row[i] & 0xFFFF);
            row[i] = uint32_t(d <= 32768 ? std::min(d + a, 32768) : std::max(d - a, 32768));
        }
        return;
    }
    const int32_t e = (args.z_drawing_mask & kDrawToSubtract) ? -a : a;
    for (int i = 0; i < n; ++i) row[i] = uint32_t(std::clamp(int32_t(row[i] & 0xFFFF) + e, 0, kDepthMax));
}

namespace {

// The well's smear: per position, the depths along a four-connected path
// of N = |dv| + |dh| steps leaving it in the movement's direction, clamped
// to the dab's rectangle.
struct smear {
    uint32_t* org;
    int rows, cols, stride;
    int av, ah, sv, sh, n;
    bool rows_major;
    int start_error;
    uint32_t* averages;
    uint32_t blend_weight; // of the averages, 0..65535

    // Sum of the path's depths from (i, j).
    uint32_t path_sum(int i, int j) const {
        int r = i, c = j, e = start_error;
        uint32_t sum = 0;
        for (int step = 0; step < n; ++step) {
            const bool row_move = rows_major ? e < 0 : e >= 0;
            if (rows_major) {
                if (e < 0) e += ah; else e -= av;
            } else {
                if (e < 0) e += av; else e -= ah;
            }
            if (row_move) r = std::clamp(r + sv, 0, rows - 1);
            else c = std::clamp(c + sh, 0, cols - 1);
            sum += org[ptrdiff_t(r) * stride + c] & 0xFFFF;
        }
        return sum;
    }

    void blend() const {
        const uint32_t keep = 65535 - blend_weight;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                uint32_t& word = org[ptrdiff_t(i) * stride + j];
                const uint32_t avg = averages[ptrdiff_t(i) * cols + j];
                word = (word & 0xFFFF0000u) | (((avg * blend_weight + 32768 + (word & 0xFFFF) * keep) >> 16) & 0xFFFF);
            }
        }
    }
};

// The smear `a` asks for, or false when there is nothing to do.
bool open_smear(const Brush::depth_smear_args& a, smear& s) {
    const int rows = a.rows, cols = a.cols, dv = a.dv, dh = a.dh;
    const float smoothing = a.smoothing;
    if ((dv == 0 && dh == 0) || !(smoothing >= 0.001f)) return false;
    if (a.org == nullptr || rows < 1 || cols < 1 || a.averages == nullptr) return false;
    s.org = a.org;
    s.rows = rows;
    s.cols = cols;
    s.stride = a.stride;
    s.av = std::abs(dv);
    s.ah = std::abs(dh);
    s.sv = (dv > 0) - (dv < 0);
    s.sh = (dh > 0) - (dh < 0);
    s.n = s.av + s.ah;
    s.rows_major = s.ah < s.av;
    const int major = s.rows_major ? s.av : s.ah;
    s.start_error = major < 2 ? -1 : -(major >> 1);
    s.averages = a.averages;
    const double ws = std::trunc(double(smoothing) * 0.5 * 65536.0 + 0.5);
    s.blend_weight = uint32_t(std::min(ws, 65535.0));
    return true;
}

} // namespace

void process_depth_well_smoothing(const Brush::depth_smear_args& args) {
    smear s;
    if (!open_smear(args, s)) return;
    const int rows = s.rows, cols = s.cols;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) s.averages[ptrdiff_t(i) * cols + j] = s.path_sum(i, j) / uint32_t(s.n);
    s.blend();
}

#if ORVELLA_HAVE_AVX2_FORM
// Eight columns at a time: the path's row moves are the same for every
// lane, its column moves are clamped per lane; the average is the float sum
// times the float reciprocal of N, rounded to nearest even.
ORVELLA_TARGET_AVX2 void process_depth_well_smoothing_AVX2(const Brush::depth_smear_args& args) {
    smear s;
    if (!open_smear(args, s)) return;
    const int rows = s.rows, cols = s.cols;
    const int whole = cols & ~7;
    const __m256 recip = _mm256_set1_ps(1.0f / float(s.n));
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i last_col = _mm256_set1_epi32(cols - 1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i col_step = _mm256_set1_epi32(s.sh);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < whole; j += 8) {
            int r = i, e = s.start_error;
            __m256i c = _mm256_add_epi32(_mm256_set1_epi32(j), lane);
            __m256i sum = zero;
            for (int step = 0; step < s.n; ++step) {
                const bool row_move = s.rows_major ? e < 0 : e >= 0;
                if (s.rows_major) {
                    if (e < 0) e += s.ah; else e -= s.av;
                } else {
                    if (e < 0) e += s.av; else e -= s.ah;
                }
                if (row_move)
                    r = std::clamp(r + s.sv, 0, rows - 1);
                else
                    c = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(c, col_step), zero), last_col);
                const int* base = reinterpret_cast<const int*>(s.org + ptrdiff_t(r) * s.stride);
                sum = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_i32gather_epi32(base, c, 4), low));
            }
            const __m256i avg = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), recip));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.averages + ptrdiff_t(i) * cols + j), avg);
        }
        for (int j = whole; j < cols; ++j) s.averages[ptrdiff_t(i) * cols + j] = s.path_sum(i, j) / uint32_t(s.n);
    }
    s.blend();
}
#else
void process_depth_well_smoothing_AVX2(const depth_smear_args& args) {
    process_depth_well_smoothing(args);
}
#endif

// The smoothing procedures are found by name when the processor options
// are chosen; they go into the registry of the engine being started, so an
// engine made after the program loaded has them too.
void register_depth_smoothing_procs(Brush::brush_engine& e) {
    register_depth_smoothing_proc(e, "process_depth_well_smoothing", process_depth_well_smoothing);
    register_depth_smoothing_proc(e, "process_depth_well_smoothing_AVX2", process_depth_well_smoothing_AVX2);
}

} // namespace Zantiq::Orvella::Brush
