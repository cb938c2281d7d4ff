// The metal layer's editing tools.
#include "plugins/builtin/metaball_tools.h"

#include <math.h>
#include <string.h>

// Turns pointer presses, drags and releases, and slider changes, into edits of a metaball list and
// of the field built from it. A press picks the drag mode and keeps its modifiers, drag readings
// and the release act on that mode, and the release then refreshes the sliders from the selection.
// The list and the field have to agree, so a metaball is taken out of the field with its old
// values, changed, has its dependents recalculated and is added again. Each edit widens one
// changed rectangle in the edit record to cover what it touched. Field errors come back as a
// nonzero result, and loops over the selection stop editing at the first one.
static int16_t to16(float x) {
    return (int16_t)(x < -32768.0f ? -32768 : x > 32767.0f ? 32767 : (int32_t)floorf(x));
}

// Widens the changed area to the union with r. Empty rectangles are skipped and the first real one
// is copied whole, since a union with the zeroed starting rectangle would stretch the area to the
// origin.
static void grow(MetaballEdit* e, const XqzRect* r) {
    if (r->bottom <= r->top || r->right <= r->left) return;
    if (!e->changed_any) {
        e->changed = *r;
        e->changed_any = 1;
        return;
    }
    if (r->top < e->changed.top) e->changed.top = r->top;
    if (r->left < e->changed.left) e->changed.left = r->left;
    if (r->bottom > e->changed.bottom) e->changed.bottom = r->bottom;
    if (r->right > e->changed.right) e->changed.right = r->right;
}

// The area a metaball shows in: its field and, with handles, its circle.
static void grow_ball(MetaballEdit* e, const Metaball* b) {
    XqzRect r = b->outer_rect;
    if (b->radius_rect.top < r.top) r.top = b->radius_rect.top;
    if (b->radius_rect.left < r.left) r.left = b->radius_rect.left;
    // The circle's rectangle includes its last row and column while the changed area ends before
    // its own, hence the added 1.
    if (b->radius_rect.bottom + 1 > r.bottom) r.bottom = (int16_t)(b->radius_rect.bottom + 1);
    if (b->radius_rect.right + 1 > r.right) r.right = (int16_t)(b->radius_rect.right + 1);
    grow(e, &r);
    grow(e, &b->center_box);
}

// Walks a circular list whose head is no metaball. The next link is read before the body runs, so
// the body may unlink and give back b, or insert before it without visiting the newcomer. The
// inner loop runs once, only to declare b, so break and continue both just move on to the next
// metaball; a body that must stop tests a result instead.
#define EACH_BALL(e, b)                                                                                     \
    for (MetaballLinks *link_ = (e)->balls->next, *next_ = link_->next; link_ != (e)->balls;                \
         link_ = next_, next_ = link_->next)                                                                \
        for (Metaball* b = METABALL_OF(link_); b != NULL; b = NULL)

void metaball_edit_open(MetaballEdit* e, MetaballCanvas* canvas, MetaballLinks* balls, MetaballPool* pool,
                        MetaballSettings* settings) {
    // The pointers are kept, not copied, so what they point to must outlive the edit. The zeroed
    // flags mean no changed area and no selection behind the sliders until they are reset.
    memset(e, 0, sizeof *e);
    e->canvas = canvas;
    e->balls = balls;
    e->pool = pool;
    e->settings = settings;
}

// To 16.16 fixed point, rounded to nearest: 1.5 becomes 98304. The value must stay below 32768 to
// fit.
static int32_t fixed_of(float v) { return (int32_t)floorf(v * 65536.0f + 0.5f); }

// Sets the sliders to the largest size, smoothness and amount among the selected metaballs, or to
// the brush's values when none is selected. Must run after a selection changes, because
// metaball_edit_scale works from the values and flags left here.
void metaball_edit_reset_sliders(MetaballEdit* e) {
    MetaballSettings* s = e->settings;
    float size = 0.0f, smooth = 0.0f, amount = 0.0f;
    uint8_t any = 0;
    EACH_BALL(e, b) {
        if (!b->selected) continue;
        if (!any || b->radius > size) size = b->radius;
        if (!any || b->smoothness > smooth) smooth = b->smoothness;
        // The first selected metaball is taken whatever its value: amounts may be negative, and a
        // plain maximum from 0 would miss them.
        if (!any || b->amount > amount) amount = b->amount;
        any = 1;
    }
    e->size_any = e->smoothness_any = e->amount_any = any;
    if (any) {
        s->global_size = fixed_of(size);
        s->global_smoothness = fixed_of(smooth);
        s->global_amount = fixed_of(amount);
        e->last_size = size;
        e->last_smoothness = smooth;
        e->last_amount = e->max_amount = amount;
        return;
    }
    s->global_size = fixed_of(s->brush_radius);
    s->global_smoothness = fixed_of(s->brush_smoothness);
    s->global_amount = fixed_of(s->brush_amount);
}

void metaball_edit_deselect_all(MetaballEdit* e) {
    EACH_BALL(e, b) {
        if (!b->selected) continue;
        b->selected = 0;
        // Selection shows only in the handles, so with them hidden nothing needs redrawing.
        if (e->settings->show_handles) grow(e, &b->center_box);
    }
}

// A new metaball added to the list and the field; 0 (nothing made) when no
// record can be had.
static int32_t make_ball(MetaballEdit* e, float x, float y, float radius, float smoothness, float amount,
                         uint8_t invert, uint8_t selected) {
    Metaball* b = (Metaball*)metaball_pool_take(e->pool);
    if (b == NULL) return 0;
    memset(b, 0, sizeof *b);
    b->center_x = x;
    b->center_y = y;
    b->radius = radius;
    b->smoothness = smoothness;
    b->amount = amount;
    b->invert = invert;
    b->selected = selected;
    // Fills in the rectangles that grow_ball reads, which are still zero after the memset.
    metaball_calc_dependents(b);
    metaball_list_append(e->balls, b);
    grow_ball(e, b);
    return metaball_add_in(&e->canvas->field, b, e->canvas->rowval1);
}

static int32_t remove_ball(MetaballEdit* e, Metaball* b) {
    // Taken out first, while the record still holds the values it was added with. The record goes
    // back to the pool last, after its area has been noted.
    const int32_t result = metaball_take_out(&e->canvas->field, b, e->canvas->rowval1);
    grow_ball(e, b);
    metaball_list_remove(b);
    (void)metaball_pool_give(e->pool, b);
    return result;
}

// Every selected metaball moved by (dx, dy).
static int32_t move_selected(MetaballEdit* e, float dx, float dy) {
    int32_t result = 0;
    if (dx == 0.0f && dy == 0.0f) return 0;
    EACH_BALL(e, b) {
        if (!b->selected || result != 0) continue;
        // The old position has to leave the field before the centre changes. Both the old and the
        // new area are marked, so the place left behind is redrawn too.
        result = metaball_take_out(&e->canvas->field, b, e->canvas->rowval1);
        grow_ball(e, b);
        b->center_x += dx;
        b->center_y += dy;
        metaball_calc_dependents(b);
        grow_ball(e, b);
        if (result == 0) result = metaball_add_in(&e->canvas->field, b, e->canvas->rowval1);
    }
    return result;
}

// Option with the move tool: each selected metaball gets a selected twin
// just before it and is left in place, deselected.
static int32_t duplicate_selected(MetaballEdit* e) {
    int32_t result = 0;
    EACH_BALL(e, b) {
        if (!b->selected || result != 0) continue;
        Metaball* twin = (Metaball*)metaball_pool_take(e->pool);
        if (twin == NULL) break;
        *twin = *b;
        // Before b in the list.
        twin->links.next = &b->links;
        // These links go in this order because b's previous link is read twice before it is
        // overwritten.
        twin->links.previous = b->links.previous;
        b->links.previous->next = &twin->links;
        b->links.previous = &twin->links;
        // The twin was copied while b was still selected, so the drag that follows moves the twins
        // and not the originals.
        b->selected = 0;
        result = metaball_add_in(&e->canvas->field, twin, e->canvas->rowval1);
        grow_ball(e, twin);
    }
    return result;
}

static float distance(float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    return (float)sqrt((double)(dx * dx + dy * dy));
}

// A pressure outside 0 to 1, NaN included, counts as full pressure.
static float held_pressure(float p) { return p >= 0.0f && p <= 1.0f ? p : 1.0f; }

static int32_t brush_first(MetaballEdit* e, float x, float y, float p) {
    MetaballSettings* s = e->settings;
    e->brush_spacing = (float)(s->global_spacing / 65536.0);
    metaball_edit_deselect_all(e);
    // Distance to the next metaball, with spacing as a fraction of the radius: radius 40 at
    // pressure 0.5 and spacing 1 gives 20 pixels.
    e->left_to_go = s->brush_radius * p * e->brush_spacing;
    e->lpt_x = x;
    e->lpt_y = y;
    e->lpressure = p;
    float radius = s->brush_radius * p;
    if (radius < kMetaballLeastBrushRadius) radius = kMetaballLeastBrushRadius;
    return make_ball(e, x, y, radius, s->brush_smoothness, s->brush_amount,
                     (e->modifiers & kMetaballOptionKey) != 0, 1);
}

// Lays metaballs along the line from the last point, carrying the unused distance into the next
// call. With 5 pixels left to go, spacing 0.5, radius 20 and full pressure, a 28 pixel move places
// them at 5, 15 and 25; the remaining 3 pixels leave 7 to go.
static int32_t brush_next(MetaballEdit* e, float x, float y, float p) {
    MetaballSettings* s = e->settings;
    // With no distance covered, the divisions below would be by zero.
    if (x == e->lpt_x && y == e->lpt_y) return 0;
    float d = distance(e->lpt_x, e->lpt_y, x, y);
    // Unit direction, and pressure change per pixel, so pressure runs evenly from the last reading
    // to this one.
    const float ux = (x - e->lpt_x) / d, uy = (y - e->lpt_y) / d, rate = (p - e->lpressure) / d;
    float px = e->lpt_x, py = e->lpt_y, pressure = e->lpressure;
    for (int made = 0; d > e->left_to_go && made < kMetaballMostPerStep; ++made) {
        // A spacing of 0 would never move on: at least a hundredth of a pixel.
        const float step = e->left_to_go > 0.01f ? e->left_to_go : 0.01f;
        px += ux * step;
        py += uy * step;
        pressure += rate * step;
        float radius = s->brush_radius * pressure;
        if (radius < kMetaballLeastBrushRadius) radius = kMetaballLeastBrushRadius;
        e->left_to_go = e->brush_spacing * radius;
        if (metaball_list_count(e->balls) >= kMetaballMaxCount) return 0;
        // make_ball returns 0 both on success and when the pool has no record, so only the count
        // tells them apart.
        const int32_t before = metaball_list_count(e->balls);
        const int32_t result = make_ball(e, px, py, radius, s->brush_smoothness, s->brush_amount,
                                         (e->modifiers & kMetaballOptionKey) != 0, 1);
        if (result != 0) return result;
        if (metaball_list_count(e->balls) == before) return 0; // no record: the step stops
        d -= step;
    }
    e->left_to_go -= d;
    // Negative when the loop stopped at its limit per step with path still left. That rest is
    // dropped, as the last point moves to the pointer anyway.
    if (e->left_to_go < 0.0f) e->left_to_go = 0.0f;
    e->lpt_x = x;
    e->lpt_y = y;
    e->lpressure = p;
    return 0;
}

static void set_outline(MetaballEdit* e, int16_t shape, float top, float left, float bottom, float right) {
    e->outline_shape = shape;
    e->outline.top = to16(top);
    e->outline.left = to16(left);
    // Negating around floorf rounds up, while top and left round down, so the outline covers the
    // whole shape: 10.2 to 20.1 becomes 10 to 21.
    e->outline.bottom = to16(-floorf(-bottom));
    e->outline.right = to16(-floorf(-right));
}

// Starts a drag and, for the brush and eraser, lays the first metaball at once. Control turns any
// of the tools into a selection drag. The modifiers stored here hold for the whole drag, so later
// key changes have no effect.
int32_t metaball_edit_press(MetaballEdit* e, int16_t tool, float x, float y, float pressure, uint16_t modifiers) {
    MetaballSettings* s = e->settings;
    e->drag = 0;
    e->moved = 0;
    e->readings = 0;
    e->modifiers = modifiers;
    e->press_x = e->last_x = x;
    e->press_y = e->last_y = y;
    e->circle_r = 0.0f;
    e->outline_shape = 0;
    s->force_erase = tool == kMetaballEraser;
    s->force_move = tool == kMetaballMove;
    s->tool = (int16_t)(tool == kMetaballCircle ? 1 : tool == kMetaballSelect || tool == kMetaballMove ? 2 : 3);
    if (tool < kMetaballCircle || tool > kMetaballEraser) return 0;
    const int control = (modifiers & kMetaballControlKey) != 0;
    if (tool == kMetaballCircle && !control) {
        e->drag = kMetaballCircle;
        return 0;
    }
    if ((tool == kMetaballBrush || tool == kMetaballEraser) && !control) {
        e->drag = kMetaballBrush;
        // The eraser is the brush with Option forced on, which makes its metaballs inverted.
        if (tool == kMetaballEraser) e->modifiers = kMetaballOptionKey;
        return brush_first(e, x, y, held_pressure(pressure));
    }
    // Select, or move a selection.
    if (tool == kMetaballMove && !control && e->balls->next != e->balls) {
        Metaball* first = NULL;
        EACH_BALL(e, b) {
            if (first == NULL && b->selected) first = b;
        }
        // With metaballs present but none selected, the move tool starts no drag.
        if (first == NULL) return 0;
        if (modifiers & kMetaballShiftKey) {
            first->selected = 0;
            if (s->show_handles) grow(e, &first->center_box);
            metaball_edit_reset_sliders(e);
            return 0;
        }
        e->drag = kMetaballMove;
        return (modifiers & kMetaballOptionKey) ? duplicate_selected(e) : 0;
    }
    // Shift keeps the earlier selection so the new rectangle adds to or toggles it.
    if (!(modifiers & kMetaballShiftKey)) metaball_edit_deselect_all(e);
    e->drag = kMetaballSelect;
    return 0;
}

int32_t metaball_edit_drag(MetaballEdit* e, float x, float y, float pressure) {
    if (e->drag == kMetaballBrush) return brush_next(e, x, y, held_pressure(pressure));
    if (x == e->last_x && y == e->last_y) return 0;
    if (e->drag == kMetaballMove) {
        // One reading in five moves the selection, by all it went since.
        if (e->readings++ % kMetaballMoveEvery != 0) return 0;
        const float dx = x - e->last_x, dy = y - e->last_y;
        e->last_x = x;
        e->last_y = y;
        return move_selected(e, dx, dy);
    }
    e->last_x = x;
    e->last_y = y;
    if (e->drag == kMetaballCircle) {
        if (x == e->press_x && y == e->press_y) return 0; // back at the centre: the last radius stays
        const float r = distance(e->press_x, e->press_y, x, y);
        e->circle_r = r;
        set_outline(e, 1, e->press_y - r, e->press_x - r, e->press_y + r, e->press_x + r);
    } else if (e->drag == kMetaballSelect) {
        // Without this a plain click would go on to test metaballs against an outline never set.
        e->moved = 1;
        // Sorted so that a drag in any direction gives a proper rectangle.
        set_outline(e, 2, y < e->press_y ? y : e->press_y, x < e->press_x ? x : e->press_x,
                    y < e->press_y ? e->press_y : y, x < e->press_x ? e->press_x : x);
    }
    return 0;
}

// Finishes the drag at the pointer's last position, makes the circle's metaball or applies the
// selection rectangle, then resets the sliders to the resulting selection.
int32_t metaball_edit_release(MetaballEdit* e, float x, float y) {
    MetaballSettings* s = e->settings;
    const int16_t drag = e->drag;
    int32_t result = 0;
    // A release brings no pressure, so the last one is held to the end of the stroke.
    if (drag == kMetaballBrush) result = brush_next(e, x, y, e->lpressure);
    else if (drag == kMetaballMove || drag == kMetaballCircle || drag == kMetaballSelect) {
        // The last readings count: the drag ends where the pointer did.
        if (drag == kMetaballMove) {
            // Applies the distance of the readings skipped since the last move.
            result = move_selected(e, x - e->last_x, y - e->last_y);
            e->readings = 1;
        } else {
            (void)metaball_edit_drag(e, x, y, 1.0f);
        }
    }
    e->drag = 0;
    // A press that never left the centre has radius 0 and makes nothing.
    if (drag == kMetaballCircle && e->circle_r > 0.0f) {
        metaball_edit_deselect_all(e);
        float r = e->circle_r;
        if (r > 32767.0f) r = 32767.0f;
        result = make_ball(e, e->press_x, e->press_y, r, 1.0f, 1.0f, (e->modifiers & kMetaballOptionKey) != 0, 1);
    } else if (drag == kMetaballSelect && e->moved) {
        const XqzRect r = e->outline;
        EACH_BALL(e, b) {
            if (!(b->center.h >= r.left && b->center.h < r.right && b->center.v >= r.top && b->center.v < r.bottom))
                continue;
            // Metaballs inside are toggled, except with the move tool without Shift, which always
            // selects them. After a press without Shift everything is deselected, so toggling
            // selects too.
            const int toggle = (e->modifiers & kMetaballShiftKey) != 0 || !s->force_move;
            b->selected = toggle ? !b->selected : 1;
            if (s->show_handles) grow(e, &b->center_box);
        }
    }
    e->outline_shape = 0;
    memset(&e->outline, 0, sizeof e->outline);
    metaball_edit_reset_sliders(e);
    return result;
}

// The Park-Miller generator, with multiplier 16807 and modulus 2^31 - 1. A state of 0 would stay 0
// for ever, so it becomes 1. The result is above 0 and can reach 1 once rounded to float.
float metaball_random(uint32_t* state) {
    uint32_t x = *state % 2147483647u;
    if (x == 0) x = 1;
    // The product needs 64 bits before the modulus.
    x = (uint32_t)((uint64_t)x * 16807u % 2147483647u);
    *state = x;
    return (float)((double)x / 2147483647.0);
}

int32_t metaball_edit_rain_drop(MetaballEdit* e, uint32_t* state, uint16_t modifiers) {
    MetaballSettings* s = e->settings;
    metaball_edit_deselect_all(e);
    if (metaball_list_count(e->balls) >= kMetaballMaxCount) return 0;
    const float x = (float)e->canvas->field.columns * metaball_random(state);
    const float y = (float)e->canvas->field.rows * metaball_random(state);
    // From 1 to 1.6 times the brush radius: a brush of 50 gives 50 to 80. The order of the three
    // random calls fixes which drops a given state produces.
    const float r = s->brush_radius + metaball_random(state) * 0.6f * s->brush_radius;
    return make_ball(e, x, y, r, s->brush_smoothness, s->brush_amount, (modifiers & kMetaballOptionKey) != 0, 0);
}

int32_t metaball_edit_clear(MetaballEdit* e) {
    MetaballCanvas* c = e->canvas;
    EACH_BALL(e, b) {
        metaball_list_remove(b);
        (void)metaball_pool_give(e->pool, b);
    }
    // Clearing the field as a whole replaces taking out each metaball, which is why the loop above
    // only empties the list.
    int32_t result = metaball_clear_field(&c->field, c->rowval1);
    const XqzRect whole = {0, 0, c->field.rows, c->field.columns};
    if (result == 0) result = metaball_paint_rect(c, &whole, kMetaballClearPixel);
    c->interest = whole;
    grow(e, &whole);
    metaball_edit_reset_sliders(e);
    return result;
}

int32_t metaball_edit_delete_selected(MetaballEdit* e) {
    int32_t result = 0;
    EACH_BALL(e, b) {
        if (b->selected && result == 0) result = remove_ball(e, b);
    }
    metaball_edit_reset_sliders(e);
    return result;
}

// Applies a moved slider: 0 for size, 1 for smoothness, 2 for amount. The selected metaballs are
// multiplied by the new value over the last one, so their proportions stay; without a selection
// the brush takes the value.
int32_t metaball_edit_scale(MetaballEdit* e, int which) {
    MetaballSettings* s = e->settings;
    const int32_t fixed = which == 0 ? s->global_size : which == 1 ? s->global_smoothness : s->global_amount;
    const float v = (float)(fixed / 65536.0);
    float* brush = which == 0 ? &s->brush_radius : which == 1 ? &s->brush_smoothness : &s->brush_amount;
    float* last = which == 0 ? &e->last_size : which == 1 ? &e->last_smoothness : &e->last_amount;
    const uint8_t any = which == 0 ? e->size_any : which == 1 ? e->smoothness_any : e->amount_any;
    if (!any) {
        if (v != 0.0f) *brush = v;
        return 0;
    }
    // A zero on either side is refused: it would divide by zero or flatten the values so that no
    // later ratio could restore them.
    if (v == *last || v == 0.0f || *last == 0.0f) return 0;
    // From 20 to 30 the ratio is 1.5, so radii of 10 and 20 become 15 and 30.
    const float ratio = v / *last;
    int32_t result = 0, scaled = 0;
    EACH_BALL(e, b) {
        if (!b->selected || result != 0) continue;
        result = metaball_take_out(&e->canvas->field, b, e->canvas->rowval1);
        grow_ball(e, b);
        float* field = which == 0 ? &b->radius : which == 1 ? &b->smoothness : &b->amount;
        *field *= ratio;
        // Kept within what a stored block may hold.
        if (which == 0) *field = *field < 1.0f / 65536.0f ? 1.0f / 65536.0f : *field > 32767.0f ? 32767.0f : *field;
        if (which == 1) *field = *field < 1.0f / 65536.0f ? 1.0f / 65536.0f : *field > 64.0f ? 64.0f : *field;
        if (which == 2) *field = *field < -1000.0f ? -1000.0f : *field > 1000.0f ? 1000.0f : *field;
        metaball_calc_dependents(b);
        grow_ball(e, b);
        if (result == 0) result = metaball_add_in(&e->canvas->field, b, e->canvas->rowval1);
        ++scaled;
    }
    *last = v;
    if (which == 2) e->max_amount = v;
    // Reached with the flag set but no metaball selected any more, so the value goes to the brush.
    if (scaled == 0) *brush = v;
    return result;
}

// Returns to the saved settings. Sizes, smoothnesses and amounts go back through
// metaball_edit_scale, which needs the live slider value set first and rescales from the last one.
int32_t metaball_edit_reset(MetaballEdit* e, const MetaballSettings* saved) {
    MetaballSettings* s = e->settings;
    s->global_spacing = saved->global_spacing;
    s->global_refraction = saved->global_refraction;
    if (saved->global_scale != s->global_scale) {
        s->global_scale = saved->global_scale;
        // Derived from the scale, so it has to follow it: a scale of 0.5 gives 5.
        s->emap_zscale = (float)(s->global_scale / 65536.0 * 10.0);
    }
    int32_t result = 0;
    const int order[3] = {1, 0, 2};
    for (int k = 0; k < 3 && result == 0; ++k) {
        const int which = order[k];
        int32_t* live = which == 0 ? &s->global_size : which == 1 ? &s->global_smoothness : &s->global_amount;
        const int32_t was = which == 0 ? saved->global_size : which == 1 ? saved->global_smoothness : saved->global_amount;
        if (was == *live) continue;
        *live = was;
        result = metaball_edit_scale(e, which);
    }
    s->show_handles = saved->show_handles;
    s->surface_tension = saved->surface_tension;
    s->metal_type = saved->metal_type;
    s->tool = saved->tool;
    // Settings such as the handles change how metaballs look without touching the field, so their
    // areas are marked here.
    metaball_edit_touch_all(e);
    return result;
}

void metaball_edit_touch_all(MetaballEdit* e) {
    EACH_BALL(e, b) { grow_ball(e, b); }
}
