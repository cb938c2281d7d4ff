// The glass distortion layer's displacement: a height field read row by row
// from a source, its slopes scaled into 16.16 offsets, and every pixel of a
// picture held in memory taking the colour found at its offset place (or the
// mean along the offset). Two forms: the plain one distorts rows in place,
// the softened one first smooths the whole field with two box blurs. Plain C.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The height sources a layer can use. */
enum {
    kGlassFromPaper = 1,      /* paper grain under the layer */
    kGlassFromBrushes = 2,    /* nothing to read: a flat field */
    kGlassFromImage = 3,      /* luminance of the layer's own picture */
    kGlassFromClone = 4,      /* luminance of the clone source */
    kGlassFromCanvasMask = 5  /* mask byte of the canvas beneath */
};

/* Fills `count` heights of row `row` (0 .. height - 1). `layer_row` is that
 * row of the picture as prepared, width pixels. Answers 0 when the source
 * has nothing for the row; the row then gets heights of 0. */
typedef int (*GlassHeightRow)(void* context, int32_t row, int32_t count, const uint32_t* layer_row,
                              int16_t* heights);
/* Receives output row `row` (width pixels). Answers non-zero to stop. */
typedef int32_t (*GlassRowOut)(void* context, int32_t row, const uint32_t* pixels);

typedef struct GlassSettings {
    float amount;      /* strength */
    float normalize;   /* mean slope to use; 0: measured at every render */
    int32_t softness;  /* 16.16 pixels; above 0 selects the softened form */
    int16_t samples;   /* samples along each offset; 0 and 1 mean one */
    int16_t source;    /* one of the sources above */
    uint8_t inverted;
} GlassSettings;

/* The memory a distortion works in, allocated by the caller. */
typedef struct GlassWork {
    uint32_t* image;   /* width x height pixels: the prepared picture, row after row */
    int16_t* rows[2];  /* width + 1 heights each */
    uint32_t* line;    /* width + 1 pixels */
    int32_t* field;    /* softened form only: width x height smoothed heights */
    int32_t* blur;     /* softened form only: glass_blur_length() values; null: no smoothing */
} GlassWork;

/* The plain form: heights of every row from `source`, the mean slope when
 * not given, then row by row the output written back into `work->image`
 * and handed to `out` (later rows' samples above them read distorted rows).
 * Answers the mean slope used, or 0 when `out` stopped it. */
float glass_distort_plain(const GlassSettings* settings, int32_t width, int32_t height, GlassWork* work,
                          GlassHeightRow source, void* source_context, GlassRowOut out, void* out_context,
                          int32_t* stopped);
/* The softened form: heights of every row into `work->field` (times 64),
 * smoothed when `work->blur` is given, then every output row handed to
 * `out`; every sample reads the prepared picture, which stays as it was. */
float glass_distort_soft(const GlassSettings* settings, int32_t width, int32_t height, GlassWork* work,
                         GlassHeightRow source, void* source_context, GlassRowOut out, void* out_context,
                         int32_t* stopped);

/* The scale S (16.16) from the amount A and the mean slope M:
 * A^2 / M x 65536 + 0.5 toward zero, held to the signed 32-bit range (not a
 * number gives 0); M of 0 gives 65536 A^2 + 0.5. */
int32_t glass_scale(float amount, float mean_slope);

/* One row's output: every pixel of `line` (row y of the picture) keeps its
 * mask byte and takes the colour at its offset, read from `image` (width x
 * height, positions off it reading the nearest edge pixel), or the rounded
 * mean of `samples` places at 1 .. samples times the offset. `cur` holds
 * row y's heights and `above` row y - 1's, width + 1 each. */
void glass_line(const uint32_t* image, int32_t width, int32_t height, int32_t y, const int16_t* cur,
                const int16_t* above, uint32_t* line, int32_t scale, int32_t samples);

/* The length in values of the smoothing's line buffer; 0 when the field is
 * not smoothed at this softness. */
int64_t glass_blur_length(int32_t width, int32_t height, int32_t softness);
/* Two box blurs (rows, then columns, each) of the radii the softness gives,
 * over width x height values in place; `line` holds glass_blur_length(). */
void glass_soften(int32_t* field, int32_t width, int32_t height, int32_t softness, int32_t* line);

/* L = (30 R + 59 G + 11 B) / 100 of each of `count` pixels, the last of
 * `held` repeated past it; inverted gives 255 - L. */
void glass_luminance_heights(const uint32_t* pixels, int32_t held, int32_t count, int inverted, int16_t* heights);
/* The mask byte m of each pixel (inverted: 255 - m). */
void glass_mask_heights(const uint32_t* pixels, int32_t count, int inverted, int16_t* heights);
/* Paper grain g: 255 - g, inverted g (the opposite sense of the others). */
void glass_grain_heights(const uint8_t* grain, int32_t count, int inverted, int16_t* heights);

#ifdef __cplusplus
}
#endif
