// The dissolve composite method: each pixel is taken whole from the layer or left, decided by
// a hash of its picture position against the variant's weight.
#include "rip/combine_kernels.h"

namespace Zantiq::Orvella::RIP {

namespace simd = Zantiq::Orvella::Utility::simd;

namespace combine {
namespace {

// Low 16 bits of the 32-bit integer hash of the position key (x * 65536 + y as a signed 16-bit
// value), wrapping in 32 bits; the right shifts are arithmetic except the last.
inline uint32_t dissolve_draw(int x, int y) {
    uint32_t k = uint32_t(x) * 65536u + uint32_t(int32_t(int16_t(uint16_t(y))));
    k += ~(k << 15);
    k ^= uint32_t(int32_t(k) >> 10);
    k *= 9u;
    k ^= uint32_t(int32_t(k) >> 6);
    k += ~(k << 11);
    k ^= k >> 16;
    return k & 0xFFFF;
}

// The span from position (x0, y) in every instruction-set form: each pixel's outcome is formed
// and selected without a branch (the hash depends on the position alone), so that the loop
// vectorises.
template <V Variant, simd::Level L>
ORVELLA_INLINE void dissolve_loop(unsigned int* dst, const unsigned int* src, int count,
                                  unsigned short op, uint32_t x0, int y) {
    const float o = float(op) * (1.0f / 65536.0f);
    for (int i = 0; i < count; ++i) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(i);
        const uint32_t r = dissolve_draw(int(x0 + uint32_t(i)), y);
        const uint32_t s = src[i], d = dst[i];
        if constexpr (Variant == V::mask_flat_alpha) {
            // Equality counts here; the taken pixel is laid over with the opacity again.
            uint32_t over = d;
            over_alpha_pixel(over, s, o);
            dst[i] = select_word(r <= scaled_weight<V::mask_flat>(s >> 24, d >> 24, op), over, d);
        } else {
            dst[i] = select_word(r < scaled_weight<Variant>(s >> 24, d >> 24, op),
                                 (d & kTop) | (s & kColor), d);
        }
    }
}

template <V Variant>
ORVELLA_FORM void dissolve_scalar(unsigned int* dst, const unsigned int* src, int count,
                                  unsigned short op, uint32_t x0, int y) {
    dissolve_loop<Variant, simd::Level::scalar>(dst, src, count, op, x0, y);
}

template <V Variant>
ORVELLA_FORM void dissolve_sse2(unsigned int* dst, const unsigned int* src, int count,
                                unsigned short op, uint32_t x0, int y) {
    dissolve_loop<Variant, simd::Level::sse2>(dst, src, count, op, x0, y);
}

#if ORVELLA_HAVE_AVX2_FORM
template <V Variant>
ORVELLA_TARGET_AVX2 ORVELLA_FORM void dissolve_avx2(unsigned int* dst, const unsigned int* src,
                                                    int count, unsigned short op, uint32_t x0,
                                                    int y) {
    dissolve_loop<Variant, simd::Level::avx2>(dst, src, count, op, x0, y);
}
#endif

struct DissolveFamily {
    static constexpr bool kReadsOpacity = true;

    // Runs from the calling thread's dissolve position and leaves it advanced by count.
    template <V Variant>
    static void span(unsigned int* dst, const unsigned int* src, int count, unsigned short op) {
        DissolveSeed unset;
        DissolveSeed* seed = calling_thread_dissolve_seed();
        if (seed == nullptr) seed = &unset;
        const uint32_t x0 = uint32_t(seed->x);
        const int y = seed->y;
        if (count > 0) {
            switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
            case simd::Level::avx2:
                dissolve_avx2<Variant>(dst, src, count, op, x0, y);
                break;
#endif
            case simd::Level::scalar:
                dissolve_scalar<Variant>(dst, src, count, op, x0, y);
                break;
            default:
                dissolve_sse2<Variant>(dst, src, count, op, x0, y);
                break;
            }
            seed->x = int(x0 + uint32_t(count));
        }
    }
};

} // namespace
} // namespace combine

using RIP::combine::DissolveFamily;

RIP_FC_DEFINE_FAMILY(dissolve, DissolveFamily)

} // namespace Zantiq::Orvella::RIP
