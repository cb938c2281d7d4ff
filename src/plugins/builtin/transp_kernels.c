// The transparent-layer brushes. Confusion pulls every pixel of the dab's
// rectangle toward the neighbour whose brightness stands out most from its
// 3 x 3 surroundings; Scratch Remover fills thin scratches from the paint on
// either side across the stroke. The work memory is sized from each dab, so
// any pen size fits.
#include "plugins/builtin/transp_kernels.h"
#include "plugins/builtin/kernel_form.h"

#include <pthread.h>
#include <stddef.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TRANSP_AVX2 1
#define TRANSP_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define TRANSP_AVX2 0
#endif
#if defined(__GNUC__) || defined(__clang__)
#define TRANSP_INLINE inline __attribute__((always_inline))
#else
#define TRANSP_INLINE inline
#endif

#include "plugins/builtin/paint_block.h"
#include "plugins/builtin/relief_store.h"

const XqzBrushSuite* transp_brush_suite = 0;
const XqzPictureSuite* transp_picture_suite = 0;
const XqzBlockSuite* transp_block_suite = 0;

static int32_t magnitude(int32_t x) { return x < 0 ? -x : x; }

// Work memory of one dab, from the block suite; null when it has none.
static uint32_t* dab_memory(size_t pixels) {
    void* block = 0;
    if (transp_block_suite == 0 || pixels > (size_t)0x7FFFFFFF / sizeof(uint32_t)) return 0;
    if (transp_block_suite->AllocateBlock((int64_t)(pixels * sizeof(uint32_t)), &block) != kXqzNoError) return 0;
    return (uint32_t*)block;
}

static void dab_memory_free(uint32_t* block) {
    if (block) transp_block_suite->DisposeBlock(block);
}

// sin and cos of `angle` radians, 16.16, from their series after reducing
// the angle to -pi..pi: the same on every machine.
static void sine_cosine(int32_t angle, int32_t* sine, int32_t* cosine) {
    const double pi = 3.14159265358979323846;
    double x = (double)angle / 65536.0;
    const double turns = (double)(int64_t)(x / (2.0 * pi));
    x -= turns * 2.0 * pi;
    if (x > pi) x -= 2.0 * pi;
    if (x < -pi) x += 2.0 * pi;
    double s = 0.0, c = 0.0, term_s = x, term_c = 1.0;
    for (int k = 1; k <= 12; ++k) {
        s += term_s;
        c += term_c;
        term_s *= -x * x / (double)((2 * k) * (2 * k + 1));
        term_c *= -x * x / (double)((2 * k - 1) * (2 * k));
    }
    *sine = (int32_t)(s * 65536.0);
    *cosine = (int32_t)(c * 65536.0);
}

// With `over_white`, each channel is first laid over white by the pixel's
// own transparency (its top byte).
static int32_t luminance(uint32_t p, int over_white) {
    int32_t c[3] = {(int32_t)((p >> 16) & 0xFF), (int32_t)((p >> 8) & 0xFF), (int32_t)(p & 0xFF)};
    const int32_t T = (int32_t)(p >> 24);
    if (over_white && T != 0)
        for (int i = 0; i < 3; ++i) c[i] = 255 - ((255 - c[i]) * 257 * (255 - T) + 32768) / 65536;
    return 30 * c[0] + 59 * c[1] + 11 * c[2];
}

// luminance() of each of the `count` pixels of `row`. With SSE2 four pixels
// at a time in 32-bit lanes: (255 - c) * (255 - T) is below 2^16, so the
// 16-bit multiply-add takes it whole, and times 257 it stays below 2^31.
// A clear pixel (T = 0) comes out unchanged either way.
static void luminance_row(const uint32_t* row, int32_t* lum, int count, int over_white) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i w_red = _mm_set1_epi32(30), w_green = _mm_set1_epi32(59), w_blue = _mm_set1_epi32(11);
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128((const __m128i*)(row + i));
        __m128i c[3] = {_mm_and_si128(_mm_srli_epi32(p, 16), byte), _mm_and_si128(_mm_srli_epi32(p, 8), byte),
                        _mm_and_si128(p, byte)};
        if (over_white) {
            const __m128i clear = _mm_sub_epi32(byte, _mm_srli_epi32(p, 24));
            for (int k = 0; k < 3; ++k) {
                const __m128i product = _mm_madd_epi16(_mm_sub_epi32(byte, c[k]), clear);
                const __m128i scaled = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(product, 8), product), _mm_set1_epi32(32768));
                c[k] = _mm_sub_epi32(byte, _mm_srli_epi32(scaled, 16));
            }
        }
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(c[0], w_red), _mm_madd_epi16(c[1], w_green)),
                                          _mm_madd_epi16(c[2], w_blue));
        _mm_storeu_si128((__m128i*)(lum + i), sum);
    }
#endif
    for (; i < count; ++i) lum[i] = luminance(row[i], over_white);
}

// A fully transparent black pixel counts as fully transparent white.
static uint32_t clear_as_white(uint32_t p) { return p == 0xFF000000u ? 0xFFFFFFFFu : p; }

static uint32_t toward(uint32_t x, uint32_t n, int32_t weight) {
    const int64_t step = ((int64_t)n - (int64_t)x) * weight + 16384;
    // floor division by 32768 for negative steps too: the arithmetic shift
    return (uint32_t)((int64_t)x + (step >> 15));
}

// Confusion's pixel from the neighbourhood and its nine luminances.
static uint32_t confusion_from(const uint32_t n[9], const int32_t l[9], int32_t weight, int write_mask) {
    const int32_t sum = l[0] + l[1] + l[2] + l[3] + l[4] + l[5] + l[6] + l[7] + l[8];
    const int32_t mean = (sum + 5) / 9;
    int chosen = 4;
    int32_t best = 0;
    if (magnitude(l[0] - mean) > 0) {
        chosen = 0;
        best = magnitude(l[0] - mean);
    }
    for (int i = 1; i < 9; ++i) {
        if (magnitude(l[i] - mean) > best) {
            best = magnitude(l[i] - mean);
            chosen = i;
        }
    }
    const uint32_t c = n[4], t = write_mask ? clear_as_white(n[chosen]) : n[chosen];
    uint32_t out = write_mask ? 0 : c & 0xFF000000u;
    for (int shift = 0; shift <= (write_mask ? 24 : 16); shift += 8)
        out |= toward((c >> shift) & 0xFF, (t >> shift) & 0xFF, weight) << shift;
    return out;
}

#if defined(__SSE2__)
// Four neighbouring pixels of a row as confusion_from() takes them, each
// in a 32-bit lane: the nine luminances' mean (their sum is below 2^24, so
// the single-precision quotient truncates to the integer one), the first
// neighbour farthest from it (the centre when none differs), and the
// centre moved toward that neighbour by relief_store_blend_four_held(), whose
// blend is toward()'s for weights within 0..32767. `rows` and `lums` hold
// the three rows from column `i`.
static void confusion_four(uint32_t* const rows[3], int32_t* const lums[3], int i, const int32_t weight[4],
                           int write_mask, uint32_t* out) {
    __m128i l[9], sum = _mm_setzero_si128();
    for (int k = 0; k < 9; ++k) {
        l[k] = _mm_loadu_si128((const __m128i*)(lums[k / 3] + i + k % 3));
        sum = _mm_add_epi32(sum, l[k]);
    }
    const __m128 total = _mm_cvtepi32_ps(_mm_add_epi32(sum, _mm_set1_epi32(5)));
    const __m128i mean = _mm_cvttps_epi32(_mm_div_ps(total, _mm_set1_ps(9.0f)));
    __m128i best = _mm_setzero_si128();
    __m128i chosen = _mm_loadu_si128((const __m128i*)(rows[1] + i + 1));
    for (int k = 0; k < 9; ++k) {
        const __m128i d = _mm_sub_epi32(l[k], mean), sign = _mm_srai_epi32(d, 31);
        const __m128i far = _mm_sub_epi32(_mm_xor_si128(d, sign), sign);
        const __m128i more = _mm_cmpgt_epi32(far, best);
        const __m128i n = _mm_loadu_si128((const __m128i*)(rows[k / 3] + i + k % 3));
        best = _mm_or_si128(_mm_and_si128(more, far), _mm_andnot_si128(more, best));
        chosen = _mm_or_si128(_mm_and_si128(more, n), _mm_andnot_si128(more, chosen));
    }
    if (write_mask) // clear black counts as clear white
        chosen = _mm_or_si128(chosen, _mm_cmpeq_epi32(chosen, _mm_set1_epi32((int)0xFF000000u)));
    const __m128i centre = _mm_loadu_si128((const __m128i*)(rows[1] + i + 1));
    _mm_storeu_si128((__m128i*)out, relief_store_blend_four_held(centre, chosen, weight, write_mask));
}
#endif

uint32_t confusion_pixel(const uint32_t n[9], int32_t weight, int write_mask) {
    int32_t l[9];
    for (int i = 0; i < 9; ++i) l[i] = luminance(n[i], write_mask);
    return confusion_from(n, l, weight, write_mask);
}

// The paint of rows top..bottom-1 and columns left..right-1 of a picture,
// read with one tile read.
typedef struct PaintRect {
    const uint32_t* pixels;
    int top, left, bottom, right;
} PaintRect;

static void paint_rect_read(XqzPicture picture, PaintRect* rect, uint32_t* memory) {
    PictureTile tile = {(int16_t)rect->top, (int16_t)rect->left, (int16_t)rect->bottom, (int16_t)rect->right, {0},
                        memory};
    (void)transp_picture_suite->GetPictureTile(picture, kPictureLayerColor, &tile);
    rect->pixels = memory;
}

// Row y of the picture from column left - 1 to column right (right - left + 2
// words), its rows and columns held to the picture, from `paint`, which holds
// the part of those rows and columns on the picture.
static void read_row(const PaintRect* paint, int y, int left, int right, int height, int width, uint32_t* row) {
    if (y < 0) y = 0;
    if (y >= height) y = height - 1;
    const int first = left - 1 < 0 ? 0 : left - 1;
    const int last = right >= width ? width - 1 : right;
    const int offset = first - (left - 1);
    memcpy(row + offset,
           paint->pixels + (size_t)(y - paint->top) * (size_t)(paint->right - paint->left) + (size_t)(first - paint->left),
           (size_t)(last - first + 1) * sizeof(uint32_t));
    for (int i = 0; i < offset; ++i) row[i] = row[offset];
    for (int i = offset + last - first + 1; i < right - left + 2; ++i) row[i] = row[offset + last - first];
}

// Writes the dab's rectangle of `processed` back with one tile write.
static void write_rect(XqzPicture picture, const XqzRect* clipped, uint32_t* processed) {
    PictureTile tile = {clipped->top, clipped->left, clipped->bottom, clipped->right, {0}, processed};
    (void)transp_picture_suite->PutPictureTile(picture, kPictureLayerColor, &tile);
}

// Where one dab paints: the current picture, the pen rectangle, that
// rectangle clipped to the picture; 0 when the dab misses the picture or a
// suite answers an error.
typedef struct DabArea {
    XqzPicture picture;
    XqzRect pen, clipped;
    int16_t height, width;
} DabArea;

static int dab_area(void* pen, XqzPoint at, DabArea* a) {
    const XqzBrushSuite* brush = transp_brush_suite;
    const XqzPictureSuite* pictures = transp_picture_suite;
    a->picture = 0;
    if (brush == 0 || pictures == 0 || pen == 0) return 0;
    if (pictures->GetCurrentPicture(&a->picture) != kXqzNoError || a->picture == 0) return 0;
    if (pictures->GetPictureSize(a->picture, &a->height, &a->width) != kXqzNoError) return 0;
    xqzGetPenRect(brush, pen, at, &a->pen);
    const XqzRect r = a->pen;
    a->clipped.top = r.top < 0 ? 0 : r.top;
    a->clipped.left = r.left < 0 ? 0 : r.left;
    a->clipped.bottom = r.bottom > a->height ? a->height : r.bottom;
    a->clipped.right = r.right > a->width ? a->width : r.right;
    return a->clipped.top < a->clipped.bottom && a->clipped.left < a->clipped.right;
}

void confusion_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)position;
    (void)target;
    const XqzPictureSuite* pictures = transp_picture_suite;
    DabArea area;
    if (!dab_area(pen, at, &area)) return;
    const XqzPicture picture = area.picture;
    const int height = area.height, width = area.width;
    const XqzRect clipped = area.clipped;
    const int top = clipped.top, left = clipped.left, bottom = clipped.bottom, right = clipped.right;
    const int cw = right - left, ch = bottom - top;
    // Three rows of paint, their luminances (each pixel's taken once, not
    // once for each of the nine neighbourhoods it lies in), the dab's new
    // pixels and a row of the paint under them.
    // The paint the neighbourhoods reach: the rectangle and a pixel around it, on the picture.
    PaintRect paint = {0, top - 1 < 0 ? 0 : top - 1, left - 1 < 0 ? 0 : left - 1,
                       bottom + 1 > height ? height : bottom + 1, right + 1 > width ? width : right + 1};
    const size_t paint_words = (size_t)(paint.bottom - paint.top) * (size_t)(paint.right - paint.left);
    uint32_t* memory = dab_memory((size_t)(cw + 2) * 6 + (size_t)cw * (size_t)ch + (size_t)cw + paint_words);
    if (memory == 0) return;
    uint32_t* rows[3] = {memory, memory + cw + 2, memory + 2 * (cw + 2)};
    int32_t* lums[3] = {(int32_t*)(memory + 3 * (cw + 2)), (int32_t*)(memory + 4 * (cw + 2)),
                        (int32_t*)(memory + 5 * (cw + 2))};
    uint32_t* processed = memory + 6 * (cw + 2);
    uint32_t* under = processed + (size_t)cw * (size_t)ch;
    const int mode = state->draw_mode & kXqzDrawModeMask, write_mask = state->write_mask != 0;
    pictures->TouchCanvas();
    pictures->TouchRect(&clipped, picture, kPictureLayerColor);
    paint_rect_read(picture, &paint, under + cw);
    int32_t o257 = state->opacity_257 > 257 ? 257 : state->opacity_257;
    read_row(&paint, top - 1, left, right, height, width, rows[0]);
    read_row(&paint, top, left, right, height, width, rows[1]);
    luminance_row(rows[0], lums[0], cw + 2, write_mask);
    luminance_row(rows[1], lums[1], cw + 2, write_mask);
    for (int y = top; y < bottom; ++y) {
        read_row(&paint, y + 1, left, right, height, width, rows[2]);
        luminance_row(rows[2], lums[2], cw + 2, write_mask);
        uint32_t* out = processed + (size_t)(y - top) * (size_t)cw;
        if (state->read_under)
            pictures->GetPictureRow(picture, kPictureLayerComposite, (int16_t)y, (int16_t)left, (int16_t)cw, under);
        int i = 0;
#if defined(__SSE2__)
        // Four at a time while the opacity keeps each weight within 0..32767.
        if (o257 >= 0)
            for (; i + 4 <= cw; i += 4) {
                int32_t weight[4];
                for (int j = 0; j < 4; ++j) {
                    const int32_t a = (int32_t)((state->read_under ? under[i + j] : rows[1][i + j + 1]) >> 24);
                    const int32_t m = mode == 1 ? 255 : (mode == 2 ? a : (mode == 3 ? 255 - a : 0));
                    weight[j] = (o257 * m) / 2;
                }
                confusion_four(rows, lums, i, weight, write_mask, out + i);
            }
#endif
        for (; i < cw; ++i) {
            const uint32_t a = (state->read_under ? under[i] : rows[1][i + 1]) >> 24;
            int32_t m = 0;
            switch (mode) {
            case 1: m = 255; break;
            case 2: m = (int32_t)a; break;
            case 3: m = 255 - (int32_t)a; break;
            default: m = 0; break;
            }
            const uint32_t n[9] = {rows[0][i], rows[0][i + 1], rows[0][i + 2], rows[1][i], rows[1][i + 1],
                                   rows[1][i + 2], rows[2][i], rows[2][i + 1], rows[2][i + 2]};
            const int32_t l[9] = {lums[0][i], lums[0][i + 1], lums[0][i + 2], lums[1][i], lums[1][i + 1],
                                  lums[1][i + 2], lums[2][i], lums[2][i + 1], lums[2][i + 2]};
            out[i] = confusion_from(n, l, (o257 * m) / 2, write_mask);
        }
        uint32_t* oldest = rows[0];
        rows[0] = rows[1];
        rows[1] = rows[2];
        rows[2] = oldest;
        int32_t* oldest_lum = lums[0];
        lums[0] = lums[1];
        lums[1] = lums[2];
        lums[2] = oldest_lum;
    }
    write_rect(picture, &clipped, processed);
    dab_memory_free(memory);
}

// The hash `h` with one more word folded in.
static uint32_t scratch_fold(uint32_t h, uint32_t word) {
    h ^= word + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// The hash of the stroke's seed and the dab, which each of its pixels' draws starts from.
static uint32_t scratch_dab_hash(int32_t stroke_seed, uint32_t dab) {
    return scratch_fold((uint32_t)stroke_seed ^ 0x9E3779B9u, dab);
}

static uint32_t scratch_pixel_draw(uint32_t dab_hash, int32_t x, int32_t y) {
    return scratch_fold(scratch_fold(dab_hash, (uint32_t)x), (uint32_t)y) & 0xFFFFu;
}

uint32_t scratch_draw(int32_t stroke_seed, uint32_t dab, int32_t x, int32_t y) {
    return scratch_pixel_draw(scratch_dab_hash(stroke_seed, dab), x, y);
}

// What the span walk reads while it reworks the rows of one dab; each row
// writes only its own part of `processed`.
typedef struct ScratchDab {
    PaintBlock paint;
    ScratchPoints points;
    int write_mask;
    int top, left, width;    /* the clipped rectangle, as `processed` holds it */
    int16_t corner_v, corner_h;
    uint32_t* processed;
    const uint32_t* under;   /* the pixels under the layer, or null */
} ScratchDab;

static void* scratch_dab(void* data) { return data; }

// The pixels of a span are reworked a run at a time: the two sample points of
// each rewritten pixel first, then all the run's samples taken together (they
// read the block, never the pixels), then the pixels written.
enum { kScratchRun = 64 };

// scratch_run_points() from pixel j with n points found; returns the count.
static int32_t run_points_plain(const ScratchPoints* p, const uint8_t* coverage, const uint32_t* under, int32_t j,
                                int32_t count, int32_t x0, int32_t y, uint32_t dab_hash, uint8_t* place,
                                int32_t* weights, int32_t* xs, int32_t* ys, int32_t n) {
    const int32_t Y = y * 65536 + 32768;
    for (; j < count; ++j) {
        const int32_t cov = coverage[j];
        const int32_t a = (int32_t)(under[j] >> 24);
        if (cov == 0 || (p->mode == 2 && a == 0) || (p->mode == 3 && a == 255)) continue;
        int32_t weight = 0;
        switch (p->mode) {
        case 1: weight = (p->o257 * cov) / 2; break;
        case 2: weight = ((p->o257 * cov * a + 128) / 256) / 2; break;
        case 3: weight = ((p->o257 * cov * (255 - a) + 128) / 256) / 2; break;
        default: continue;
        }
        const int32_t X = (x0 + j) * 65536 + 32768;
        const int64_t r = scratch_pixel_draw(dab_hash, x0 + j, y);
        const int32_t u = (int32_t)((int64_t)p->dy * r / 65536), v = (int32_t)((int64_t)p->dx * r / 65536);
        place[n] = (uint8_t)j;
        weights[n] = weight;
        // The offsets wrap around past the ends of 32 bits, as the vector
        // forms' lanes do (a step never comes near them on a document).
        xs[2 * n] = (int32_t)((uint32_t)X - (uint32_t)u);
        ys[2 * n] = (int32_t)((uint32_t)Y + (uint32_t)v);
        xs[2 * n + 1] = (int32_t)((uint32_t)X + (uint32_t)u);
        ys[2 * n + 1] = (int32_t)((uint32_t)Y - (uint32_t)v);
        ++n;
    }
    return n;
}

// The form of the points, chosen once unless scratch_points_set_form() chose another.
KERNEL_FORM(points_form, TRANSP_AVX2)

int scratch_points_set_form(int form) { return points_form_set(form); }

int scratch_points_form(void) { return points_form_get(); }

// The points a group of pixels at a time, each lane doing the plain loop's
// integer steps, so every point and weight is the same to the bit: the
// weights' quotients are shifts, as the opacity is not negative (the wide
// forms are taken only then); (step x r) / 65536 toward zero is the step's
// sign times (|step| x r) >> 16, taken from the 64-bit product of |step|
// and the draw. The rewritten pixels are packed as the plain loop lists
// them. Each form starts at pixel *j with `n` found and returns the count, *j
// where it stopped.

// The lanes of a group not rewritten are set in `skip`; the group's weights
// were stored from n and its points from 2n: the rewritten ones are moved
// down over the others.
static TRANSP_INLINE int32_t pack_pixels(int skip, int lanes, int32_t j, uint8_t* place, int32_t* weights,
                                         int32_t* xs, int32_t* ys, int32_t n) {
    if (skip == 0) {
        for (int l = 0; l < lanes; ++l) place[n + l] = (uint8_t)(j + l);
        return n + lanes;
    }
    const int32_t base = n;
    for (int l = 0; l < lanes; ++l) {
        if (skip >> l & 1) continue;
        weights[n] = weights[base + l];
        xs[2 * n] = xs[2 * (base + l)];
        xs[2 * n + 1] = xs[2 * (base + l) + 1];
        ys[2 * n] = ys[2 * (base + l)];
        ys[2 * n + 1] = ys[2 * (base + l) + 1];
        place[n++] = (uint8_t)(j + l);
    }
    return n;
}

#if defined(__SSE2__)
// scratch_fold() of two pixels, each in the low half of a 64-bit lane: one
// _mm_mul_epu32 takes both products, and the high halves are never read.
static TRANSP_INLINE __m128i fold2(__m128i h, __m128i word) {
    const __m128i add = _mm_add_epi32(_mm_add_epi32(word, _mm_set1_epi32(0x7F4A7C15)),
                                      _mm_add_epi32(_mm_slli_epi32(h, 6), _mm_srli_epi32(h, 2)));
    h = _mm_xor_si128(h, add);
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 16));
    h = _mm_mul_epu32(h, _mm_set1_epi32((int)0x85EBCA6Bu));
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 13));
    h = _mm_mul_epu32(h, _mm_set1_epi32((int)0xC2B2AE35u));
    return _mm_xor_si128(h, _mm_srli_epi32(h, 16));
}

// (step x r) / 65536 toward zero for the two draws r in the low halves of
// the 64-bit lanes, `size` being |step| and `sign` all ones where step < 0.
static TRANSP_INLINE __m128i step_part2(__m128i r, __m128i size, __m128i sign) {
    const __m128i part = _mm_srli_epi64(_mm_mul_epu32(r, size), 16);
    return _mm_sub_epi32(_mm_xor_si128(part, sign), sign);
}

static TRANSP_INLINE __m128i interleave2(__m128i even, __m128i odd) {
    return _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
}

static TRANSP_INLINE __m128i mul16x16(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_mullo_epi16(a, b), _mm_slli_epi32(_mm_mulhi_epu16(a, b), 16));
}

static int32_t run_points4(const ScratchPoints* p, const uint8_t* coverage, const uint32_t* under, int32_t* j,
                           int32_t count, int32_t x0, int32_t y, uint32_t dab_hash, uint8_t* place, int32_t* weights,
                           int32_t* xs, int32_t* ys, int32_t n) {
    const __m128i zero = _mm_setzero_si128(), lanes = _mm_setr_epi32(0, 1, 2, 3), low = _mm_set1_epi32(0xFFFF);
    const __m128i Y = _mm_set1_epi32(y * 65536 + 32768), row = _mm_set1_epi32(y), hash = _mm_set1_epi32((int)dab_hash);
    const __m128i o257 = _mm_set1_epi32(p->o257);
    const __m128i dy_sign = _mm_set1_epi32(p->dy < 0 ? -1 : 0), dx_sign = _mm_set1_epi32(p->dx < 0 ? -1 : 0);
    const __m128i dy_size = _mm_set1_epi32((int)(p->dy < 0 ? 0u - (uint32_t)p->dy : (uint32_t)p->dy));
    const __m128i dx_size = _mm_set1_epi32((int)(p->dx < 0 ? 0u - (uint32_t)p->dx : (uint32_t)p->dx));
    int32_t g = *j;
    for (; g + 4 <= count; g += 4) {
        int32_t four;
        memcpy(&four, coverage + g, sizeof four);
        const __m128i cov = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128((const __m128i*)(under + g)), 24);
        // o257 x cov is below 2^16 (257 x 255): the 16-bit product is whole.
        const __m128i oc = _mm_mullo_epi16(o257, cov);
        __m128i skip = _mm_cmpeq_epi32(cov, zero), weight = _mm_srli_epi32(oc, 1);
        if (p->mode == 2) {
            skip = _mm_or_si128(skip, _mm_cmpeq_epi32(a, zero));
            weight = _mm_srli_epi32(_mm_add_epi32(mul16x16(oc, a), _mm_set1_epi32(128)), 9);
        } else if (p->mode == 3) {
            const __m128i clear = _mm_sub_epi32(_mm_set1_epi32(255), a);
            skip = _mm_or_si128(skip, _mm_cmpeq_epi32(clear, zero));
            weight = _mm_srli_epi32(_mm_add_epi32(mul16x16(oc, clear), _mm_set1_epi32(128)), 9);
        }
        const int skipped = _mm_movemask_ps(_mm_castsi128_ps(skip));
        if (skipped == 0xF) continue;
        const __m128i column = _mm_add_epi32(_mm_set1_epi32(x0 + g), lanes);
        // Pixels 0 and 2 of the group, and 1 and 3.
        const __m128i even = _mm_and_si128(fold2(fold2(hash, column), row), low);
        const __m128i odd = _mm_and_si128(fold2(fold2(hash, _mm_srli_epi64(column, 32)), row), low);
        const __m128i u = interleave2(step_part2(even, dy_size, dy_sign), step_part2(odd, dy_size, dy_sign));
        const __m128i v = interleave2(step_part2(even, dx_size, dx_sign), step_part2(odd, dx_size, dx_sign));
        const __m128i X = _mm_add_epi32(_mm_slli_epi32(column, 16), _mm_set1_epi32(32768));
        const __m128i x1 = _mm_sub_epi32(X, u), x2 = _mm_add_epi32(X, u);
        const __m128i y1 = _mm_add_epi32(Y, v), y2 = _mm_sub_epi32(Y, v);
        _mm_storeu_si128((__m128i*)(weights + n), weight);
        _mm_storeu_si128((__m128i*)(xs + 2 * n), _mm_unpacklo_epi32(x1, x2));
        _mm_storeu_si128((__m128i*)(xs + 2 * n + 4), _mm_unpackhi_epi32(x1, x2));
        _mm_storeu_si128((__m128i*)(ys + 2 * n), _mm_unpacklo_epi32(y1, y2));
        _mm_storeu_si128((__m128i*)(ys + 2 * n + 4), _mm_unpackhi_epi32(y1, y2));
        n = pack_pixels(skipped, 4, g, place, weights, xs, ys, n);
    }
    *j = g;
    return n;
}
#endif

#if TRANSP_AVX2
TRANSP_TARGET_AVX2 static TRANSP_INLINE __m256i fold8(__m256i h, __m256i word) {
    const __m256i add = _mm256_add_epi32(_mm256_add_epi32(word, _mm256_set1_epi32(0x7F4A7C15)),
                                         _mm256_add_epi32(_mm256_slli_epi32(h, 6), _mm256_srli_epi32(h, 2)));
    h = _mm256_xor_si256(h, add);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32((int)0x85EBCA6Bu));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 13));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32((int)0xC2B2AE35u));
    return _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
}

// step_part2() of eight draws.
TRANSP_TARGET_AVX2 static TRANSP_INLINE __m256i step_part8(__m256i r, __m256i size, __m256i sign) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(r, size), 16);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(r, 32), size), 16);
    const __m256i part = _mm256_or_si256(_mm256_and_si256(even, _mm256_set1_epi64x(0xFFFFFFFF)), _mm256_slli_epi64(odd, 32));
    return _mm256_sub_epi32(_mm256_xor_si256(part, sign), sign);
}

TRANSP_TARGET_AVX2 static int32_t run_points8(const ScratchPoints* p, const uint8_t* coverage, const uint32_t* under,
                                              int32_t* j, int32_t count, int32_t x0, int32_t y, uint32_t dab_hash,
                                              uint8_t* place, int32_t* weights, int32_t* xs, int32_t* ys) {
    const __m256i zero = _mm256_setzero_si256(), lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i Y = _mm256_set1_epi32(y * 65536 + 32768), row = _mm256_set1_epi32(y);
    const __m256i hash = _mm256_set1_epi32((int)dab_hash), o257 = _mm256_set1_epi32(p->o257);
    const __m256i dy_sign = _mm256_set1_epi32(p->dy < 0 ? -1 : 0), dx_sign = _mm256_set1_epi32(p->dx < 0 ? -1 : 0);
    const __m256i dy_size = _mm256_set1_epi32((int)(p->dy < 0 ? 0u - (uint32_t)p->dy : (uint32_t)p->dy));
    const __m256i dx_size = _mm256_set1_epi32((int)(p->dx < 0 ? 0u - (uint32_t)p->dx : (uint32_t)p->dx));
    int32_t g = *j, n = 0;
    for (; g + 8 <= count; g += 8) {
        const __m256i cov = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(coverage + g)));
        const __m256i a = _mm256_srli_epi32(_mm256_loadu_si256((const __m256i*)(under + g)), 24);
        const __m256i oc = _mm256_mullo_epi32(o257, cov);
        __m256i skip = _mm256_cmpeq_epi32(cov, zero), weight = _mm256_srli_epi32(oc, 1);
        if (p->mode == 2) {
            skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(a, zero));
            weight = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(oc, a), _mm256_set1_epi32(128)), 9);
        } else if (p->mode == 3) {
            const __m256i clear = _mm256_sub_epi32(_mm256_set1_epi32(255), a);
            skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(clear, zero));
            weight = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(oc, clear), _mm256_set1_epi32(128)), 9);
        }
        const int skipped = _mm256_movemask_ps(_mm256_castsi256_ps(skip));
        if (skipped == 0xFF) continue;
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(x0 + g), lanes);
        const __m256i r = _mm256_and_si256(fold8(fold8(hash, column), row), _mm256_set1_epi32(0xFFFF));
        const __m256i u = step_part8(r, dy_size, dy_sign), v = step_part8(r, dx_size, dx_sign);
        const __m256i X = _mm256_add_epi32(_mm256_slli_epi32(column, 16), _mm256_set1_epi32(32768));
        const __m256i x1 = _mm256_sub_epi32(X, u), x2 = _mm256_add_epi32(X, u);
        const __m256i y1 = _mm256_add_epi32(Y, v), y2 = _mm256_sub_epi32(Y, v);
        // unpacklo and unpackhi pair pixels 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i xl = _mm256_unpacklo_epi32(x1, x2), xh = _mm256_unpackhi_epi32(x1, x2);
        const __m256i yl = _mm256_unpacklo_epi32(y1, y2), yh = _mm256_unpackhi_epi32(y1, y2);
        _mm256_storeu_si256((__m256i*)(weights + n), weight);
        _mm256_storeu_si256((__m256i*)(xs + 2 * n), _mm256_permute2x128_si256(xl, xh, 0x20));
        _mm256_storeu_si256((__m256i*)(xs + 2 * n + 8), _mm256_permute2x128_si256(xl, xh, 0x31));
        _mm256_storeu_si256((__m256i*)(ys + 2 * n), _mm256_permute2x128_si256(yl, yh, 0x20));
        _mm256_storeu_si256((__m256i*)(ys + 2 * n + 8), _mm256_permute2x128_si256(yl, yh, 0x31));
        n = pack_pixels(skipped, 8, g, place, weights, xs, ys, n);
    }
    *j = g;
    return n;
}
#endif

int32_t scratch_run_points(const ScratchPoints* p, const uint8_t* coverage, const uint32_t* under, int32_t count,
                           int32_t x0, int32_t y, uint8_t* place, int32_t* weights, int32_t* xs, int32_t* ys) {
    pthread_once(&points_form_once, points_form_ask);
    const uint32_t dab_hash = scratch_dab_hash(p->stroke_seed, p->dab);
    int32_t j = 0, n = 0;
    if (p->o257 >= 0 && p->mode >= 1 && p->mode <= 3) {
#if TRANSP_AVX2
        if (points_form == 2) n = run_points8(p, coverage, under, &j, count, x0, y, dab_hash, place, weights, xs, ys);
#endif
#if defined(__SSE2__)
        if (points_form >= 1) n = run_points4(p, coverage, under, &j, count, x0, y, dab_hash, place, weights, xs, ys, n);
#endif
    }
    return run_points_plain(p, coverage, under, j, count, x0, y, dab_hash, place, weights, xs, ys, n);
}

static void scratch_span(uint8_t* coverage, int16_t count, int16_t first_col, int16_t row, void* data) {
    const ScratchDab* d = (const ScratchDab*)data;
    const int y = d->corner_v + row, x0 = d->corner_h + first_col;
    const size_t at = (size_t)(y - d->top) * (size_t)d->width + (size_t)(x0 - d->left);
    uint32_t* pixels = d->processed + at;
    const uint32_t* under = d->under ? d->under + at : pixels;
    uint8_t place[kScratchRun];
    int32_t weights[kScratchRun], xs[2 * kScratchRun], ys[2 * kScratchRun];
    uint32_t samples[2 * kScratchRun];
    for (int first = 0; first < count; first += kScratchRun) {
        const int length = count - first < kScratchRun ? count - first : kScratchRun;
        const int n = scratch_run_points(&d->points, coverage + first, under + first, length, x0 + first, y, place,
                                         weights, xs, ys);
        paint_block_sample_points(&d->paint, xs, ys, 2 * n, samples, 0);
        for (int j = 0; j < n; ++j) {
            const int i = first + place[j];
            const uint32_t current = d->write_mask ? clear_as_white(pixels[i]) : pixels[i];
            const uint32_t s1 = samples[2 * j], s2 = samples[2 * j + 1];
            uint32_t average = 0;
            for (int shift = 0; shift <= 24; shift += 8)
                average |= ((((s1 >> shift) & 0xFF) >> 1) + (((s2 >> shift) & 0xFF) >> 1)) << shift;
            uint32_t out = current & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
                out |= toward((current >> shift) & 0xFF, (average >> shift) & 0xFF, weights[j]) << shift;
            pixels[i] = out;
        }
    }
}

void scratch_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)target;
    const XqzBrushSuite* brush = transp_brush_suite;
    const XqzPictureSuite* pictures = transp_picture_suite;
    DabArea area;
    if (brush == 0 || position == 0) return;
    const int32_t direction = xqzGetStrokeDirection(brush);
    if (direction == kXqzFirstDabDirection) return;
    if (!dab_area(pen, at, &area)) return;
    const XqzPicture picture = area.picture;
    const XqzRect r = area.pen;
    XqzRect clipped = area.clipped;
    const int top = clipped.top, left = clipped.left, bottom = clipped.bottom, right = clipped.right;
    const int cw = right - left, ch = bottom - top;
    ScratchDab d;
    const size_t area_pixels = (size_t)cw * (size_t)ch;
    d.processed = dab_memory(area_pixels * (state->read_under ? 2 : 1));
    if (d.processed == 0) return;
    d.under = state->read_under ? d.processed + area_pixels : 0;
    pictures->TouchCanvas();
    pictures->TouchRect(&clipped, picture, kPictureLayerColor);
    if (d.under)
        for (int y = top; y < bottom; ++y)
            pictures->GetPictureRow(picture, kPictureLayerComposite, (int16_t)y, (int16_t)left, (int16_t)cw,
                                    d.processed + area_pixels + (size_t)(y - top) * (size_t)cw);
    // The cross-stroke step: the radius turned across the stroke, scaled by
    // 256/255 as the 2.30 sine and cosine are reduced to 16.16.
    const int32_t radius = brush->get_brush_radius();
    int32_t sine = 0, cosine = 0;
    sine_cosine(direction, &sine, &cosine);
    d.points.dy = (int32_t)((int64_t)((int64_t)radius * sine / 65536) * 65536 / 65280);
    d.points.dx = (int32_t)((int64_t)((int64_t)radius * cosine / 65536) * 65536 / 65280);
    d.points.o257 = state->opacity_257 > 257 ? 257 : state->opacity_257;
    d.points.mode = state->draw_mode & kXqzDrawModeMask;
    d.points.stroke_seed = state->stroke_seed;
    d.points.dab = state->dab_number;
    d.write_mask = state->write_mask != 0;
    d.top = top;
    d.left = left;
    d.width = cw;
    d.corner_v = r.top;
    d.corner_h = r.left;
    // The paint the samples reach (the cross-stroke step and the four
    // samples of the interpolation either side), read here: the workers call
    // no suite, as the picture's tiles are not to be loaded from them.
    const int mx = (int)((d.points.dy < 0 ? -(int64_t)d.points.dy : d.points.dy) >> 16) + 5,
              my = (int)((d.points.dx < 0 ? -(int64_t)d.points.dx : d.points.dx) >> 16) + 5;
    PaintBlock* paint = &d.paint;
    paint->top = top - my < 0 ? 0 : top - my;
    paint->left = left - mx < 0 ? 0 : left - mx;
    paint->height = (bottom + my > area.height ? area.height : bottom + my) - paint->top;
    paint->width = (right + mx > area.width ? area.width : right + mx) - paint->left;
    paint->picture_height = area.height;
    paint->picture_width = area.width;
    uint32_t* around = dab_memory((size_t)paint->width * (size_t)paint->height);
    if (around == 0) {
        dab_memory_free(d.processed);
        return;
    }
    paint_block_read(pictures, picture, paint, around);
    // The dab's own rectangle lies in the block: its rows are copied from there.
    for (int y = top; y < bottom; ++y)
        memcpy(d.processed + (size_t)(y - top) * (size_t)cw,
               around + (size_t)(y - paint->top) * (size_t)paint->width + (size_t)(left - paint->left),
               (size_t)cw * sizeof(uint32_t));
    xqzForAllPenSpans(brush, pen, at, &clipped, &d, 0, 0, scratch_span, scratch_dab);
    write_rect(picture, &clipped, d.processed);
    dab_memory_free(around);
    dab_memory_free(d.processed);
}
