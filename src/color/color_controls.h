// The classic colour controls around the current colours: the colour squares
// and numeric fields kept in step through update categories, the three
// sliders (RGB or HSV) and their change procedures, the colour-info display
// mode and its channel texts, the system colour picker, the grey and
// variable forms of the main colour, and the colours' start-up set-up.
#pragma once

#include <cstdint>
#include <string>

// ---- colour rules ----
bool is_grayscale_color_mode();
// The blue byte replicated into red, green and blue.
uint32_t compute_gray_color(uint32_t rgb);
// The main colour as colour variability would paint it.
uint32_t compute_variable_pixel();
// The colour squares: the main square's (or background square's) pixels,
// `columns` by `rows`, with a two-pixel black frame for the active colour
// and a one-pixel frame for the other.
void compute_color_square(bool main, uint32_t* pixels, int columns, int rows);

// ---- update categories ----
void color_squares_update(bool main, bool immediate);
void color_text_update(bool immediate);

// ---- sliders ----
void set_red_fixed(int value);
void set_green_fixed(int value);
void set_blue_fixed(int value);
// The colour from the three slider values (all four are the same procedure).
void rgb_respond();
void red_changeproc();
void green_changeproc();
void blue_changeproc();
void toggle_color_info_hsv(bool hsv);

// ---- colour info ----
short get_report_rgb();
bool hsv_square_hit(uint32_t modifiers);
// The first, second or third channel as a length-prefixed string of at most
// four characters.
void color_H_text_proc(unsigned char* text);
void color_S_text_proc(unsigned char* text);
void color_V_text_proc(unsigned char* text);

// ---- picker ----
bool choose_local_color(uint32_t initial, uint32_t& result, const std::string& prompt);
bool cur_color_dblclick();
bool bkg_color_dblclick();

// ---- start-up ----
void preinit_color_picker();
void init_color_picker();
