// The equalize lens's tone curve: a black point, a white point and the
// input between them that becomes mid-grey, as a 256-entry table, built from
// a settings block's values, from the dialog's fractions or from a general
// integer gamma; and the row pass every tone-table lens shares. Plain C.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* round(clamp(x, 0, 1) x 255); NaN gives 0. */
int scale_float_to_byte(float x);

/* The curve of black b, white w (0 to 255 each) and gamma step t (the
 * mid-grey input lies t above b): 0 up to b, 255 from w, between them
 * 255 x ((i - b) / (w - b))^p with p putting output 128 at b + t. */
void equalize_tone_table(int b, int w, int t, uint8_t table[256]);

/* From a settings block's values: black and white points and the gamma
 * position (16.16, a fraction of the way from black to white). 0, with the
 * table untouched, when a point lies outside 0 to 255. */
int equalize_packed_table(int16_t black, int16_t white, int32_t gamma, uint8_t table[256]);

/* From the dialog's fractions 0 to 1: black is held to [0, white], white to
 * [black, 1], gamma to [0, 1]. */
void equalize_float_table(float black, float white, float gamma, uint8_t table[256]);

/* The general form: the gamma position counted in steps of a scale
 * (scale - 1 steps from black to white). 0, with the table untouched, for a
 * scale below 2 or a point outside 0 to 255. */
int equalize_integer_table(int16_t black, int16_t white, int16_t position, int16_t scale, uint8_t table[256]);

/* Each colour channel of `count` pixels through the table, 0 in the top byte. */
void tone_map_row(const uint8_t table[256], uint32_t* row, int count);

#ifdef __cplusplus
}
#endif
