// Drawing the metal layer from its field.
#include "plugins/builtin/metaball_draw.h"

#include <math.h>
#include <string.h>

// Turns a metaball layer's scalar field into pixels whose high byte is transparency and whose low
// three bytes are colour. metaball_draw clears the rectangle, draws the circles and handles when
// they are shown, then goes down the pixel rows holding the field rows above and below each one.
// The signs at a pixel's four corners give its coverage, and the slope between them gives its
// colour, by reflection, refraction or both. The scratch rows belong to the canvas and are
// overwritten by most of these steps, so a canvas can serve one drawing at a time.
int metaball_map_from_block(const uint8_t* block, size_t size, MetaballMap* map) {
    if (block == NULL || size < 4) return 0;
    int16_t rows, columns;
    memcpy(&rows, block, 2);
    memcpy(&columns, block + 2, 2);
    if (rows < 1 || columns < 1 || size < 4 + (size_t)rows * (size_t)columns * 4) return 0;
    map->rows = rows;
    map->columns = columns;
    // The pixels are not copied: the map points into the block, so the block must stay in place
    // for as long as the map is used.
    map->pixels = (const uint32_t*)(const void*)(block + 4);
    return 1;
}

static int32_t round_half_away(float x) {
    return x >= 0.0f ? (int32_t)floor((double)x + 0.5) : -(int32_t)floor(0.5 - (double)x);
}
static float magnitude(float x) { return x < 0.0f ? -x : x; }

// The sine and cosine of an angle, from their series about 0 after the
// angle is brought into -pi .. pi.
static void sine_cosine(float angle, float* sine, float* cosine) {
    const double pi = 3.14159265358979323846;
    double a = (double)angle;
    // Takes away whole turns, so that the series below starts from a small number. An angle of 4
    // gives floor(7.14 / 6.28) = 1 turn and becomes about -2.283.
    a -= 2.0 * pi * floor((a + pi) / (2.0 * pi));
    double term_s = a, term_c = 1.0, s = a, c = 1.0;
    // Each term is made from the one before, so no factorial is computed. With the angle held to
    // pi, the fifteenth term is below 1e-17, far finer than the float results can show.
    for (int k = 1; k < 16; ++k) {
        term_s *= -a * a / ((2.0 * k) * (2.0 * k + 1.0));
        term_c *= -a * a / ((2.0 * k - 1.0) * (2.0 * k));
        s += term_s;
        c += term_c;
    }
    *sine = (float)s;
    *cosine = (float)c;
}

// x / 32768 rounded down, for either sign.
static int32_t floor_div_32768(int32_t x) { return x >= 0 ? x >> 15 : -((-x + 32767) >> 15); }

static int32_t channel(uint32_t pixel, int k) { return (int32_t)((pixel >> (16 - 8 * k)) & 0xFF); }

// With t from 0 to 32767 the product stays within 255 * 32767 and fits 32 bits. Rounding down for
// both signs keeps the result between p and q: p = 100, q = 50, t = 16384 gives 100 - 25 = 75.
static int32_t blend(int32_t p, int32_t q, int32_t t) { return p + floor_div_32768((q - p) * t); }

// A 16.16 coordinate held to the pixel centres of a run of n pixels: the
// first pixel and the next one (the same one for a run of one), and the
// 15-bit fraction between them.
static void axis(int32_t at, int32_t n, int32_t* first, int32_t* second, int32_t* fraction) {
    int64_t x = (int64_t)at - 32768;
    // One step short of the last pixel's centre, so that the first pixel of the pair has a
    // neighbour: for n = 4 this is 196607, which gives pixels 2 and 3 with fraction 32767. For n =
    // 1 it is -1, and the test against 0 must come second to lift that to 0.
    const int64_t high = (int64_t)n * 65536 - 65537;
    if (x > high) x = high;
    if (x < 0) x = 0;
    *first = (int32_t)(x >> 16);
    *second = *first + 1 < n ? *first + 1 : n - 1;
    *fraction = (int32_t)((x >> 1) & 0x7FFF);
}

uint32_t metaball_map_sample(const MetaballMap* map, int32_t h, int32_t v) {
    int32_t c0, c1, tx, r0, r1, ty;
    axis(h, map->columns, &c0, &c1, &tx);
    axis(v, map->rows, &r0, &r1, &ty);
    const uint32_t* row0 = map->pixels + (size_t)r0 * (size_t)map->columns;
    const uint32_t* row1 = map->pixels + (size_t)r1 * (size_t)map->columns;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t left = blend(channel(row0[c0], k), channel(row1[c0], k), ty);
        const int32_t right = blend(channel(row0[c1], k), channel(row1[c1], k), ty);
        out |= (uint32_t)blend(left, right, tx) << (16 - 8 * k);
    }
    return out;
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
static int overlaps(const XqzRect* a, const XqzRect* b) {
    return a->right > b->left && a->left < b->right && a->bottom > b->top && a->top < b->bottom;
}

int32_t metaball_paint_rect(MetaballCanvas* c, const XqzRect* rect, uint32_t colour) {
    const int32_t top = rect->top > 0 ? rect->top : 0, left = rect->left > 0 ? rect->left : 0;
    const int32_t bottom = rect->bottom < c->field.rows ? rect->bottom : c->field.rows;
    const int32_t right = rect->right < c->field.columns ? rect->right : c->field.columns;
    if (top >= bottom || left >= right) return kXqzNoError;
    // One row of the colour serves for every row painted. This overwrites scanbuf, so a caller
    // must not be keeping a row there across the call.
    for (int32_t k = 0; k < right - left; ++k) c->scanbuf[k] = colour;
    for (int32_t v = top; v < bottom; ++v) {
        const int32_t result = c->field.put_row(c->result, kPictureLayerColor, (int16_t)v, (int16_t)left,
                                                (int16_t)(right - left), c->scanbuf);
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

// A point outside the layer is dropped and counts as success, which lets metaball_frame_oval send
// points of a circle that is partly off the layer. The one-pixel buffer is local, so scanbuf is
// left alone.
static int32_t plot(MetaballCanvas* c, float x, float y, uint32_t colour) {
    const int32_t h = round_half_away(x), v = round_half_away(y);
    if (h < 0 || v < 0 || h >= c->field.columns || v >= c->field.rows) return kXqzNoError;
    uint32_t word = colour;
    return c->field.put_row(c->result, kPictureLayerColor, (int16_t)v, (int16_t)h, 1, &word);
}

// Which edge of the layer a point lies beyond, as bits; 0 inside.
static int beyond(const MetaballCanvas* c, float x, float y) {
    return (x < 0.0f) | (y < 0.0f) << 1 | (x > (float)(c->field.columns - 1)) << 2 |
           (y > (float)(c->field.rows - 1)) << 3;
}

int32_t metaball_frame_oval(MetaballCanvas* c, const XqzRect* rect, uint32_t colour) {
    // The right and bottom edges are exclusive, hence the - 1: left 10 and right 21 give a centre
    // at 15 and a radius of 5, touching columns 10 and 20. The radius comes from the width alone;
    // the height only places the centre.
    const float cx = (float)(rect->left + rect->right - 1) / 2.0f, cy = (float)(rect->top + rect->bottom - 1) / 2.0f;
    const float rho = (float)(rect->right - rect->left - 1) / 2.0f;
    float x0 = cx + rho, y0 = cy, angle = 0.0f;
    for (int k = 1; k <= 100; ++k) {
        // A hundredth of a full turn, so the hundredth chord ends where the first began.
        angle += 0.06283185f;
        float sine, cosine;
        sine_cosine(angle, &sine, &cosine);
        const float x1 = cx + rho * cosine, y1 = cy + rho * sine;
        const float dx = x1 - x0, dy = y1 - y0;
        const int32_t s = round_half_away(magnitude(dx) > magnitude(dy) ? magnitude(dx) : magnitude(dy));
        // A chord shorter than half a pixel plots nothing: its start stays
        // for the next one, so that a small circle is drawn too.
        if (s == 0 && k < 100) continue;
        // A chord with both ends beyond the same edge cannot cross the layer and is skipped. Other
        // chords are walked, and plot drops their outside points.
        if ((beyond(c, x0, y0) & beyond(c, x1, y1)) == 0) {
            float x = x0, y = y0;
            // Stepping along the longer axis places the points about a pixel apart. The chord's
            // end is not plotted, because it is the start of the next one.
            for (int32_t i = 0; i < s; ++i, x += dx / (float)s, y += dy / (float)s) {
                const int32_t result = plot(c, x, y, colour);
                if (result != kXqzNoError) return result;
            }
        }
        x0 = x1;
        y0 = y1;
    }
    return kXqzNoError;
}

static int32_t draw_overlay(MetaballCanvas* c, const XqzRect* area) {
    const XqzRect layer = {0, 0, c->field.rows, c->field.columns};
    // The circles of inverted metaballs go first, so those of the others lie on top where they
    // cross. The casts from links to Metaball rely on the links being the first member of that
    // struct.
    for (int pass = 0; pass < 2; ++pass)
        for (const MetaballLinks* l = c->balls->next; l != c->balls; l = l->next) {
            const Metaball* b = (const Metaball*)l;
            if ((b->invert == 1) != (pass == 0) || !overlaps(&b->radius_rect, area)) continue;
            const int32_t result = metaball_frame_oval(c, &b->radius_rect, pass == 0 ? 0xFFC0C0u : 0xC0C0C0u);
            if (result != kXqzNoError) return result;
        }
    for (const MetaballLinks* l = c->balls->next; l != c->balls; l = l->next) {
        const Metaball* b = (const Metaball*)l;
        const XqzRect s = b->center_box;
        if (!overlaps(&s, area)) continue;
        int32_t result = kXqzNoError;
        if (b->selected) {
            result = metaball_paint_rect(c, &s, 0x8080FFu);
        } else if (overlaps(&s, &layer)) {
            // An unselected handle is only an outline, made of the left, right, top and bottom
            // strips, each one pixel thick. They share the corner pixels, which does no harm as
            // the colour is the same.
            const XqzRect strips[4] = {{s.top, s.left, s.bottom, (int16_t)(s.left + 1)},
                                       {s.top, (int16_t)(s.right - 1), s.bottom, s.right},
                                       {s.top, s.left, (int16_t)(s.top + 1), s.right},
                                       {(int16_t)(s.bottom - 1), s.left, s.bottom, s.right}};
            for (int k = 0; k < 4 && result == kXqzNoError; ++k) result = metaball_paint_rect(c, &strips[k], 0x8080FFu);
        }
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

// The field of row v at the n points from column h, a value a document may
// have left unusable held to the range: not a number reads as no metal,
// infinities as a large value of their sign.
static int32_t field_row(const MetaballCanvas* c, int32_t v, int32_t h, int32_t n, float* out, int tension) {
    const int32_t columns = c->field.columns;
    if (v >= c->field.rows) {
        metaball_vector(c->balls, h, v, n, out);
    } else {
        // The last corner may lie one column past the stored field, where the list supplies the
        // value. With 100 columns, h = 90 and n = 11, ten values are read and the one at column
        // 100 is computed.
        const int32_t held = h + n <= columns ? n : columns - h;
        if (held > 0) {
            const int32_t result = c->field.get_row(c->field.base, kPictureLayerColor, (int16_t)v, (int16_t)h,
                                                    (int16_t)held, (uint32_t*)(void*)out);
            if (result != kXqzNoError) return result;
        }
        if (held < n) metaball_vector(c->balls, h + held, v, n - held, out + held);
    }
    for (int32_t k = 0; k < n; ++k) {
        float f = out[k];
        if (isnan(f)) f = kMetaballClearField;
        else if (f > 1.0e6f) f = 1.0e6f;
        else if (f < -1.0e6f) f = -1.0e6f;
        // The root is taken of the size and the sign put back, so 0.25 becomes 0.5 and -0.25
        // becomes -0.5. Inside and outside stay as they were; only the slopes and the edge
        // crossings change.
        if (tension) f = f > 0.0f ? sqrtf(f) : -sqrtf(-f);
        out[k] = f;
    }
    return kXqzNoError;
}

// The covered fraction of a pixel whose corners a (top left), b (top
// right), c (bottom left) and d (bottom right) are not all inside, with the
// crossings of its edges interpolated linearly.
static float coverage(int which, float a, float b, float c, float d) {
// The area of the triangle cut off at corner p, before halving: p / (p - q) is how far along the
// edge to q the field reaches 0. For p = 1, q = -1, r = -3 it is 1/2 * 1/4, so the coverage is
// 0.0625. The callers pass p on the other side of 0 from q and r, so no divisor is 0.
#define CORNER(p, q, r) (p / (p - q) * (p / (p - r)))
    switch (which) {
    case 1: return 0.5f * CORNER(a, b, c);
    case 2: return 0.5f * CORNER(b, a, d);
    case 3: return 0.5f * (a / (a - c) + b / (b - d));
    case 4: return 0.5f * CORNER(c, a, d);
    case 5: return 0.5f * (a / (a - b) + c / (c - d));
    case 6: return 0.5f * (CORNER(b, a, d) + CORNER(c, a, d));
    // Only two opposite corners are inside, here and in case 9. They are taken as two separate
    // triangles, with the middle of the pixel left uncovered.
    case 7: return 1.0f - 0.5f * CORNER(d, b, c);
    case 8: return 0.5f * CORNER(d, b, c);
    case 9: return 0.5f * (CORNER(a, b, c) + CORNER(d, b, c));
    case 10: return 0.5f * (b / (b - a) + d / (d - c));
    case 11: return 1.0f - 0.5f * CORNER(c, a, d);
    case 12: return 0.5f * (c / (c - a) + d / (d - b));
    case 13: return 1.0f - 0.5f * CORNER(b, a, d);
    case 14: return 1.0f - 0.5f * CORNER(a, b, c);
    default: return 1.0f;
    }
#undef CORNER
}

static int32_t fixed_of(float x) {
    if (x < -32768.0f) x = -32768.0f;
    if (x > 32767.0f) x = 32767.0f;
    return (int32_t)((double)x * 65536.0 + 0.5);
}

// The composite beneath at the layer pixel (i, u) displaced against the
// slope, widening the interest rectangle to the place sampled.
static uint32_t refracted(MetaballCanvas* c, int32_t i, int32_t u, float gx, float gy) {
    float x = (float)(i + c->origin_left) - 20.0f * gx, y = (float)(u + c->origin_top) - 20.0f * gy;
    // Written as a negated test so that a coordinate that is not a number also ends up at the low
    // limit, before it is turned into an integer.
    if (!(x >= -32768.0f)) x = -32768.0f;
    if (!(y >= -32768.0f)) y = -32768.0f;
    if (x > 32767.0f) x = 32767.0f;
    if (y > 32767.0f) y = 32767.0f;
    uint32_t sample = 0;
    // A sample that fails gives black rather than ending the drawing; its error code is not passed
    // on.
    if (c->sample != NULL && c->sample(c->beneath, &sample, fixed_of(x), fixed_of(y)) != kXqzNoError) sample = 0;
    int32_t h = round_half_away(x) - c->origin_left, v = round_half_away(y) - c->origin_top;
    h = h < -32768 ? -32768 : h > 32767 ? 32767 : h;
    v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    if (h < c->interest.left) c->interest.left = (int16_t)h;
    else if (h > c->interest.right) c->interest.right = (int16_t)h;
    if (v < c->interest.top) c->interest.top = (int16_t)v;
    else if (v > c->interest.bottom) c->interest.bottom = (int16_t)v;
    return sample & 0xFFFFFFu;
}

static uint32_t reflected(const MetaballMap* map, float gx, float gy) {
    const float s = (float)(4096.0 / sqrt((double)gx * gx + (double)gy * gy + 1.0));
    // The slope and a height of 1 form a surface normal, scaled to length 4096, so both parts lie
    // within -4096 .. 4096. The factor 8 below then spans the map: a flat pixel samples its
    // centre, and gx = 1, gy = 0 on 64 columns gives (2896 + 4096) * 64 * 8, or column 54.6.
    const int16_t m = (int16_t)truncf(gx * s), n = (int16_t)truncf(gy * s);
    return metaball_map_sample(map, (m + 4096) * map->columns * 8, (4096 - n) * map->rows * 8);
}

static uint32_t metal_colour(MetaballCanvas* c, const MetaballSettings* s, int32_t i, int32_t u, float gx, float gy) {
    if (c->map == NULL) return 0;
    // At full refraction the map is not sampled, and at none the picture beneath is not, so the
    // interest rectangle then stays as it was.
    if (s->global_refraction == 65536) return refracted(c, i, u, gx, gy);
    const uint32_t t = reflected(c->map, gx, gy);
    if (s->global_refraction == 0) return t;
    const uint32_t p = refracted(c, i, u, gx, gy);
    const int32_t r = s->global_refraction >> 1;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t tk = channel(t, k);
        // Adding 16384, half the divisor, rounds to the nearest value: 100 and 201 at half
        // refraction (r = 16384) give 100 + 51 = 151.
        out |= (uint32_t)(tk + floor_div_32768((channel(p, k) - tk) * r + 16384)) << (16 - 8 * k);
    }
    return out;
}

int32_t metaball_draw(MetaballCanvas* c, const MetaballSettings* s, const XqzRect* rect) {
    const int32_t rows = c->field.rows, columns = c->field.columns;
    if (rect->right <= 0 || rect->left >= columns || rect->bottom <= 0 || rect->top >= rows) return kXqzNoError;
    XqzRect a = *rect;
    if (a.top < 0) a.top = 0;
    if (a.left < 0) a.left = 0;
    if (a.bottom > rows) a.bottom = (int16_t)rows;
    if (a.right > columns) a.right = (int16_t)columns;
    if (a.top >= a.bottom || a.left >= a.right) return kXqzNoError;
    // The clearing and the overlay go into the result picture first. The loop below reads each row
    // back, so pixels without metal keep what was put here.
    int32_t result = metaball_paint_rect(c, &a, kMetaballClearPixel);
    if (result == kXqzNoError && s->show_handles == 1) result = draw_overlay(c, &a);
    const int32_t w = a.right - a.left;
    const int tension = s->surface_tension == 1;
    // A row of w pixels has w + 1 corners, and the row's bottom corners are the top corners of the
    // next.
    if (result == kXqzNoError) result = field_row(c, a.top, a.left, w + 1, c->rowval1, tension);
    float* upper = c->rowval1;
    float* lower = c->rowval2;
    for (int32_t u = a.top; u < a.bottom && result == kXqzNoError; ++u) {
        result = field_row(c, u + 1, a.left, w + 1, lower, tension);
        if (result == kXqzNoError)
            result = c->field.get_row(c->result, kPictureLayerColor, (int16_t)u, a.left, (int16_t)w, c->scanbuf);
        if (result != kXqzNoError) break;
        for (int32_t i = 0; i < w; ++i) {
            const float fa = upper[i], fb = upper[i + 1], fc = lower[i], fd = lower[i + 1];
            const int which = (fa > 0.0f) | (fb > 0.0f) << 1 | (fc > 0.0f) << 2 | (fd > 0.0f) << 3;
            if (which == 0) continue;
            float f = coverage(which, fa, fb, fc, fd);
            if (!(f >= 0.0f)) f = 0.0f;
            if (f > 1.0f) f = 1.0f;
            // The high byte holds the part not covered: coverage 0.75 gives floor(63.75 + 0.5) =
            // 64, and a pixel wholly inside gives 0, fully opaque.
            const uint32_t mask = which == 15 ? 0u : (uint32_t)floor((1.0 - (double)f) * 255.0 + 0.5);
            const float gx = (fb - fa) * s->emap_zscale, gy = (fc - fa) * s->emap_zscale;
            const uint32_t colour = metal_colour(c, s, a.left + i, u, gx, gy);
            uint32_t* pixel = &c->scanbuf[i];
            // Averages the metal with the overlay already in the row, so the circles and handles
            // show through. The 0x7F masks remove the bit that each shift moves into the channel
            // below, and also the old transparency.
            if (s->show_handles == 1)
                *pixel = mask << 24 | (((*pixel >> 1) & 0x7F7F7Fu) + ((colour >> 1) & 0x7F7F7Fu));
            else
                *pixel = mask << 24 | colour;
        }
        result = c->field.put_row(c->result, kPictureLayerColor, (int16_t)u, a.left, (int16_t)w, c->scanbuf);
        // The lower field row becomes the next upper one, so each field row is fetched once. Its
        // old storage takes the following row.
        float* swap = upper;
        upper = lower;
        lower = swap;
    }
    return result;
}

void metaball_bind_memory(MetaballCanvas* c, LiquidMemoryPicture* base, LiquidMemoryPicture* result, uint32_t* field,
                          uint32_t* pixels, int16_t rows, int16_t columns, uint32_t* rows3,
                          const MetaballLinks* balls) {
    // Zeroing also leaves the map, the picture beneath and its sample procedure null, and the
    // origin at 0.
    memset(c, 0, sizeof *c);
    memset(base, 0, sizeof *base);
    memset(result, 0, sizeof *result);
    base->planes[0] = field;
    result->planes[0] = pixels;
    base->rows = result->rows = rows;
    base->columns = result->columns = columns;
    c->field.base = base;
    c->field.get_row = liquid_memory_get_row;
    c->field.put_row = liquid_memory_put_row;
    c->field.rows = rows;
    c->field.columns = columns;
    c->result = result;
    c->balls = balls;
    // The three scratch rows have one word more than the layer has columns, for the corner on the
    // far right.
    const size_t width = (size_t)columns + 1;
    c->rowval1 = (float*)(void*)rows3;
    c->rowval2 = (float*)(void*)(rows3 + width);
    c->scanbuf = rows3 + 2 * width;
    c->interest.bottom = rows;
    c->interest.right = columns;
}
