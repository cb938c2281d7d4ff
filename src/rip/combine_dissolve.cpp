// The dissolve composite method: each pixel is taken whole from the layer or left, decided by
// a hash of its picture position against the variant's weight.
#include "rip/combine_kernels.h"

namespace rip_combine {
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

struct DissolveFamily {
    static constexpr bool kReadsOpacity = true;

    // Runs from the calling thread's dissolve position and leaves it advanced by count.
    template <V Variant>
    static void span(unsigned int* dst, const unsigned int* src, int count, unsigned short op) {
        DissolveSeed unset;
        DissolveSeed* seed = calling_thread_dissolve_seed();
        if (seed == nullptr) seed = &unset;
        int x = seed->x;
        const int y = seed->y;
        float o = float(op) * (1.0f / 65536.0f);
        for (int i = 0; i < count; ++i) {
            uint32_t r = dissolve_draw(x, y);
            x = int(uint32_t(x) + 1u);
            uint32_t s = src[i], d = dst[i];
            if constexpr (Variant == V::mask_flat_alpha) {
                // Equality counts here; the taken pixel is laid over with the opacity again.
                if (r <= scaled_weight<V::mask_flat>(s >> 24, d >> 24, op))
                    over_alpha_pixel(dst[i], s, o);
            } else {
                if (r < scaled_weight<Variant>(s >> 24, d >> 24, op))
                    dst[i] = (d & kTop) | (s & kColor);
            }
        }
        seed->x = x;
    }
};

} // namespace
} // namespace rip_combine

using rip_combine::DissolveFamily;

RIP_FC_DEFINE_FAMILY(dissolve, DissolveFamily)
