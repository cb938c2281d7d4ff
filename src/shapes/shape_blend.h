// Blends between shapes: the settings of the last blend, the test whether
// the selected items can be blended, the series of shapes stepping from one
// selected item to the next (outlines, stroke widths, colours, opacities),
// and the preparation that gives two outlines matching points by arc length
// and comparable start points.
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kTweenScriptLine{"proc_tween", 35, "blend", -1, nullptr, -1, 209, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Shapes {

// The settings of a blend; process-wide, the last blend's values.
struct blend_settings {
    double slope_factor = 1.0; // perspective of the step spacing; 1 means none
    int16_t count = 10;        // intermediate shapes per pair
    int16_t ramp_kind = 1;     // 1 linear, 2 ease in, 3 ease out, 4 ease in and out
    int16_t color_space = 1;   // 1 RGB, 2 HSV hue up, 3 HSV hue down
    bool arc_length = true;    // work on copies equalised by arc length
    bool align_start_points = true; // with arc_length, closed outlines start at their lowest point first
};
blend_settings& current_blend_settings();

// Undo code and script token of a blend.
constexpr short kBlendToken = kTweenScriptLine.token;

// ---- preparation of two outlines

// Splits segment `index` of the shape at parameter t (16.16, 0 < t < 1),
// inserting one smooth point after record `index`. False (the shape
// unchanged) when the index or parameter is out of range, the segment does
// not exist (the closing segment of an open path) or the array cannot grow.
bool add_blend_point(Picture::shape* s, int index, int32_t t);

// Moves each closed contour's start to its lowest point on the page (the
// middle of a flat lowest edge); every shape of a group in turn. Open paths
// are left alone.
void orient_top(Picture::cruiser* item);

// Inserts points into both items (shapes, or groups member by member and
// sub-shapes pair by pair) so that their outlines end with the same number
// of points at matching fractions of their lengths. When a point cannot be
// inserted the pair's equalisation ends there: both outlines stay whole and
// usable, only their counts may differ, and the answer is false.
bool equalize(Picture::cruiser* a, Picture::cruiser* b);

// ---- the blend

// 0 when the selected items of the canvas can be blended, 1 without a canvas
// or with fewer than two selected items, 2 when they are not alike.
int16_t tween_legal(Picture::canvas* c);

// Colour `a` moved toward `b` by weight w (0..65536) in the colour space
// (1 RGB, 2 and 3 round the hue circle up or down); 0 for any other space.
uint32_t tween_color(uint32_t a, uint32_t b, int32_t w, int16_t color_space);

// Moves `s` (a copy of the start item) toward `e`: geometry by w1, colours
// and opacities by w2, both 0..65536. Points pair by index and only as many
// as both shapes have.
void tween_cruisers(Picture::cruiser* s, Picture::cruiser* e, int32_t w1, int32_t w2, int16_t color_space);

// The group of shapes between `a` and `b` with the current settings, linked
// into the canvas's layer list, or null (nothing left behind) when memory
// runs out.
Picture::cruiser_group* tween(Picture::cruiser* a, Picture::cruiser* b, Picture::canvas* c);

// Blends every two selected items that follow each other, under one undo
// step; the new groups end selected. False when nothing was made.
bool tweenproc(Picture::canvas* c);

// A deep copy of a shape or of a group of shapes and groups, in no list;
// null when memory runs out or a member is of another kind.
Picture::cruiser* copy_blend_item(Picture::cruiser* item);

} // namespace Zantiq::Orvella::Shapes
