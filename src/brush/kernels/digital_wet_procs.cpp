// The digital watercolour kernels: they paint the cells of a picture's
// digital wet layer, one 32-bit cell per pixel (colour bytes in the low
// three bytes, 255 = no paint; the wetness byte on top, bit 1 of it the
// no-post-diffuse mark), subtractively through the colour-mix tables. The
// span's `wet` row is the picture's own tile pixels, read for the
// transparency test only.
#include <immintrin.h>

#include <cstring>

#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/simd_forms.h"
#include "utility/blend_formulas.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

// What a span of the two painting kernels works with.
struct wet_span {
    int mode;
    bool clear_blocks; // dry cells over fully clear pixels take no paint
    const short* atab;
    const uint8_t* dtab;
    int32_t density[3]; // the paint's blue, green and red densities
    uint32_t no_post_diffuse;
};

inline wet_span open_wet_span(const Brush::VectorBrushMessage* m,
                              const Brush::brush_state_record& s, int mode) {
    wet_span w{mode, !painting_canvas(m) && s.transparent_target == 0, s.atab, s.dtab, {}, s.no_post_diffuse};
    for (int ch = 0; ch < 3; ++ch) w.density[ch] = s.atab[(s.cur_color >> (8 * ch)) & 255];
    return w;
}

inline int wet_mode(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s) {
    return s->atab != nullptr && s->dtab != nullptr ? span_draw_mode(m) : 0;
}

// The selection factor of cell i, or -1 when the cell is skipped.
inline int32_t cell_selection(int mode, const uint32_t* sel, int i) {
    const int32_t k = int32_t(sel[i] >> 24);
    if (mode == 1) return 255;
    if (mode == 2) return k == 0 ? -1 : k;
    return k == 255 ? -1 : 255 - k;
}

// The grain term e: 127 at grain strength 0, -128 to 127 at full strength.
inline int32_t grain_term(int32_t g, uint8_t p) { return 127 - int32_t(blend_formula::grain_loss(uint32_t(g), p)); }

// The new wetness byte of a painted cell with wetness t (the cell not
// empty) under dab byte m.
inline uint32_t new_wetness(uint32_t t, uint32_t m) {
    uint32_t w;
    if (t & 1)
        w = (m & 1) ? std::min(m, t) : t;
    else
        w = (m & 1) ? m : std::max(m, t);
    return w;
}

// Cell i prepared for painting: false when it takes no paint. `cell`
// becomes the cell to mix from (white for an empty one) and `wetness` its
// new wetness byte.
inline bool open_cell(const wet_span& w, const Brush::VectorBrushMessage* m, int i, uint32_t& cell,
                      uint32_t& wetness) {
    cell = static_cast<const uint32_t*>(m->dst)[i];
    const uint32_t t = cell >> 24;
    if (w.clear_blocks && t == 0 && (m->wet[i] >> 24) == 255) return false;
    const uint32_t dab = m->mask[i];
    if (cell == 0) {
        cell = 0xFFFFFFFFu;
        wetness = dab;
    } else {
        wetness = new_wetness(t, dab);
    }
    wetness = (wetness & ~2u) | w.no_post_diffuse;
    return true;
}

// grain_digital_wet_subtractive's per-call factors.
struct moved_factors {
    int32_t h; // 15-bit move towards the paint's density
    int32_t k; // 0..256, the grain contrast's opacity
    int32_t g; // grain strength
};

inline moved_factors open_moved(const Brush::brush_state_record& s) {
    return {int32_t(s.opacity_u16 >> 1), int32_t((uint32_t(s.opacity_257) * s.opacity_u16) >> 16), s.grain};
}

// One cell of grain_digital_wet_subtractive.
inline void moved_cell(const wet_span& w, const moved_factors& f, Brush::VectorBrushMessage* m,
                       int i) {
    if (m->mask[i] == 0) return;
    const int32_t sel = cell_selection(w.mode, m->sel, i);
    if (sel < 0) return;
    uint32_t cell, wetness;
    if (!open_cell(w, m, i, cell, wetness)) return;
    int32_t q = (65536 + f.k * grain_term(f.g, m->grain[i])) >> 8;
    if (w.mode != 1) q = (sel * q) >> 8;
    uint32_t out = wetness << 24;
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t z = w.atab[cell >> (8 * ch) & 255];
        const int32_t moved = z + ((f.h * (w.density[ch] - z) + 0x4000) >> 15);
        out |= uint32_t(w.dtab[(moved * q) >> 8]) << (8 * ch);
    }
    static_cast<uint32_t*>(m->dst)[i] = out;
}

} // namespace

void grain_digital_wet_subtractive(Brush::VectorBrushMessage* message,
                                   Brush::brush_state_record* state) {
    const int mode = wet_mode(message, state);
    if (mode == 0) return;
    const wet_span w = open_wet_span(message, *state, mode);
    const moved_factors f = open_moved(*state);
    for (int i = 0; i < message->count; ++i) moved_cell(w, f, message, i);
}

#if ORVELLA_HAVE_AVX2_FORM
// Eight cells per group: the tests of every lane first (a group where none
// passes is skipped), then the mix with the table entries of the eight
// cells gathered at once; a lane that fails a test keeps its cell. The
// cells after the last whole group take the one-cell steps.
ORVELLA_TARGET_AVX2 void grain_digital_wet_subtractive_AVX2(Brush::VectorBrushMessage* message,
                                                            Brush::brush_state_record* state) {
    const int mode = wet_mode(message, state);
    if (mode == 0) return;
    const wet_span w = open_wet_span(message, *state, mode);
    const moved_factors f = open_moved(*state);
    uint32_t* cells = static_cast<uint32_t*>(message->dst);
    const int whole = message->count & ~7;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i byte_mask = _mm256_set1_epi32(255);
    const __m256i last_entry = _mm256_set1_epi32(255);
    const __m256i top_entry = _mm256_set1_epi32(w.atab[255]);
    const __m256i h = _mm256_set1_epi32(f.h);
    const __m256i k = _mm256_set1_epi32(f.k);
    const __m256i g = _mm256_set1_epi32(f.g);
    const __m256i no_post = _mm256_set1_epi32(int32_t(w.no_post_diffuse));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i not_two = _mm256_set1_epi32(~2);
    for (int i = 0; i < whole; i += 8) {
        uint64_t raw;
        std::memcpy(&raw, message->mask + i, 8);
        if (raw == 0) continue;
        const __m256i dab = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(message->mask + i)));
        __m256i take = _mm256_xor_si256(_mm256_cmpeq_epi32(dab, zero), ones);
        __m256i sel = _mm256_set1_epi32(255);
        if (mode != 1) {
            const __m256i kk = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(message->sel + i)), 24);
            if (mode == 2) {
                sel = kk;
                take = _mm256_andnot_si256(_mm256_cmpeq_epi32(kk, zero), take);
            } else {
                sel = _mm256_sub_epi32(byte_mask, kk);
                take = _mm256_andnot_si256(_mm256_cmpeq_epi32(kk, byte_mask), take);
            }
        }
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
        const __m256i t = _mm256_srli_epi32(old, 24);
        if (w.clear_blocks) {
            const __m256i under = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(message->wet + i)), 24);
            const __m256i blocked = _mm256_and_si256(_mm256_cmpeq_epi32(t, zero), _mm256_cmpeq_epi32(under, byte_mask));
            take = _mm256_andnot_si256(blocked, take);
        }
        if (_mm256_testz_si256(take, take)) continue;
        // The wetness byte.
        const __m256i empty = _mm256_cmpeq_epi32(old, zero);
        const __m256i cell = _mm256_or_si256(old, empty);
        const __m256i t_odd = _mm256_cmpeq_epi32(_mm256_and_si256(t, one), one);
        const __m256i m_odd = _mm256_cmpeq_epi32(_mm256_and_si256(dab, one), one);
        const __m256i odd_t = _mm256_blendv_epi8(t, _mm256_min_epi32(dab, t), m_odd);
        const __m256i even_t = _mm256_blendv_epi8(_mm256_max_epi32(dab, t), dab, m_odd);
        __m256i wetness = _mm256_blendv_epi8(even_t, odd_t, t_odd);
        wetness = _mm256_blendv_epi8(wetness, dab, empty);
        wetness = _mm256_or_si256(_mm256_and_si256(wetness, not_two), no_post);
        // The contrast Q.
        const __m256i p = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(message->grain + i)));
        const __m256i e = _mm256_sub_epi32(_mm256_set1_epi32(127),
                                           _mm256_srli_epi32(_mm256_mullo_epi32(g, _mm256_sub_epi32(byte_mask, p)), 16));
        __m256i q = _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(65536), _mm256_mullo_epi32(k, e)), 8);
        if (mode != 1) q = _mm256_srai_epi32(_mm256_mullo_epi32(sel, q), 8);
        __m256i out = _mm256_slli_epi32(wetness, 24);
        for (int ch = 0; ch < 3; ++ch) {
            const __m256i y = _mm256_and_si256(_mm256_srli_epi32(cell, 8 * ch), byte_mask);
            // 32-bit gathers of the 16-bit entries: entry 255 would read
            // past the table's end, so its lanes take it from a register.
            const __m256i is_last = _mm256_cmpeq_epi32(y, last_entry);
            __m256i z = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(w.atab), y,
                                                    _mm256_xor_si256(is_last, ones), 2);
            z = _mm256_srai_epi32(_mm256_slli_epi32(z, 16), 16);
            z = _mm256_blendv_epi8(z, top_entry, is_last);
            const __m256i d = _mm256_set1_epi32(w.density[ch]);
            const __m256i moved = _mm256_add_epi32(
                z, _mm256_srai_epi32(
                       _mm256_add_epi32(_mm256_mullo_epi32(h, _mm256_sub_epi32(d, z)), _mm256_set1_epi32(0x4000)), 15));
            const __m256i index = _mm256_srai_epi32(_mm256_mullo_epi32(moved, q), 8);
            // Byte entries read as 32 bits: the table runs far past any
            // index formed here.
            const __m256i v = _mm256_and_si256(
                _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(w.dtab), index, take, 1), byte_mask);
            out = _mm256_or_si256(out, _mm256_slli_epi32(v, 8 * ch));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + i), _mm256_blendv_epi8(old, out, take));
    }
    for (int i = whole; i < message->count; ++i) moved_cell(w, f, message, i);
}
#else
void grain_digital_wet_subtractive_AVX2(VectorBrushMessage* message, brush_state_record* state) {
    grain_digital_wet_subtractive(message, state);
}
#endif

void digital_wet_remove_density(Brush::VectorBrushMessage* message,
                                Brush::brush_state_record* state) {
    const int mode = wet_mode(message, state);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    const uint32_t opacity = s.opacity_u16;
    uint32_t* cells = static_cast<uint32_t*>(message->dst);
    for (int i = 0; i < message->count; ++i) {
        const uint32_t m = message->mask[i];
        if (m == 0 || cells[i] == 0) continue;
        const uint32_t k = message->sel[i] >> 24;
        uint32_t u;
        if (mode == 1)
            u = (opacity * m * 257u) >> 16;
        else if (mode == 2)
            u = (k * opacity * m) >> 16;
        else
            u = (m * (opacity * 255u - opacity * k)) >> 16;
        const uint32_t keep = 65535 - u;
        const uint32_t cell = cells[i];
        uint32_t out = ((cell >> 24 & ~2u) | s.no_post_diffuse) << 24;
        for (int ch = 0; ch < 3; ++ch)
            out |= uint32_t(s.dtab[(uint32_t(s.atab[cell >> (8 * ch) & 255]) * keep + 0x8000) >> 16]) << (8 * ch);
        cells[i] = out;
    }
}

void digital_wet_diffuse_subtractive(Brush::VectorBrushMessage* message,
                                     Brush::brush_state_record* state) {
    const int mode = wet_mode(message, state);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    const wet_span w = open_wet_span(message, s, mode);
    for (int i = 0; i < message->count; ++i) {
        if (message->mask[i] == 0) continue;
        const int32_t sel = cell_selection(mode, message->sel, i);
        if (sel < 0) continue;
        uint32_t cell, wetness;
        if (!open_cell(w, message, i, cell, wetness)) continue;
        const int32_t f = (grain_term(s.grain, message->grain[i]) * int32_t(s.opacity_257) + 0x10000) >> 8;
        const uint32_t a = mode == 1 ? (uint32_t(s.opacity_u16) * uint32_t(f)) >> 16
                                     : (uint32_t(sel) * s.opacity_257 * uint32_t(f)) >> 16;
        uint32_t out = wetness << 24;
        for (int ch = 0; ch < 3; ++ch)
            out |= uint32_t(w.dtab[((uint32_t(w.density[ch]) * a) >> 8) + uint32_t(w.atab[cell >> (8 * ch) & 255])])
                   << (8 * ch);
        static_cast<uint32_t*>(message->dst)[i] = out;
    }
}

} // namespace Zantiq::Orvella::Brush
