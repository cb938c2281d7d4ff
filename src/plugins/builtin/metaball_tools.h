// The metal layer's editing tools, on the metaballs of a layer being
// edited: the circle (one metaball dragged out from its centre), select and
// move (a dragged rectangle selects centres, a drag moves the selection,
// Option duplicating it first), the brush and eraser (a trail of metaballs
// spaced by their own radius), raindrops, clear and delete, and the size,
// smoothness and amount sliders, which scale the selected metaballs or set
// the brush. Every edit changes the field and gathers the layer area it
// changed for the caller to draw. Plain C; no clock: rain is drawn from a
// seed.
#pragma once

#include <stdint.h>

#include "plugins/builtin/metaball_draw.h"

#ifdef __cplusplus
extern "C" {
#endif

// The tools (the tool byte with its two flags).
enum { kMetaballCircle = 1, kMetaballSelect = 2, kMetaballBrush = 3, kMetaballMove = 4, kMetaballEraser = 5 };
// The classic modifier bits a press carries.
#define kMetaballControlKey 0x1000u
#define kMetaballOptionKey 0x0800u
#define kMetaballShiftKey 0x0200u
// The smallest radius the brush lays.
#define kMetaballLeastBrushRadius 0.70710677f
// The most metaballs one brush step lays.
#define kMetaballMostPerStep 101
// Pointer readings per move-tool update.
#define kMetaballMoveEvery 5

typedef struct MetaballEdit {
    MetaballCanvas* canvas; // field, list and scratch rows
    MetaballLinks* balls;
    MetaballPool* pool;
    MetaballSettings* settings;
    // What the sliders show: the selection's largest values (`_any` 1) or
    // the brush's.
    uint8_t size_any, smoothness_any, amount_any;
    float last_size, last_smoothness, last_amount, max_amount;
    // The brush stroke under way.
    float brush_spacing, left_to_go, lpressure, lpt_x, lpt_y;
    uint16_t modifiers;
    // The drag under way: 0 none, else the tool it works with.
    int16_t drag;
    float press_x, press_y, last_x, last_y, circle_r;
    int32_t readings;
    uint8_t moved;
    // The shape the drag shows (layer pixels): 0 none, 1 circle, 2 rectangle.
    XqzRect outline;
    int16_t outline_shape;
    // The layer area the edits changed since it was last taken.
    XqzRect changed;
    uint8_t changed_any;
} MetaballEdit;

// Opens an edit on a bound canvas, its list and pool, and the settings; the
// sliders keep their values until the first edit.
void metaball_edit_open(MetaballEdit* edit, MetaballCanvas* canvas, MetaballLinks* balls, MetaballPool* pool,
                        MetaballSettings* settings);
// The sliders' settings from the selection or the brush.
void metaball_edit_reset_sliders(MetaballEdit* edit);
void metaball_edit_deselect_all(MetaballEdit* edit);

// A drag with `tool` (layer pixels, pressure 0 to 1). 0, or the first
// failing field call's code.
int32_t metaball_edit_press(MetaballEdit* edit, int16_t tool, float x, float y, float pressure, uint16_t modifiers);
int32_t metaball_edit_drag(MetaballEdit* edit, float x, float y, float pressure);
int32_t metaball_edit_release(MetaballEdit* edit, float x, float y);

// The next value (0 to 1) of the minimal standard generator in `state`
// (kept within 1 .. 2^31 - 2).
float metaball_random(uint32_t* state);
// One raindrop from the generator: not selected, inverted with Option.
int32_t metaball_edit_rain_drop(MetaballEdit* edit, uint32_t* state, uint16_t modifiers);
// Every metaball removed, the field and the pixels cleared.
int32_t metaball_edit_clear(MetaballEdit* edit);
// The selected metaballs removed.
int32_t metaball_edit_delete_selected(MetaballEdit* edit);
// The size (0), smoothness (1) or amount (2) setting applied: the selected
// metaballs scaled by new / last shown, or the brush set. A 0 is ignored.
int32_t metaball_edit_scale(MetaballEdit* edit, int which);
// Back to `saved`: spacing, refraction, relief, then smoothness, size and
// amount through their sliders, the flags, map and tool.
int32_t metaball_edit_reset(MetaballEdit* edit, const MetaballSettings* saved);
// The union of every metaball's area added to the changed area.
void metaball_edit_touch_all(MetaballEdit* edit);

#ifdef __cplusplus
}
#endif
