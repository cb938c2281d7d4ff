// The liquid brushes' distortion of a dab's rows, with the rules it uses
// (where each covered pixel takes its new value from, the Liquid brush's
// tint, the drag vector along the stroke, the diffuse brushes' random
// draws). Plain C over row buffers; the picture is read through a fetch
// procedure, so the same code runs on a test's rows and on the document.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The eleven brushes, by their plug-in numbers.
enum {
    kLiquidBulge = 1,
    kLiquidDeepWell = 2,
    kLiquidDiffuseMotion = 3,
    kLiquidDiffusePull = 4,
    kLiquidHorizontalCrease = 5,
    kLiquidLeftTwirl = 6,
    kLiquidLiquid = 7,
    kLiquidPinch = 8,
    kLiquidRightTwirl = 9,
    kLiquidSimpleDiffuse = 10,
    kLiquidVerticalCrease = 11
};

// What every span of one dab reads. Positions and lengths are 16.16 picture
// coordinates; `mode` is the drawing mode (1 anywhere, 2 inside the
// selection, 3 outside it; any other value rewrites nothing); `opacity` is
// the opacity scaled by 257 (0 to 257); `keep_mask` the bits a rewritten
// pixel takes from its new value.
typedef struct LiquidDab {
    int32_t brush;
    int32_t mode;
    int32_t opacity;
    uint32_t colour;
    int32_t centre_x, centre_y;
    int32_t drag_x, drag_y;
    int32_t radius;
    uint32_t keep_mask;
    uint32_t stroke_seed;
    uint32_t dab_number;
} LiquidDab;

// The picture's pixel interpolated at (x, y), 16.16.
typedef uint32_t (*LiquidFetch)(void* context, int32_t x, int32_t y);

// Reworks one span of `count` pixels whose first lies at picture column `h`
// of row `v`: `row` holds the span's pixels before the dab and gets the new
// ones; `under` gives each pixel's under byte in its top byte (it may be
// `row` itself); `coverage` is the dab's coverage of each pixel.
void liquid_span(const LiquidDab* dab, const uint8_t* coverage, int32_t count, int32_t h, int32_t v,
                 const uint32_t* under, uint32_t* row, LiquidFetch fetch, void* fetch_context);

// The picture's pixels interpolated at the `count` points (x[i], y[i]), 16.16, into out[i].
typedef void (*LiquidFetchPoints)(void* context, const int32_t* x, const int32_t* y, int32_t count, uint32_t* out);

// liquid_span() with the points fetched a run of pixels at a time: the same
// pixels, for a fetch that samples many points faster than one at a time.
void liquid_span_points(const LiquidDab* dab, const uint8_t* coverage, int32_t count, int32_t h, int32_t v,
                        const uint32_t* under, uint32_t* row, LiquidFetchPoints fetch, void* fetch_context);

// The form the diffuse brushes' sample points of a run are worked out in: 0
// plain C (the reference), 1 SSE2, 2 AVX2; by default the widest the
// processor has. The program's start-up holds it to the level the other
// kernels run at; tests compare the forms. Returns the form now in use (the
// widest the processor has up to `form`). Not for use while spans are
// worked on other threads.
int liquid_points_set_form(int form);
// The form in use.
int liquid_points_form(void);

// Whether a pixel of coverage `m` and under byte `a` is rewritten.
int liquid_rewrites(int32_t mode, int32_t m, int32_t a);
// The strength k (0 to 65535) of a rewritten pixel.
int32_t liquid_strength(int32_t mode, int32_t opacity, int32_t m, int32_t a);

// The sample point of the pixel whose centre is (x, y): `m`, `a` and `k` as
// above, `r1` and `r2` its random draws (0 to 65535; only the diffuse brushes
// read them).
void liquid_sample_point(const LiquidDab* dab, int32_t x, int32_t y, int32_t m, int32_t a, int32_t k, uint32_t r1,
                         uint32_t r2, int32_t* sx, int32_t* sy);

// The Liquid brush's tint: the colour channels of `v` drawn toward those of
// `colour` by (opacity x m) / 2 out of 32768; the top byte of `v` is kept.
uint32_t liquid_tint(uint32_t v, uint32_t colour, int32_t opacity, int32_t m);

// Draw `which` (0 or 1) of the pixel (x, y) in one dab, 0 to 65535: a hash
// of the stroke's seed, the dab's number and the pixel, so no draw depends
// on the worker that reworks the row or the order the rows are worked in.
uint32_t liquid_draw(uint32_t stroke_seed, uint32_t dab_number, int32_t x, int32_t y, uint32_t which);

// The sine and cosine of `angle` (16.16 radians) as 16.16 values: the 2.30
// values cut by 14 bits. The same on every machine.
void liquid_sine_cosine(int32_t angle, int32_t* sine, int32_t* cosine);

// The drag vector of a dab: the radius (16.16) turned to the stroke's
// direction, times the grain (16.16) when `grain_scaled`, over the span
// weight's full scale for the drawing mode (65280 in mode 1, else 65025).
void liquid_drag_vector(int32_t radius, int32_t direction, int32_t grain, int32_t mode, int grain_scaled,
                        int32_t* drag_x, int32_t* drag_y);

#ifdef __cplusplus
}
#endif
