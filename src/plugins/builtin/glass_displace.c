/* The glass distortion layer's displacement and height-field smoothing. */
#include "plugins/builtin/glass_displace.h"

#include <math.h>
#include <string.h>

/* Shifts the pixels of an image along the slopes of a height field, as if seen through uneven
   glass. Rows of heights come from a callback; glass_distort_plain uses them directly, while
   glass_distort_soft first gathers them in a field and blurs it. Both measure the mean slope when
   none is given, turn it into a scale with glass_scale, and let glass_line build the output row by
   row from the current heights and those above. The buffers in GlassWork belong to the caller and
   are overwritten. Saturating here bounds an offset before it is multiplied by a sample number. */
static int32_t saturate32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

/* Needs a size of at least 1; for 0 the result would be -1. */
static int64_t clamp_index(int64_t v, int32_t size) {
    if (v < 0) return 0;
    if (v >= size) return size - 1;
    return v;
}

/* The weights add up to 100, so white stays 255; the division truncates. */
static uint32_t luminance(uint32_t p) {
    return (30u * ((p >> 16) & 0xFFu) + 59u * ((p >> 8) & 0xFFu) + 11u * (p & 0xFFu)) / 100u;
}

/* Positions from `held` on repeat the last held pixel, so `held` must be at least 1. This supplies
   the extra height right of a row that glass_line reads. */
void glass_luminance_heights(const uint32_t* pixels, int32_t held, int32_t count, int inverted, int16_t* heights) {
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t l = luminance(pixels[x < held ? x : held - 1]);
        heights[x] = (int16_t)(inverted ? 255u - l : l);
    }
}

void glass_mask_heights(const uint32_t* pixels, int32_t count, int inverted, int16_t* heights) {
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t m = pixels[x] >> 24;
        heights[x] = (int16_t)(inverted ? 255u - m : m);
    }
}

/* The sense is opposite to the other two sources: grain is flipped when `inverted` is not set. */
void glass_grain_heights(const uint8_t* grain, int32_t count, int inverted, int16_t* heights) {
    for (int32_t x = 0; x < count; ++x) heights[x] = (int16_t)(inverted ? grain[x] : 255 - grain[x]);
}

/* Gives amount squared over mean slope in 16.16, so a steeper field gets a smaller scale: amount 2
   and mean 4 give 65536. A mean of 0 counts as 1, NaN gives 0, and large results are held to the
   32-bit range before the cast. */
int32_t glass_scale(float amount, float mean_slope) {
    const double a = (double)amount, m = (double)mean_slope;
    const double s = m == 0.0 ? 65536.0 * (a * a) + 0.5 : a * a / m * 65536.0 + 0.5;
    if (s != s) return 0;
    if (s >= 2147483647.0) return INT32_MAX;
    if (s <= -2147483648.0) return INT32_MIN;
    return (int32_t)s;
}

/* `cur` must hold width + 1 heights, because the horizontal slope looks one to the right. `line`
   must arrive holding the row's pixels, since its top bytes are kept. The scale is in 16.16 pixels
   per height unit: at 65536, a drop from 10 to 7 reads the pixel 3 columns to the right. Positions
   start at pixel centres, and those outside the image read its edge. */
void glass_line(const uint32_t* image, int32_t width, int32_t height, int32_t y, const int16_t* cur,
                const int16_t* above, uint32_t* line, int32_t scale, int32_t samples) {
    const int64_t row_at = (int64_t)y * 65536 + 32768;
    for (int32_t x = 0; x < width; ++x) {
        /* Offsets beyond the 32-bit range are held to it: they read the edge. */
        const int64_t dx = saturate32((int64_t)scale * (int16_t)(cur[x] - cur[x + 1]));
        const int64_t dy = saturate32((int64_t)scale * (int16_t)(above[x] - cur[x]));
        const int64_t column_at = (int64_t)x * 65536 + 32768;
        uint32_t colour;
        if (samples <= 1) {
            const int64_t c = clamp_index((column_at + dx) >> 16, width);
            const int64_t r = clamp_index((row_at + dy) >> 16, height);
            colour = image[r * width + c] & 0x00FFFFFFu;
        } else {
            uint32_t red = 0, green = 0, blue = 0;
            /* Samples lie at whole multiples of the offset and leave out the unmoved pixel: an
               offset of 2 columns with 3 samples averages the pixels 2, 4 and 6 away. */
            for (int32_t k = 1; k <= samples; ++k) {
                const int64_t c = clamp_index((column_at + k * dx) >> 16, width);
                const int64_t r = clamp_index((row_at + k * dy) >> 16, height);
                const uint32_t p = image[r * width + c];
                red += (p >> 16) & 0xFFu;
                green += (p >> 8) & 0xFFu;
                blue += p & 0xFFu;
            }
            const uint32_t n = (uint32_t)samples, half = n / 2;
            colour = (red + half) / n << 16 | (green + half) / n << 8 | (blue + half) / n;
        }
        line[x] = (line[x] & 0xFF000000u) | colour;
    }
}

/* The softness's whole pixels R, and the two box radii: R and 0 up to 2,
 * else 71 R / 100 twice. */
static void blur_radii(int32_t softness, int32_t* a, int32_t* b) {
    const float product = (float)softness * (1.0f / 65536.0f);
    int32_t r = (int32_t)product;
    /* The cast truncates toward zero; this makes it a floor for negative values, which then become
       0. A softness of 5.0 gives R = 5 and two radii of 355 / 100 = 3. */
    if ((float)r > product) r -= 1;
    if (r < 0) r = 0;
    if (r <= 2) {
        *a = r;
        *b = 0;
    } else {
        *a = *b = 71 * r / 100;
    }
}

/* Sized for the longer of rows and columns plus r extra values at both ends, as box_line needs.
   The second radius is never larger than the first, so `a` suffices. A result of 0 means there is
   nothing to blur. */
int64_t glass_blur_length(int32_t width, int32_t height, int32_t softness) {
    int32_t a = 0, b = 0;
    blur_radii(softness, &a, &b);
    if (a == 0 || width < 1 || height < 1) return 0;
    return (int64_t)(width > height ? width : height) + 2 * (int64_t)a + 2;
}

/* One line of `count` values `stride` apart: each becomes the truncated mean
 * of the 2r + 1 values centred on it, the ends extended by their values. */
static void box_line(int32_t* values, int64_t stride, int32_t count, int32_t r, int32_t* buffer) {
    /* The line is copied out with its ends extended, so means already written back do not feed
       later ones. With r = 1, the values 0, 6, 3 become 0, 0, 6, 3, 3 and yield 2, 3, 4. */
    for (int32_t i = 0; i < r; ++i) {
        buffer[i] = values[0];
        buffer[r + count + i] = values[(int64_t)(count - 1) * stride];
    }
    for (int32_t i = 0; i < count; ++i) buffer[r + i] = values[(int64_t)i * stride];
    const int64_t span = 2 * (int64_t)r + 1;
    int64_t sum = 0;
    for (int64_t i = 0; i < span; ++i) sum += buffer[i];
    for (int32_t i = 0; i < count; ++i) {
        values[(int64_t)i * stride] = (int32_t)(sum / span);
        /* Slides the window by one value instead of summing it anew; the test stops the last step
           from reading past the buffer. */
        if (i + 1 < count) sum += (int64_t)buffer[i + span] - buffer[i];
    }
}

/* Columns are averaged over the rows' results, using `width` as the stride. */
static void box_pass(int32_t* field, int32_t width, int32_t height, int32_t r, int32_t* buffer) {
    if (r <= 0) return;
    for (int32_t y = 0; y < height; ++y) box_line(field + (int64_t)y * width, 1, width, r, buffer);
    for (int32_t x = 0; x < width; ++x) box_line(field + x, width, height, r, buffer);
}

void glass_soften(int32_t* field, int32_t width, int32_t height, int32_t softness, int32_t* line) {
    int32_t a = 0, b = 0;
    blur_radii(softness, &a, &b);
    if (line == NULL || width < 1 || height < 1) return;
    box_pass(field, width, height, a, line);
    box_pass(field, width, height, b, line);
}

/* Heights of one row, 0 where the source has none. */
static void read_heights(GlassHeightRow source, void* context, int32_t row, int32_t count, const uint32_t* layer_row,
                         int16_t* heights) {
    /* Clears the whole row on failure, including heights the source may have written before giving
       up. */
    if (source == NULL || !source(context, row, count, layer_row, heights))
        memset(heights, 0, sizeof(int16_t) * (size_t)count);
}

/* The row's slope terms, summed in single precision. */
static float row_slopes(const int16_t* cur, const int16_t* above, int32_t width) {
    /* Rounding to float after each addition makes the sum depend on the order of the terms. */
    float sum = 0.0f;
    for (int32_t x = 0; x < width; ++x) {
        const int64_t dy = above[x] - cur[x], dx = cur[x] - cur[x + 1];
        sum = (float)((double)sum + sqrt((double)(dy * dy + dx * dx)));
    }
    return sum;
}

float glass_distort_plain(const GlassSettings* s, int32_t width, int32_t height, GlassWork* work,
                          GlassHeightRow source, void* source_context, GlassRowOut out, void* out_context,
                          int32_t* stopped) {
    int16_t* above = work->rows[0];
    int16_t* cur = work->rows[1];
    int16_t* swap;
    const int32_t count = width + 1;
    float mean = s->normalize;
    *stopped = 0;
    if (width < 1 || height < 1) return mean;
    /* The measuring pass asks the source for all rows, and the drawing pass asks again from row 0,
       so a source must be able to start over. */
    if (mean == 0.0f) {
        float total = 0.0f;
        read_heights(source, source_context, 0, count, work->image, above);
        for (int32_t y = 0; y < height; ++y) {
            read_heights(source, source_context, y, count, work->image + (int64_t)y * width, cur);
            /* Row 0 has no row above and adds nothing, though the divisor counts it. A one-row
               layer therefore measures 0, and glass_scale uses the squared amount alone. */
            if (y >= 1) total += row_slopes(cur, above, width);
            swap = above, above = cur, cur = swap;
        }
        mean = (float)((double)total / ((double)width * (double)height));
    }
    const int32_t scale = glass_scale(s->amount, mean);
    /* Row 0 serves as its own upper neighbour, which makes its vertical offset 0. It is read again
       because measuring left other rows in the buffers. */
    read_heights(source, source_context, 0, count, work->image, above);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = work->image + (int64_t)y * width;
        read_heights(source, source_context, y, count, row, cur);
        memcpy(work->line, row, sizeof(uint32_t) * (size_t)width);
        glass_line(work->image, width, height, y, cur, above, work->line, scale, s->samples);
        /* Written back only after the row is complete, so a row reads its own pixels unshifted.
           Later rows whose offsets point upward read rows that are already displaced. */
        memcpy(row, work->line, sizeof(uint32_t) * (size_t)width);
        /* A nonzero result from `out` ends the work and stays in `stopped`; rows already written
           remain in the image. */
        if (out != NULL && (*stopped = out(out_context, y, work->line)) != 0) return 0.0f;
        swap = above, above = cur, cur = swap;
    }
    return mean;
}

/* Smoothed row y back as 16-bit heights, its last value repeated. */
static void smoothed_row(const int32_t* field, int32_t width, int32_t y, int16_t* heights) {
    const int32_t* row = field + (int64_t)y * width;
    for (int32_t x = 0; x < width; ++x) heights[x] = (int16_t)row[x];
    /* The repeated value makes the horizontal slope at the last column 0. */
    heights[width] = heights[width - 1];
}

float glass_distort_soft(const GlassSettings* s, int32_t width, int32_t height, GlassWork* work,
                         GlassHeightRow source, void* source_context, GlassRowOut out, void* out_context,
                         int32_t* stopped) {
    int16_t* above = work->rows[0];
    int16_t* cur = work->rows[1];
    int16_t* swap;
    float mean = s->normalize;
    *stopped = 0;
    if (width < 1 || height < 1) return mean;
    for (int32_t y = 0; y < height; ++y) {
        int32_t* row = work->field + (int64_t)y * width;
        read_heights(source, source_context, y, width, work->image + (int64_t)y * width, cur);
        /* Heights are kept in 64ths so that fractions survive the truncating means; 255 becomes
           16320, which still fits the 16 bits of smoothed_row. A given `normalize` must be in the
           same 64ths. */
        for (int32_t x = 0; x < width; ++x) row[x] = (int32_t)cur[x] * 64;
    }
    if (work->blur != NULL) glass_soften(work->field, width, height, s->softness, work->blur);
    if (mean == 0.0f) {
        float total = 0.0f;
        smoothed_row(work->field, width, 0, above);
        for (int32_t y = 0; y < height; ++y) {
            smoothed_row(work->field, width, y, cur);
            total += row_slopes(cur, above, width);
            swap = above, above = cur, cur = swap;
        }
        mean = total / (float)((int64_t)width * height);
        /* A flat field has no slopes, so the huge scale this causes moves nothing, and the
           returned mean is not 0, which would request a new measurement. */
        if (mean == 0.0f) mean = 1e-10f;
    }
    const int32_t scale = glass_scale(s->amount, mean);
    smoothed_row(work->field, width, 0, above);
    for (int32_t y = 0; y < height; ++y) {
        smoothed_row(work->field, width, y, cur);
        memcpy(work->line, work->image + (int64_t)y * width, sizeof(uint32_t) * (size_t)width);
        glass_line(work->image, width, height, y, cur, above, work->line, scale, s->samples);
        /* The result goes out through `line` alone; the image stays unchanged, so all rows read
           original pixels. */
        if (out != NULL && (*stopped = out(out_context, y, work->line)) != 0) return 0.0f;
        swap = above, above = cur, cur = swap;
    }
    return mean;
}
