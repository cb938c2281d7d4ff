/* The equalize lens's tone curve and the tone-table row pass. */
#include "plugins/builtin/equalize_kernels.h"

#include <math.h>

/* Turns a black point, a white point and a gamma into a 256-entry table and maps pixels through
   it. The packed, float and integer builders reduce gamma to a whole step above black and leave
   the filling to equalize_tone_table. The negated first test here sends NaN to 0. */
int scale_float_to_byte(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 1.0f) return 255;
    return (int)(x * 255.0f + 0.5f);
}

static int in_byte_range(int v) { return v >= 0 && v <= 255; }

void equalize_tone_table(int b, int w, int t, uint8_t table[256]) {
    const int range = w - b;
    int i;
    for (i = 0; i <= b && i < 256; ++i) table[i] = 0;
    /* The curve only where inputs lie strictly between the two points. */
    if (range >= 2) {
        double p = 1.0;
        if (range - 1 != 0) {
            /* Keeps m strictly between b and w, since the logarithm of 0 or 1 would leave p
               unusable. With b = 0, w = 4 and t = 1, p is 0.5 and entry 2 becomes 180. */
            int m = b + t;
            if (t == 0) m = b + 1;
            if (m >= w) m = w - 1;
            if (m <= b) m = b + 1;
            p = -1.0 / (log((double)(m - b) / (double)range) / 0.6931471805599453);
        }
        for (i = b + 1; i < w; ++i) {
            const double v = 255.0 * pow((double)(i - b) / (double)range, p) + 0.5;
            table[i] = (uint8_t)(v <= 0.0 ? 0 : v >= 255.0 ? 255 : (int)v);
        }
    }
    /* Filled last, so white wins where the points meet: b = w = 100 leaves entry 100 at 255. */
    for (i = w < 0 ? 0 : w; i < 256; ++i) table[i] = 255;
}

/* The gamma step of a position 0 to 1 already as a byte g (0 to 255). */
static int step_of_byte(int g, int range) { return (g * (range - 1) + 127) / 255; }

int equalize_packed_table(int16_t black, int16_t white, int32_t gamma, uint8_t table[256]) {
    if (!in_byte_range(black) || !in_byte_range(white)) return 0;
    const int g = scale_float_to_byte((float)((double)gamma / 65536.0));
    equalize_tone_table(black, white, step_of_byte(g, white - black), table);
    return 1;
}

void equalize_float_table(float black, float white, float gamma, uint8_t table[256]) {
    /* NaN differs from itself, which is what this test detects. */
    if (!(white == white)) white = 0.0f;
    if (!(black >= 0.0f)) black = 0.0f;
    if (black > white) black = white;
    if (white < black) white = black;
    if (white > 1.0f) white = 1.0f;
    if (!(gamma >= 0.0f)) gamma = 0.0f;
    if (gamma > 1.0f) gamma = 1.0f;
    const int b = scale_float_to_byte(black), w = scale_float_to_byte(white);
    equalize_tone_table(b, w, step_of_byte(scale_float_to_byte(gamma), w - b), table);
}

int equalize_integer_table(int16_t black, int16_t white, int16_t position, int16_t scale, uint8_t table[256]) {
    if (scale < 2 || !in_byte_range(black) || !in_byte_range(white)) return 0;
    const int range = white - black;
    /* Rounds to the nearest step: position 50, scale 101, points 0 and 255 give (12700 + 50) / 100
       = 127. */
    const int t = (position * (range - 1) + (scale - 1) / 2) / (scale - 1);
    equalize_tone_table(black, white, t, table);
    return 1;
}

void tone_map_row(const uint8_t table[256], uint32_t* row, int count) {
    int h;
    for (h = 0; h < count; ++h) {
        const uint32_t p = row[h];
        row[h] = (uint32_t)table[(p >> 16) & 0xFF] << 16 | (uint32_t)table[(p >> 8) & 0xFF] << 8 | table[p & 0xFF];
    }
}
