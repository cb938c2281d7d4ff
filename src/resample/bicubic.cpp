/*
 * Samples one plane of a picture at a 16.16 position from the 4 x 4 words around it. A fetch fills
 * a Neighbourhood4x4 with the words and two fractions, then an interpolation picked by the plane's
 * kind of data sums each column down its rows and weighs the four sums across. Fetch and colour
 * interpolation are called through the pointers in TextureMapProcs, which select_texture_map_procs
 * writes without a lock, so it has to run before other threads sample.
 */
#include "resample/bicubic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "picture/picture.h"
#include "resample/pixel_loads.h"
#include "resample/resizepic.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {
namespace {

// Dropping the low four bits gives an index of 0..4095 into the weight table: 0x8000, half a
// pixel, picks entry 2048.
const float* weights_of(uint16_t fraction) {
    return cubic_tables().real[fraction >> 4];
}

// The column values of one channel, weighted down the four rows.
void column_values(const Neighbourhood4x4& n, int shift, uint32_t mask, const float* w, float* c) {
    for (int i = 0; i < 4; ++i) {
        c[i] = ((float((n.rows[0][i] >> shift) & mask) * w[0] + float((n.rows[1][i] >> shift) & mask) * w[1]) +
                float((n.rows[2][i] >> shift) & mask) * w[2]) +
               float((n.rows[3][i] >> shift) & mask) * w[3];
    }
}

uint32_t interpolate_fields(const Neighbourhood4x4& n, const int* shifts, int count, uint32_t mask,
                            float limit) {
    const float* w = weights_of(n.fy);
    const float* h = weights_of(n.fx);
    uint32_t result = 0;
    for (int f = 0; f < count; ++f) {
        float c[4];
        column_values(n, shifts[f], mask, w, c);
        // The half goes in with the first product, so the cut to an integer rounds to nearest: a
        // weighted sum of 99.6 becomes 100.1 and then 100.
        const float s = (((c[0] * h[0] + 0.5f) + c[1] * h[1]) + c[2] * h[2]) + c[3] * h[3];
        // The clamp has to come before the conversion and the shift: a float of -1 or less has no
        // defined unsigned value, and one above the limit would spill into the next field's bits.
        result |= uint32_t(std::clamp(s, 0.0f, limit)) << shifts[f];
    }
    return result;
}

constexpr int kColourShifts[4] = {24, 16, 8, 0};
constexpr int kDyeFieldShifts[3] = {20, 10, 0};

// The column values in double precision, words read by `read`.
template <class Read>
void weighted_columns(const Neighbourhood4x4& n, Read read, double* c) {
    const float* w = weights_of(n.fy);
    for (int i = 0; i < 4; ++i) {
        c[i] = ((read(n.rows[0][i]) * double(w[0]) + read(n.rows[1][i]) * double(w[1])) +
                read(n.rows[2][i]) * double(w[2])) +
               read(n.rows[3][i]) * double(w[3]);
    }
}

void fetch_taps(Picture::picture* p, int kind, int x, int y, Neighbourhood4x4& n, bool wide_copy) {
    RIP::IPictureDatabase* db = plane_database(p, kind);
    const int k = kind & 0xFF;
    if (p == nullptr || (k != kPlaneImage && k != kPlaneWater && k != kPlaneWet && k != kPlaneDepth))
        return;
    const int w = p->width, h = p->height;
    if (w <= 0 || h <= 0) return;
    // One and a half pixels back gives the first tap: half for the pixel centre, one for the tap
    // before it. At x = 0x58000, the centre of pixel 5, u is 0x40000, so the taps are 4 to 7 with
    // fraction 0 and the point sits on the second tap.
    int64_t u = int64_t(x) - 0x18000;
    int64_t v = int64_t(y) - 0x18000;
    const int type = p->is_pattern ? p->pattern_type : 0;
    const int64_t wf = int64_t(w) << 16, hf = int64_t(h) << 16;
    const int64_t shift = int64_t(p->pattern_shift) << 16;
    if (type == 0) {
        // The upper limit keeps four taps inside: at width 10 it is 0x6FFFF, giving taps 6 to 9.
        // Under 4 pixels it would be negative, so it is held at 0 and the words are read tap by
        // tap below.
        u = std::clamp<int64_t>(u, 0, std::max<int64_t>(wf - 0x30001, 0));
        v = std::clamp<int64_t>(v, 0, std::max<int64_t>(hf - 0x30001, 0));
    } else {
        wrap_into_pattern(type, wf, hf, shift, u, v);
    }
    n.fx = uint16_t(u & 0xFFFF);
    n.fy = uint16_t(v & 0xFFFF);
    const int cx = int(u >> 16), cy = int(v >> 16);
    // Without a database the fractions are already set, but the words stay as passed.
    if (db == nullptr) return;
    if (cx + 3 < w && cy + 3 < h && cx >= 0 && cy >= 0) {
        for (int j = 0; j < 4; ++j) {
            uint32_t row[4];
            // Each row is read into a local buffer first, so a failed read leaves this row and the
            // later ones as passed, while the rows before it are kept.
            if (db->pb_get(short(cy + j), short(cx), 4, row) != RIP::PixelStatus::done) return;
            if (wide_copy) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(n.rows[j]),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
            } else {
                std::memcpy(n.rows[j], row, sizeof row);
            }
        }
        return;
    }
    // Across a pattern's edge, or on a picture under 4 pixels: tap by tap
    // through the coordinate rule.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            int tx = cx + i, ty = cy + j;
            wrap_coord(*p, tx, ty);
            uint32_t word = db->GetPixel(short(ty), short(tx));
            if (k == kPlaneWet && word == 0) word = 0xFFFFFFFFu;
            n.rows[j][i] = word;
        }
    }
}

uint32_t sample_plane(Picture::picture* p, int kind, int x, int y) {
    RIP::IPictureDatabase* db = plane_database(p, kind);
    if (db == nullptr) return 0;
    Neighbourhood4x4 n;
    const TextureMapProcs& procs = TextureMapProcs::get();
    procs.fetch(p, kind, x, y, n);
    switch (int(db->DataType())) {
    case RIP::tile_data_pixels: return procs.interpolate(n);
    case RIP::tile_data_int32: return interpolate_4x4_long(db, n);
    case RIP::tile_data_float: return interpolate_4x4_float(db, n);
    case RIP::tile_data_wet_oil: return interpolate_4x4_dyes(n);
    default: return 0;
    }
}

} // namespace

void fetch_4x4(Picture::picture* p, int kind, int x, int y, Neighbourhood4x4& n) {
    fetch_taps(p, kind, x, y, n, false);
}

void fetch_4x4_sse2(Picture::picture* p, int kind, int x, int y, Neighbourhood4x4& n) {
    fetch_taps(p, kind, x, y, n, true);
}

uint32_t interpolate_4x4(const Neighbourhood4x4& n) {
    return interpolate_fields(n, kColourShifts, 4, 0xFF, 255.0f);
}

uint32_t interpolate_4x4_sse2(const Neighbourhood4x4& n) {
    const float* w = weights_of(n.fy);
    const float* h = weights_of(n.fx);
    // Lane k holds byte k of a column's words: each channel's column sums
    // are those of a lane-per-column form (rows added in the plain form's
    // order, then weighted across), so all four channels are done at once
    // with the same rounding.
    const __m128i zero = _mm_setzero_si128();
    __m128 column[4];
    for (int j = 0; j < 4; ++j) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n.rows[j]));
        const __m128i low = _mm_unpacklo_epi8(words, zero), high = _mm_unpackhi_epi8(words, zero);
        // Widening from 8 to 16 and then to 32 bits leaves bytes[i] with the four channels of
        // column i, low byte in lane 0, so the packs at the end rebuild the word in the same byte
        // order.
        const __m128i bytes[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        const __m128 weight = _mm_set1_ps(w[j]);
        for (int i = 0; i < 4; ++i) {
            const __m128 term = _mm_mul_ps(_mm_cvtepi32_ps(bytes[i]), weight);
            column[i] = j == 0 ? term : _mm_add_ps(column[i], term);
        }
    }
    for (int i = 0; i < 4; ++i) column[i] = _mm_mul_ps(column[i], _mm_set1_ps(h[i]));
    // The columns are added in pairs, unlike the left-to-right sum of the plain form, and no half
    // goes in because the conversion rounds by itself: a sum of exactly 2.5 gives 2 here and 3 in
    // interpolate_4x4.
    const __m128 sum = _mm_add_ps(_mm_add_ps(column[0], column[1]), _mm_add_ps(column[2], column[3]));
    // Nearest, ties to even; the two saturating packs hold each lane to 0..255.
    __m128i rounded = _mm_cvtps_epi32(sum);
    rounded = _mm_packs_epi32(rounded, rounded);
    rounded = _mm_packus_epi16(rounded, rounded);
    return uint32_t(_mm_cvtsi128_si32(rounded));
}

uint32_t interpolate_4x4_dyes(const Neighbourhood4x4& n) {
    return interpolate_fields(n, kDyeFieldShifts, 3, 0x3FF, 1023.0f);
}

uint32_t interpolate_4x4_long(RIP::IPictureDatabase* db, const Neighbourhood4x4& n) {
    double c[4];
    weighted_columns(n, [](uint32_t word) { return double(word); }, c);
    const float* h = weights_of(n.fx);
    double s = (((c[0] * h[0] + 0.5) + c[1] * h[1]) + c[2] * h[2]) + c[3] * h[3];
    // The clamp follows the added half, so the half can't lift a result past ValueMax. The cast
    // through int64_t lets a negative value wrap modulo 2^32, where a direct cast to unsigned
    // would be undefined.
    s = std::max(std::min(s, db->ValueMax()), db->ValueMin());
    return uint32_t(int64_t(s));
}

uint32_t interpolate_4x4_float(RIP::IPictureDatabase* db, const Neighbourhood4x4& n) {
    double c[4];
    weighted_columns(n, [](uint32_t word) {
        float f;
        std::memcpy(&f, &word, sizeof f);
        return double(f);
    }, c);
    const float* h = weights_of(n.fx);
    const double s = ((c[0] * h[0] + c[1] * h[1]) + c[2] * h[2]) + c[3] * h[3];
    // No half is added, as nothing is cut to an integer. The sum is narrowed to float before the
    // clamp, and the word returned holds the float's bits, not its number.
    const float clamped = float(std::max(std::min(double(float(s)), db->ValueMax()), db->ValueMin()));
    uint32_t bits;
    std::memcpy(&bits, &clamped, sizeof bits);
    return bits;
}

TextureMapProcs& TextureMapProcs::get() {
    static TextureMapProcs procs;
    return procs;
}

void select_texture_map_procs(bool sse2) {
    TextureMapProcs& procs = TextureMapProcs::get();
    procs.fetch = sse2 ? &fetch_4x4_sse2 : &fetch_4x4;
    procs.interpolate = sse2 ? &interpolate_4x4_sse2 : &interpolate_4x4;
}

} // namespace Zantiq::Orvella::Resample

// Uses the colour interpolation without asking the database's kind of data, unlike sample_plane,
// so the image plane has to hold four 8-bit channels.
uint32_t pb_get_cubic_tmap_alpha(Picture::picture* p, int x, int y) {
    if (Resample::plane_database(p, kPlaneImage) == nullptr) return 0;
    Resample::Neighbourhood4x4 n;
    const Resample::TextureMapProcs& procs = Resample::TextureMapProcs::get();
    procs.fetch(p, kPlaneImage, x, y, n);
    return procs.interpolate(n);
}

uint32_t pb_get_tmap_dd(Picture::picture* p, int x, int y) {
    return Resample::sample_plane(p, kPlaneDepth, x, y);
}

uint32_t pb_get_tmap_fd(Picture::picture* p, int x, int y) {
    return Resample::sample_plane(p, kPlaneWet, x, y);
}

uint32_t pb_get_tmap_wd(Picture::picture* p, int x, int y) {
    return Resample::sample_plane(p, kPlaneWater, x, y);
}
