// Our composite methods beside pixman's operators on the same 2048 x 2048 pixels, one thread,
// measured back to back in the same iterations so that load on the machine hits both alike.
// Each benchmark reports ours and pixman's rate (Mpix/s) and their ratio, and, where the two
// formulas are the same, checks that the results agree (largest premultiplied channel
// difference, reported as max_diff; a difference beyond the rounding of 8-bit arithmetic is
// an error). A memcpy of the same buffer gives the memory-bandwidth ceiling.
//
// On the float path the canvas has every coverage and keeps it, and our pixels are straight
// colour: a partly covered result needs a division by its alpha that pixman's premultiplied
// OVER never does. In the headline pixman is handed both inputs already premultiplied (made
// before its timing starts) and its result stays premultiplied; ours reads the straight layer
// and canvas and writes the straight result. So beside the headline ratio those rows also
// report:
// - ratio_with_unpremultiply: pixman's OVER followed by the step it would need to give pixels
//   in our format, the un-premultiply of its result (each group of four pixels that are all
//   opaque or all clear only has its top byte made the transparency; any other group has its
//   colour scaled by 255 over its alpha by 16-bit multiplies, one division per four pixels for
//   the factors), timed together against ours. It leaves out the premultiplying of the
//   straight inputs that pixman would need too, so it is still the smaller piece of work
//   (unpremultiplied_max_diff: that result's largest premultiplied channel difference from ours).
// - ratio_format_round_trip, the nearest equal work: pixman handed our pixels as they are.
//   Its side premultiplies the straight layer into a buffer of its own and the straight canvas
//   in place (SSE2, four pixels a step: a step all opaque or all clear only has its top bytes
//   turned over and its clear pixels zeroed; any other multiplies each channel by its alpha in
//   16-bit lanes and divides by 255 rounded), composites OVER through the opacity onto the
//   canvas, and un-premultiplies the result as above; the four passes are timed together
//   against ours. Its canvas is restored (straight) just before it, as each side's is. Its
//   premultiplied inputs are checked to equal those the headline gives pixman, and
//   round_trip_max_diff is its result's largest premultiplied channel difference from ours.
//
// At full opacity on the integer paths ours mixes the canvas towards the layer's straight
// colour by the layer's coverage; pixman's OVER is handed the layer premultiplied, so the
// multiply of the colour by its alpha was done before its timing starts. Those rows also
// report ratio_straight_source: pixman's OVER of the layer's straight colour (as x8r8g8b8)
// through the same layer as mask (its alpha alone), which multiplies the colour by the alpha
// and then lays it over the canvas, the same mix ours does, timed against ours
// (straight_max_diff: its largest channel difference from ours).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rip/combine_methods.h"
#include "rip/combine_setup.h"
#include "utility/composite.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr int kPixmanSide = 2048;
constexpr size_t kPixels = size_t(kPixmanSide) * kPixmanSide;
constexpr unsigned short kOpacity = 0xC000;

using Clock = std::chrono::steady_clock;

// Our pixel: top byte the transparency (255 = none), straight colour. pixman's a8r8g8b8:
// top byte the alpha, colour premultiplied.
uint32_t to_pixman(uint32_t p) {
    uint32_t a = 255u - (p >> 24);
    auto pm = [a](uint32_t c) { return (c * a + 127u) / 255u; };
    return (a << 24) | (pm((p >> 16) & 0xFF) << 16) | (pm((p >> 8) & 0xFF) << 8) | pm(p & 0xFF);
}

// The premultiplied channels of one of our pixels, to compare with pixman's.
uint32_t premultiplied(uint32_t p) {
    return to_pixman(p);
}

// pixman's a8r8g8b8 pixels made ours in place: straight colour and the transparency as top
// byte. Four pixels a step; a step whose pixels are all opaque or all clear only has its top
// bytes turned over. Any other takes each pixel's q = 255 * 2^8 / alpha (rounded, one division
// for the four) and each channel c to c * q / 2^8 (truncated: at most 1 below the rounded
// quotient) by a 16-bit multiply, limited to 255.
void unpremultiply(uint32_t* p, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi32(int(0xFF000000u)), zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(255.0f * 256.0f), half = _mm_set1_ps(0.5f), least = _mm_set1_ps(1.0f);
    for (; i + 4 <= count; i += 4) {
        __m128i* const at = reinterpret_cast<__m128i*>(p + i);
        const __m128i v = _mm_loadu_si128(at), alpha = _mm_and_si128(v, top);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, top));
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if ((opaque | clear) == 0xFFFF) {
            _mm_storeu_si128(at, _mm_xor_si128(v, top));
            continue;
        }
        const __m128 a = _mm_cvtepi32_ps(_mm_srli_epi32(v, 24));
        const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_div_ps(scale, _mm_max_ps(a, least)), half));
        const __m128i q2 = _mm_or_si128(q, _mm_slli_epi32(q, 16)); // in both halves
        // Each channel as c * 2^8 in a 16-bit lane, times its pixel's q, high half.
        const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, v), _mm_unpacklo_epi32(q2, q2));
        const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, v), _mm_unpackhi_epi32(q2, q2));
        const __m128i colour = _mm_andnot_si128(top, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(at, _mm_or_si128(colour, _mm_xor_si128(alpha, top)));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t a = p[i] >> 24;
        uint32_t out = (255u - a) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = (p[i] >> shift) & 0xFF;
            out |= (a == 0 ? 0u : std::min(255u, (c * 255u + a / 2) / a)) << shift;
        }
        p[i] = out;
    }
}

// Our pixels made pixman's a8r8g8b8 from `in` into `out` (which may be `in`), rounded as
// to_pixman rounds. Four pixels a step; a step whose pixels are all opaque or all clear only
// has its top bytes turned over, and its clear pixels zeroed. Any other multiplies each
// channel by its pixel's alpha in 16-bit lanes and divides by 255 rounded to nearest:
// t = c * a + 128, (t + t / 2^8) / 2^8.
void premultiply(uint32_t* out, const uint32_t* in, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi32(int(0xFF000000u)), zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i flipped = _mm_xor_si128(v, top), alpha = _mm_and_si128(flipped, top);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i plain = _mm_or_si128(_mm_cmpeq_epi32(alpha, top), clear);
        __m128i* const at = reinterpret_cast<__m128i*>(out + i);
        if (_mm_movemask_epi8(plain) == 0xFFFF) {
            _mm_storeu_si128(at, _mm_andnot_si128(clear, flipped));
            continue;
        }
        const __m128i a = _mm_srli_epi32(flipped, 24);
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16)); // in both halves
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi32(a2, a2));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi32(a2, a2));
        lo = _mm_add_epi16(lo, half);
        hi = _mm_add_epi16(hi, half);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        const __m128i colour = _mm_andnot_si128(top, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(at, _mm_or_si128(colour, alpha));
    }
#endif
    for (; i < count; ++i) out[i] = to_pixman(in[i]);
}

// The pictures' pixel count, hidden from the optimiser: given the constant, GCC warns on
// unpremultiply's scalar tail, which then never runs.
size_t picture_pixels() {
    size_t n = kPixels;
    benchmark::DoNotOptimize(n);
    return n;
}

// The layer (runs of opaque and of transparent pixels between partly covered ones) and two
// canvases: opaque, and of every coverage.
struct Pictures {
    std::vector<uint32_t> layer, opaque_canvas, alpha_canvas;
    std::vector<uint32_t> px_layer, px_opaque_canvas, px_alpha_canvas;

    Pictures()
        : layer(kPixels), opaque_canvas(kPixels), alpha_canvas(kPixels), px_layer(kPixels),
          px_opaque_canvas(kPixels), px_alpha_canvas(kPixels) {
        uint32_t x = 12345;
        for (size_t i = 0; i < kPixels; ++i) {
            x = x * 1664525u + 1013904223u;
            uint32_t top = (i / 61) % 4 == 0 ? 0xFF : (i / 61) % 4 == 1 ? 0x00 : x >> 24;
            layer[i] = (top << 24) | (x & 0x00FFFFFFu);
            x = x * 1664525u + 1013904223u;
            opaque_canvas[i] = x & 0x00FFFFFFu;
            alpha_canvas[i] = x ^ (x << 7 & 0xFF000000u);
            px_layer[i] = to_pixman(layer[i]);
            px_opaque_canvas[i] = to_pixman(opaque_canvas[i]);
            px_alpha_canvas[i] = to_pixman(alpha_canvas[i]);
        }
        RIP::RIPFloatCombine::InitializeFloatCombine();
    }
};

Pictures& pictures() {
    static Pictures p;
    return p;
}

// What runs on our side: a layer method on the float path (both alphas kept) or the integer
// path, or the 32-bit scan kernel.
enum class Ours { layer_float, layer_integer, scan32 };

struct Case {
    const char* name;
    Ours ours;
    short method;           // layer method number, or composite method for scan32
    unsigned short opacity; // 0xFFFF: full
    pixman_op_t op;
    bool same_formula; // whether results are compared
};

const Case kCases[] = {
    {"normal_float", Ours::layer_float, 0, kOpacity, PIXMAN_OP_OVER, true},
    {"normal_float_full", Ours::layer_float, 0, 0xFFFF, PIXMAN_OP_OVER, true},
    {"normal_integer", Ours::layer_integer, 0, kOpacity, PIXMAN_OP_OVER, true},
    {"normal_integer_full", Ours::layer_integer, 0, 0xFFFF, PIXMAN_OP_OVER, true},
    {"scan32_normal", Ours::scan32, Utility::kCompositeNormal, kOpacity, PIXMAN_OP_OVER, true},
    {"scan32_normal_full", Ours::scan32, Utility::kCompositeNormal, 0xFFFF, PIXMAN_OP_OVER, true},
    {"multiply_float", Ours::layer_float, 11, kOpacity, PIXMAN_OP_MULTIPLY, true},
    {"screen_float", Ours::layer_float, 12, kOpacity, PIXMAN_OP_SCREEN, true},
    {"soft_light_float", Ours::layer_float, 14, kOpacity, PIXMAN_OP_SOFT_LIGHT, false},
    {"darken_float", Ours::layer_float, 17, kOpacity, PIXMAN_OP_DARKEN, true},
    {"lighten_float", Ours::layer_float, 18, kOpacity, PIXMAN_OP_LIGHTEN, true},
    {"difference_float", Ours::layer_float, 19, kOpacity, PIXMAN_OP_DIFFERENCE, true},
    {"hue_float", Ours::layer_float, 21, kOpacity, PIXMAN_OP_HSL_HUE, false},
    {"saturation_float", Ours::layer_float, 22, kOpacity, PIXMAN_OP_HSL_SATURATION, false},
    {"color_float", Ours::layer_float, 23, kOpacity, PIXMAN_OP_HSL_COLOR, false},
    {"luminosity_float", Ours::layer_float, 24, kOpacity, PIXMAN_OP_HSL_LUMINOSITY, false},
    {"multiply_integer", Ours::layer_integer, 11, kOpacity, PIXMAN_OP_MULTIPLY, false},
    {"screen_integer", Ours::layer_integer, 12, kOpacity, PIXMAN_OP_SCREEN, false},
    {"hue_integer", Ours::layer_integer, 21, kOpacity, PIXMAN_OP_HSL_HUE, false},
};

// One side of the comparison: our pixels and pixman's images over them.
struct Run {
    const Case& c;
    std::vector<uint32_t> ours_dst, px_dst;
    const std::vector<uint32_t>*ours_pristine, *px_pristine;
    pixman_image_t *src = nullptr, *dst = nullptr, *mask = nullptr;
    // The layer's straight colour, for the full-opacity integer rows (see ratio_straight_source).
    pixman_image_t* straight = nullptr;
    // The layer premultiplied by the round trip, and pixman's image over it (the float path only).
    std::vector<uint32_t> round_trip_layer;
    pixman_image_t* round_trip_src = nullptr;

    explicit Run(const Case& cs) : c(cs) {
        Pictures& p = pictures();
        // The float path keeps the destination's alpha: a canvas of every coverage. The
        // integer paths keep the destination's mask byte as it is: an opaque canvas, which
        // pixman sees as x8r8g8b8.
        const bool alpha = c.ours == Ours::layer_float;
        ours_pristine = alpha ? &p.alpha_canvas : &p.opaque_canvas;
        px_pristine = alpha ? &p.px_alpha_canvas : &p.px_opaque_canvas;
        ours_dst = *ours_pristine;
        px_dst = *px_pristine;
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPixmanSide, kPixmanSide, p.px_layer.data(),
                                       kPixmanSide * 4);
        dst = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kPixmanSide, kPixmanSide,
                                       px_dst.data(), kPixmanSide * 4);
        if (c.opacity != 0xFFFF) {
            pixman_color_t m = {0, 0, 0, uint16_t(c.opacity)};
            mask = pixman_image_create_solid_fill(&m);
        } else if (!alpha && c.op == PIXMAN_OP_OVER) {
            straight = pixman_image_create_bits(PIXMAN_x8r8g8b8, kPixmanSide, kPixmanSide, p.layer.data(),
                                                kPixmanSide * 4);
        }
        if (alpha) {
            round_trip_layer.resize(kPixels);
            round_trip_src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPixmanSide, kPixmanSide,
                                                      round_trip_layer.data(), kPixmanSide * 4);
        }
        if (c.ours != Ours::scan32)
            RIP::RIPFloatCombine::float_combine_setup(c.opacity, false, c.method, true, false, false,
                                                 false, alpha, false);
    }
    ~Run() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
        if (mask) pixman_image_unref(mask);
        if (straight) pixman_image_unref(straight);
        if (round_trip_src) pixman_image_unref(round_trip_src);
    }

    void restore_ours() { std::memcpy(ours_dst.data(), ours_pristine->data(), kPixels * 4); }
    void restore_pixman() { std::memcpy(px_dst.data(), px_pristine->data(), kPixels * 4); }
    // pixman's canvas given our straight one, for the round trip.
    void restore_pixman_straight() {
        std::memcpy(px_dst.data(), ours_pristine->data(), kPixels * 4);
    }

    void run_ours() {
        Pictures& p = pictures();
        if (c.ours == Ours::scan32) {
            const int opacity = c.opacity == 0xFFFF ? 0x10000 : c.opacity;
            for (int row = 0; row < kPixmanSide; ++row) {
                size_t at = size_t(row) * kPixmanSide;
                Utility::composite_scan32(c.method, opacity, reinterpret_cast<CPixel*>(&ours_dst[at]),
                                 reinterpret_cast<const CPixel*>(&p.layer[at]), short(kPixmanSide));
            }
            return;
        }
        RIP::RIPCombineProc proc = RIP::RIPFloatCombine::GetFloatCombineProc();
        for (int row = 0; row < kPixmanSide; ++row) {
            size_t at = size_t(row) * kPixmanSide;
            RIP::RIPFloatCombine::SetCombineCoordinates(0, row);
            proc(&ours_dst[at], &p.layer[at], short(kPixmanSide));
        }
    }

    void run_pixman() {
        pixman_image_composite32(c.op, src, mask, dst, 0, 0, 0, 0, 0, 0, kPixmanSide, kPixmanSide);
    }
    // The straight colour through the layer's alpha over the canvas (straight rows only).
    void run_pixman_straight() {
        pixman_image_composite32(PIXMAN_OP_OVER, straight, src, dst, 0, 0, 0, 0, 0, 0, kPixmanSide, kPixmanSide);
    }
    // What pixman would need after its OVER to give our format (the float path only).
    void unpremultiply_pixman() { unpremultiply(px_dst.data(), picture_pixels()); }

    // pixman handed our pixels: both inputs premultiplied, OVER, the result made ours again
    // (the float path only; the canvas restored straight first).
    void run_pixman_round_trip() {
        const size_t n = picture_pixels();
        premultiply(round_trip_layer.data(), pictures().layer.data(), n);
        premultiply(px_dst.data(), px_dst.data(), n);
        pixman_image_composite32(c.op, round_trip_src, mask, dst, 0, 0, 0, 0, 0, 0, kPixmanSide,
                                 kPixmanSide);
        unpremultiply(px_dst.data(), n);
    }
    // Whether the round trip premultiplies both inputs to exactly the pixels the headline run
    // gives pixman.
    bool round_trip_inputs_match() {
        restore_pixman_straight();
        premultiply(round_trip_layer.data(), pictures().layer.data(), picture_pixels());
        premultiply(px_dst.data(), px_dst.data(), picture_pixels());
        const bool match = round_trip_layer == pictures().px_layer && px_dst == *px_pristine;
        restore_pixman();
        return match;
    }
    // Largest premultiplied channel difference between ours and pixman's round trip's result
    // (both in our format).
    int round_trip_difference() const {
        int worst = 0;
        for (size_t i = 0; i < kPixels; ++i) {
            const uint32_t a = premultiplied(ours_dst[i]), b = premultiplied(px_dst[i]);
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                worst = std::max(worst, d < 0 ? -d : d);
            }
        }
        return worst;
    }

    // Largest premultiplied channel difference between ours and pixman's result taken to our
    // format and premultiplied again (which shows the step's own rounding, not the formulas').
    int unpremultiplied_difference() const {
        std::vector<uint32_t> straight = px_dst;
        unpremultiply(straight.data(), picture_pixels());
        int worst = 0;
        for (size_t i = 0; i < kPixels; ++i) {
            const uint32_t a = premultiplied(ours_dst[i]), b = premultiplied(straight[i]);
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                worst = std::max(worst, d < 0 ? -d : d);
            }
        }
        return worst;
    }

    // Largest premultiplied channel difference (alpha included on the float path).
    int max_difference() const {
        const bool alpha = c.ours == Ours::layer_float;
        int worst = 0;
        for (size_t i = 0; i < kPixels; ++i) {
            uint32_t a = premultiplied(ours_dst[i]), b = px_dst[i];
            if (!alpha) a = (a & 0x00FFFFFFu), b = (b & 0x00FFFFFFu);
            for (int shift = 0; shift < 32; shift += 8) {
                int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                worst = std::max(worst, d < 0 ? -d : d);
            }
        }
        return worst;
    }
};

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_VsPixman(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    Run run(c);
    // Our format from pixman's premultiplied one where the canvas keeps its alpha.
    const bool unpremultiply = c.ours == Ours::layer_float;
    const bool straight = run.straight != nullptr;
    int worst = -1, unpremultiplied_worst = -1, straight_worst = -1, round_trip_worst = -1;
    // pixman handed our pixels as they are: its premultiplied inputs must be the headline's.
    if (unpremultiply && !run.round_trip_inputs_match()) {
        state.SkipWithError("the round trip's premultiplied inputs differ from pixman's");
        return;
    }
    if (c.same_formula) {
        run.run_ours();
        run.run_pixman();
        worst = run.max_difference();
        if (unpremultiply) unpremultiplied_worst = run.unpremultiplied_difference();
        if (straight) {
            run.restore_pixman();
            run.run_pixman_straight();
            straight_worst = run.max_difference();
        }
        if (unpremultiply) {
            run.restore_pixman_straight();
            run.run_pixman_round_trip();
            round_trip_worst = run.round_trip_difference();
        }
    }
    // Each side's canvas is restored just before its own run, and the sides take turns going
    // first, so that neither finds more of its pixels left in the cache by the other's set-up.
    double ours = 0, px = 0, px_unpremultiply = 0, px_straight = 0, px_round_trip = 0;
    bool ours_first = true;
    for (auto _ : state) {
        double ours_time = 0, px_time = 0, unpremultiply_time = 0;
        for (int side = 0; side < 2; ++side) {
            const bool mine = (side == 0) == ours_first;
            if (mine)
                run.restore_ours();
            else
                run.restore_pixman();
            auto t0 = Clock::now();
            if (mine)
                run.run_ours();
            else
                run.run_pixman();
            auto t1 = Clock::now();
            benchmark::ClobberMemory();
            (mine ? ours_time : px_time) = seconds(t0, t1);
            if (!mine && unpremultiply) {
                run.unpremultiply_pixman();
                benchmark::ClobberMemory();
                unpremultiply_time = seconds(t1, Clock::now());
            }
        }
        if (straight) {
            // After both sides, its canvas restored just before it as theirs are.
            run.restore_pixman();
            const auto t0 = Clock::now();
            run.run_pixman_straight();
            const auto t1 = Clock::now();
            benchmark::ClobberMemory();
            px_straight += seconds(t0, t1);
        }
        if (unpremultiply) {
            // Likewise after both sides, its canvas restored (straight) just before it.
            run.restore_pixman_straight();
            const auto t0 = Clock::now();
            run.run_pixman_round_trip();
            benchmark::ClobberMemory();
            px_round_trip += seconds(t0, Clock::now());
        }
        ours_first = !ours_first;
        ours += ours_time;
        px += px_time;
        px_unpremultiply += px_time + unpremultiply_time;
        state.SetIterationTime(ours_time + px_time);
    }
    const double mpix = double(state.iterations()) * double(kPixels) / 1e6;
    state.counters["ours_Mpix/s"] = mpix / ours;
    state.counters["pixman_Mpix/s"] = mpix / px;
    state.counters["ratio"] = px / ours;
    if (unpremultiply) {
        state.counters["pixman_unpremultiplied_Mpix/s"] = mpix / px_unpremultiply;
        state.counters["ratio_with_unpremultiply"] = px_unpremultiply / ours;
        if (unpremultiplied_worst >= 0) state.counters["unpremultiplied_max_diff"] = unpremultiplied_worst;
        state.counters["pixman_round_trip_Mpix/s"] = mpix / px_round_trip;
        state.counters["ratio_format_round_trip"] = px_round_trip / ours;
        if (round_trip_worst >= 0) state.counters["round_trip_max_diff"] = round_trip_worst;
    }
    if (straight) {
        state.counters["ratio_straight_source"] = px_straight / ours;
        if (straight_worst >= 0) state.counters["straight_max_diff"] = straight_worst;
    }
    if (worst >= 0) state.counters["max_diff"] = worst;
    state.SetLabel(c.name);
    // pixman rounds each 8-bit product; ours rounds once from single precision.
    if (worst > 3) state.SkipWithError(("results differ by " + std::to_string(worst)).c_str());
}
BENCHMARK(BM_VsPixman)
    ->DenseRange(0, int(sizeof(kCases) / sizeof(kCases[0])) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A straight-colour peer of normal on the float layer path: a plain loop of the same rule on
// the same pixels, with nothing of ours in it. Source alpha s = layer coverage x opacity,
// destination alpha d; the result's alpha s + d(1 - s) and each channel
// (c_s s + c_d d (1 - s)) / alpha, straight again, in single precision rounded to bytes.
void straight_normal_over(uint32_t* dst, const uint32_t* src, size_t count, float opacity) {
    constexpr float k = 1.0f / 255.0f;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t s = src[i], d = dst[i];
        const float sa = float(255u - (s >> 24)) * k * opacity;
        const float da = float(255u - (d >> 24)) * k;
        const float keep = da * (1.0f - sa);
        const float ra = sa + keep;
        const float scale = ra > 0.0f ? 1.0f / ra : 0.0f;
        uint32_t out = uint32_t(255.0f - ra * 255.0f + 0.5f) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const float c = (float((s >> shift) & 0xFF) * sa + float((d >> shift) & 0xFF) * keep) * scale;
            out |= uint32_t(c + 0.5f) << shift;
        }
        dst[i] = out;
    }
}

// Normal on the float layer path beside the straight-colour loop, back to back in the same
// iterations; reports both rates, their ratio (loop time / ours, above 1 when ours is faster)
// and the largest premultiplied channel difference. Never fails on time.
void BM_NormalFloatVsStraightLoop(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    Run run(c);
    Pictures& p = pictures();
    std::vector<uint32_t> loop_dst = p.alpha_canvas;
    const float opacity = float(c.opacity) / 65535.0f;
    const auto run_loop = [&] { straight_normal_over(loop_dst.data(), p.layer.data(), kPixels, opacity); };
    run.run_ours();
    run_loop();
    int worst = 0;
    for (size_t i = 0; i < kPixels; ++i) {
        const uint32_t a = premultiplied(run.ours_dst[i]), b = premultiplied(loop_dst[i]);
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            worst = std::max(worst, d < 0 ? -d : d);
        }
    }
    double ours = 0, loop = 0;
    bool ours_first = true;
    for (auto _ : state) {
        double ours_time = 0, loop_time = 0;
        for (int side = 0; side < 2; ++side) {
            const bool mine = (side == 0) == ours_first;
            if (mine)
                run.restore_ours();
            else
                std::memcpy(loop_dst.data(), p.alpha_canvas.data(), kPixels * 4);
            auto t0 = Clock::now();
            if (mine)
                run.run_ours();
            else
                run_loop();
            auto t1 = Clock::now();
            benchmark::ClobberMemory();
            (mine ? ours_time : loop_time) = seconds(t0, t1);
        }
        ours_first = !ours_first;
        ours += ours_time;
        loop += loop_time;
        state.SetIterationTime(ours_time + loop_time);
    }
    const double mpix = double(state.iterations()) * double(kPixels) / 1e6;
    state.counters["ours_Mpix/s"] = mpix / ours;
    state.counters["loop_Mpix/s"] = mpix / loop;
    state.counters["ratio"] = loop / ours;
    state.counters["max_diff"] = worst;
    state.SetLabel(c.name);
}
// The normal cases on the float path: kCases[0] (opacity 0.75) and kCases[1] (full).
BENCHMARK(BM_NormalFloatVsStraightLoop)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The ceiling: a memcpy of the same buffer (read one, write one, as a composite reads the
// layer and reads and writes the canvas).
void BM_MemcpyCeiling(benchmark::State& state) {
    Pictures& p = pictures();
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), p.layer.data(), kPixels * 4);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(state.iterations()) * double(kPixels) / 1e6,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyCeiling)->Unit(benchmark::kMillisecond);

} // namespace
