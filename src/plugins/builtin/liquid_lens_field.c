// The liquid lens layer's displacement field: balls, sampling and rendering.
#include "plugins/builtin/liquid_lens_field.h"

#include <math.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The field's planes hold each float as the 32 bits of a picture word, and copying the bytes
// carries the bits over without breaking the aliasing rules. A word of 0 reads back as 0.0f, so a
// zeroed plane means no displacement.
static float word_float(uint32_t word) {
    float f;
    memcpy(&f, &word, sizeof f);
    return f;
}

static uint32_t float_word(float f) {
    uint32_t word;
    memcpy(&word, &f, sizeof word);
    return word;
}

// floor and ceil of a coordinate, held to a range an int16 rectangle can be
// clipped from (not a number as the low end; such a ball is refused later).
// Both by truncation toward zero, one less (more) when that passed v.
static int32_t floor_index(double v) {
    // The test is negated so that a NaN fails it too, and both limits come before the cast because
    // converting an out-of-range double to int32 is undefined.
    if (!(v >= -1.0e6)) return -1000000;
    if (v > 1.0e6) return 1000000;
    const int32_t t = (int32_t)v;
    // For example, -2.5 truncates to -2, which passed it, so the floor is -3; 2.5 truncates to 2
    // and stays.
    return (double)t > v ? t - 1 : t;
}

static int32_t ceil_index(double v) {
    if (!(v >= -1.0e6)) return -1000000;
    if (v > 1.0e6) return 1000000;
    const int32_t t = (int32_t)v;
    return v > (double)t ? t + 1 : t;
}

// Half away from zero.
static int32_t round_index(double v) { return v < 0 ? -floor_index(-v + 0.5) : floor_index(v + 0.5); }

// Saturates instead of wrapping, so an edge at 40000 becomes 32767 and a far ball's box cannot
// reappear on the other side of the layer.
static int16_t clamp16(int32_t v) { return (int16_t)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

static XqzRect rect_of(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    XqzRect r;
    r.top = clamp16(top);
    r.left = clamp16(left);
    r.bottom = clamp16(bottom);
    r.right = clamp16(right);
    return r;
}

// A radius or smoothness of 0 makes the inner and outer radii equal, which leaves falloff_scale
// infinite, so such a ball is refused here along with those holding a NaN.
static int ball_is_finite(const LiquidMetaball* ball) {
    return isfinite(ball->center_x) && isfinite(ball->center_y) && isfinite(ball->vector_x) &&
           isfinite(ball->vector_y) && isfinite(ball->radius) && isfinite(ball->smoothness) &&
           isfinite(ball->outer_radius) && isfinite(ball->falloff_scale);
}

// Works out all that the weights and boxes read, so it has to run again after a change to the
// centre, radius or smoothness. With radius 10 and smoothness 0.25 the inner radius is 7.5, the
// outer 12.5 and the falloff scale 1 / 5 = 0.2.
void liquid_calc_dependents(LiquidMetaball* ball) {
    const double r = ball->radius, s = ball->smoothness;
    const double cx = ball->center_x, cy = ball->center_y;
    double inner = (1.0 - s) * r;
    // Smoothness above 1 would give a negative inner radius, whose square would still mark out a
    // full-strength core: radius 10 and smoothness 1.5 give -5, squared 25.
    if (inner < 0) inner = 0;
    ball->inner_radius = (float)inner;
    ball->outer_radius = (float)((1.0 + s) * r);
    ball->inner_radius_sq = ball->inner_radius * ball->inner_radius;
    ball->outer_radius_sq = ball->outer_radius * ball->outer_radius;
    ball->bounds_left = (float)(cx - ball->outer_radius);
    ball->bounds_right = (float)(cx + ball->outer_radius);
    ball->bounds_top = (float)(cy - ball->outer_radius);
    ball->bounds_bottom = (float)(cy + ball->outer_radius);
    ball->falloff_scale = (float)(1.0 / ((double)ball->outer_radius - (double)ball->inner_radius));
    // The low edges round down and the high ones up, so the half-open rectangle covers partly
    // touched pixels: centre 10.5 and radius 2 span 8.5 to 12.5 and give 8 to 13.
    ball->radius_rect = rect_of(floor_index(cy - r), floor_index(cx - r), ceil_index(cy + r), ceil_index(cx + r));
    ball->outer_box = rect_of(floor_index(ball->bounds_top), floor_index(ball->bounds_left),
                              ceil_index(ball->bounds_bottom), ceil_index(ball->bounds_right));
    const int32_t rx = round_index(cx), ry = round_index(cy);
    // Five pixels each way around the rounded centre, since the bottom and right edges are
    // exclusive.
    ball->center_box = rect_of(ry - 2, rx - 2, ry + 3, rx + 3);
}

// One axis of a sample: the pixel before the point and the weight of the
// one after it.
static void sample_axis(float p, int size, int* index, float* fraction) {
    // Points off the field take the value of its nearest edge.
    if (!(p >= 0)) p = 0; // also a NaN
    if (p > (float)(size - 1)) p = (float)(size - 1);
    int i = (int)p; // p is not negative here
    float f = p - (float)i;
    // The last pixel is expressed as the second of a pair, so index + 1 stays inside the field:
    // with size 10, p = 9 gives index 8 and weight 1. A single pixel has no pair and gets weight
    // 0.
    if (size < 2) {
        i = 0;
        f = 0;
    } else if (i >= size - 1) {
        i = size - 2;
        f = 1;
    }
    *index = i;
    *fraction = f;
}

// The field of a rectangle of the layer read once (dx rows, then dy rows),
// which samples inside it take instead of reading the picture.
typedef struct FieldWindow {
    // Both planes point into the caller's work buffer, with rows packed at the rectangle's width,
    // so a window is good only as long as that buffer is.
    const uint32_t* dx;
    const uint32_t* dy;
    XqzRect rect;
} FieldWindow;

// The whole run has to lie inside the half-open rectangle; a NULL window holds nothing, which
// sends the caller to the picture.
static int window_holds(const FieldWindow* w, int16_t row, int16_t left, int16_t count) {
    return w != NULL && row >= w->rect.top && row < w->rect.bottom && left >= w->rect.left &&
           left + count <= w->rect.right;
}

// Does no bounds check of its own: window_holds() must have accepted the same row, left and count.
static void window_words(const FieldWindow* w, int p, int16_t row, int16_t left, int16_t count, uint32_t* out) {
    const int16_t columns = (int16_t)(w->rect.right - w->rect.left);
    const uint32_t* plane = p == 0 ? w->dx : w->dy;
    const uint32_t* at = plane + (size_t)(row - w->rect.top) * (size_t)columns + (size_t)(left - w->rect.left);
    for (int16_t k = 0; k < count; ++k) out[k] = at[k];
}

// Bilinear read of both planes at (x, y). The planes are done one after the other, so when the
// second read fails *dx has already been set.
static int32_t field_value_in(const LiquidLensBinding* b, const FieldWindow* w, float x, float y, float* dx,
                              float* dy) {
    int ix, iy;
    float fx, fy;
    sample_axis(x, b->columns, &ix, &fx);
    sample_axis(y, b->rows, &iy, &fy);
    // A field one column wide reads one word and doubles it below; one a single row high uses the
    // same row as top and bottom.
    const int16_t count = (int16_t)(b->columns < 2 ? 1 : 2);
    const int16_t below = (int16_t)(b->rows < 2 ? iy : iy + 1);
    // Both rows must be in the window, or both are read from the picture. The two sources agree
    // because liquid_add_ball() writes nothing to the picture until all its samples are taken.
    const int held = window_holds(w, (int16_t)iy, (int16_t)ix, count) && window_holds(w, below, (int16_t)ix, count);
    const int8_t planes[2] = {kLiquidDxPlane, kLiquidDyPlane};
    float* outs[2] = {dx, dy};
    for (int p = 0; p < 2; ++p) {
        uint32_t top[2] = {0, 0}, bottom[2] = {0, 0};
        if (held) {
            window_words(w, p, (int16_t)iy, (int16_t)ix, count, top);
            window_words(w, p, below, (int16_t)ix, count, bottom);
        } else {
            int32_t result = b->get_row(b->base, planes[p], (int16_t)iy, (int16_t)ix, count, top);
            if (result == kXqzNoError) result = b->get_row(b->base, planes[p], below, (int16_t)ix, count, bottom);
            if (result != kXqzNoError) return result;
        }
        if (count == 1) {
            top[1] = top[0];
            bottom[1] = bottom[0];
        }
        const float v00 = word_float(top[0]), v01 = word_float(top[1]);
        const float v10 = word_float(bottom[0]), v11 = word_float(bottom[1]);
        // Down each column first, then across: v00 = 0, v10 = 4 and fy = 0.25 give left = 1.
        const float left = v00 + (v10 - v00) * fy, right = v01 + (v11 - v01) * fy;
        *outs[p] = left + (right - left) * fx;
    }
    return kXqzNoError;
}

int32_t liquid_field_value(const LiquidLensBinding* b, float x, float y, float* dx, float* dy) {
    return field_value_in(b, NULL, x, y, dx, dy);
}

// Edges are half-open, so rectangles that merely touch do not meet.
static int rects_meet(const XqzRect* a, const XqzRect* clip) {
    return !(a->right <= clip->left || a->left >= clip->right || a->bottom <= clip->top || a->top >= clip->bottom);
}

// Gives an inverted rectangle when the two do not overlap, so callers test rects_meet() first.
static XqzRect intersection(const XqzRect* a, const XqzRect* b) {
    XqzRect r;
    r.top = a->top > b->top ? a->top : b->top;
    r.left = a->left > b->left ? a->left : b->left;
    r.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    r.right = a->right < b->right ? a->right : b->right;
    return r;
}

// Returns 0 for a ball that changes nothing in the clip; when the first test refuses it, *box is
// left unset.
int liquid_ball_box(const LiquidLensBinding* b, const LiquidMetaball* ball, XqzRect* box) {
    if (!ball_is_finite(ball) || !rects_meet(&ball->outer_box, &b->clip)) return 0;
    *box = intersection(&ball->outer_box, &b->clip);
    // An empty outer box lying inside the clip still passes rects_meet(), so emptiness is tested
    // again here.
    return box->top < box->bottom && box->left < box->right;
}

// The weights of a pixel at squared distance d2 inside the outer radius.
static double linear_weight(const LiquidMetaball* ball, float d2) {
    // Comparing squares spares the core a square root. Beyond it the weight falls evenly to 0 at
    // the outer radius: with radii 7.5 and 12.5, a distance of 10 gives t = 0.5 and weight 0.5.
    if (d2 < ball->inner_radius_sq) return 1.0;
    const double t = (sqrt((double)d2) - ball->inner_radius) * ball->falloff_scale;
    return 1.0 - t;
}

// The same t as the linear weight put through 3t² - 2t³, which flattens the fall at both radii: t
// = 0.25 gives 0.84375 where the linear weight gives 0.75. Inverting negates the result, which
// turns the caller's effect round.
static float smooth_weight(const LiquidMetaball* ball, float d2) {
    if (d2 < ball->inner_radius_sq) return ball->invert ? -1.0f : 1.0f;
    const double t = (sqrt((double)d2) - ball->inner_radius) * ball->falloff_scale;
    const float w = (float)(1.0 - t * t * (3.0 - 2.0 * t));
    return ball->invert ? -w : w;
}

// The new (DX, DY) of the pixel p = (x, y); 0 or a read's code.
static int32_t ball_update(const LiquidLensBinding* b, const FieldWindow* win, const LiquidMetaball* ball,
                           float amount, float x, float y, float d2, float* DX, float* DY) {
    const float cx = ball->center_x, cy = ball->center_y;
    float qx, qy, fx, fy;
    // Kinds 1 and 2 finish inside their case. Kinds 3 to 6 only work out the point (qx, qy) the
    // pixel should draw from and share the field read after the switch.
    switch (ball->ball_kind) {
    // The push reads the field at the shifted point and adds the shift, so earlier distortion is
    // carried along. With weight 0.5 and vector (8, 0), pixel 100 reads the field at 104; a value
    // of 2 there makes the new DX 6. The amount plays no part.
    case 1: {
        const float w = (float)linear_weight(ball, d2);
        float ux = w * ball->vector_x, uy = w * ball->vector_y;
        if (ball->invert) {
            ux = -ux;
            uy = -uy;
        }
        const int32_t result = field_value_in(b, win, x + ux, y + uy, &fx, &fy);
        if (result != kXqzNoError) return result;
        *DX = fx + ux;
        *DY = fy + uy;
        return kXqzNoError;
    }
    // Scales the displacement the pixel already has, without sampling: full weight halves it, and
    // an inverted ball at full weight multiplies it by 1.5.
    case 2: {
        const float k = 1.0f - smooth_weight(ball, d2) / 2.0f;
        *DX *= k;
        *DY *= k;
        return kXqzNoError;
    }
    case 3:
    case 4: {
        // The step is at right angles to the radius and in proportion to it. Ten pixels right of
        // the centre with a = 0.5, kind 3 reads 5 rows up and kind 4 reads 5 rows down.
        const float a = amount * smooth_weight(ball, d2);
        const float sense = ball->ball_kind == 3 ? 1.0f : -1.0f;
        qx = x + sense * a * (y - cy);
        qy = y - sense * a * (x - cx);
        break;
    }
    case 5:
    case 6: {
        const float w = amount * smooth_weight(ball, d2);
        // At w = 0.5 kind 5 reads from half the distance to the centre, which enlarges the
        // picture, and kind 6 from one and a half times the distance, which shrinks it.
        const float k = ball->ball_kind == 5 ? 1.0f - w : 1.0f + w;
        qx = cx + (x - cx) * k;
        qy = cy + (y - cy) * k;
        break;
    }
    default:
        return kXqzNoError;
    }
    // The field at q says where q itself draws from, so adding the step from the pixel to q chains
    // the new distortion onto the earlier ones instead of replacing them.
    const int32_t result = field_value_in(b, win, qx, qy, &fx, &fy);
    if (result != kXqzNoError) return result;
    *DX = fx + (qx - x);
    *DY = fy + (qy - y);
    return kXqzNoError;
}

// How far from a pixel a ball may sample the field: the push's vector, or
// the amount's share of the outer radius for the twirls, bulge and pinch;
// held to twice the outer radius (samples farther off read the picture).
static int32_t sample_reach(const LiquidMetaball* ball, float amount) {
    double reach = 0;
    if (ball->ball_kind == 1)
        reach = sqrt((double)ball->vector_x * ball->vector_x + (double)ball->vector_y * ball->vector_y);
    else if (ball->ball_kind >= 3)
        reach = fabs((double)amount) * ball->outer_radius;
    const double most = 2.0 * ball->outer_radius;
    // Written negated so that a NaN amount, which ball_is_finite() does not see, also ends at the
    // limit.
    if (!(reach <= most)) reach = most;
    // The extra pixels make up for the fraction floor() drops and for the neighbour a bilinear
    // sample reads. An outer radius of 100 with amount 0.5 reaches 53.
    return (int32_t)floor(reach) + 3;
}

// The rectangle of the field a ball samples, clipped to the layer.
static XqzRect window_rect(const LiquidLensBinding* b, const XqzRect* box, int32_t reach) {
    // The sums are made and clipped as int before narrowing, so a long reach cannot wrap an int16.
    XqzRect grown;
    grown.top = (int16_t)(box->top - reach < b->clip.top ? b->clip.top : box->top - reach);
    grown.left = (int16_t)(box->left - reach < b->clip.left ? b->clip.left : box->left - reach);
    grown.bottom = (int16_t)(box->bottom + reach > b->clip.bottom ? b->clip.bottom : box->bottom + reach);
    grown.right = (int16_t)(box->right + reach > b->clip.right ? b->clip.right : box->right + reach);
    return grown;
}

// The work size with which liquid_add_ball() can also hold its window, if given the same amount. A
// 20 by 20 box with a 30 by 30 window asks for 800 + 1800 = 2600 words. It returns 0 when the ball
// misses the clip.
size_t liquid_ball_work_words(const LiquidLensBinding* b, const LiquidMetaball* ball, float amount) {
    XqzRect box;
    if (!liquid_ball_box(b, ball, &box)) return 0;
    const size_t plane = (size_t)(box.right - box.left) * (size_t)(box.bottom - box.top);
    const XqzRect win = window_rect(b, &box, sample_reach(ball, amount));
    return 2 * plane + 2 * (size_t)(win.right - win.left) * (size_t)(win.bottom - win.top);
}

// Reads the box's field into `work`, reworks it there and only then writes it back, so each sample
// sees the field as it was before the ball. A failed read leaves the picture untouched; a failed
// write can leave some rows already changed.
int32_t liquid_add_ball(const LiquidLensBinding* b, const LiquidMetaball* ball, float amount, uint32_t* work,
                        size_t work_words) {
    XqzRect box;
    // An unknown kind or a ball outside the clip counts as success with nothing done.
    if (ball->ball_kind < 1 || ball->ball_kind > 6 || !liquid_ball_box(b, ball, &box)) return kXqzNoError;
    const int16_t w = (int16_t)(box.right - box.left);
    const size_t plane = (size_t)w * (size_t)(box.bottom - box.top);
    // Two box planes are the least it can work with; room short of the window only means that
    // samples go to the picture one by one.
    if (work == NULL || work_words < 2 * plane) return kXqzCannot;
    uint32_t* dxs = work;
    uint32_t* dys = work + plane;
    // With room for it, the field around the ball is read once, rows at a
    // time, before anything is written.
    FieldWindow window;
    const FieldWindow* win = NULL;
    window.rect = window_rect(b, &box, sample_reach(ball, amount));
    const int16_t wc = (int16_t)(window.rect.right - window.rect.left);
    const size_t window_plane = (size_t)wc * (size_t)(window.rect.bottom - window.rect.top);
    // Kind 2 takes no samples, so a window would be read for nothing.
    if (ball->ball_kind != 2 && work_words >= 2 * plane + 2 * window_plane) {
        uint32_t* wdx = work + 2 * plane;
        uint32_t* wdy = wdx + window_plane;
        for (int16_t y = window.rect.top; y < window.rect.bottom; ++y) {
            const size_t at = (size_t)(y - window.rect.top) * (size_t)wc;
            int32_t result = b->get_row(b->base, kLiquidDxPlane, y, window.rect.left, wc, wdx + at);
            if (result == kXqzNoError) result = b->get_row(b->base, kLiquidDyPlane, y, window.rect.left, wc, wdy + at);
            if (result != kXqzNoError) return result;
        }
        window.dx = wdx;
        window.dy = wdy;
        win = &window;
    }
    for (int16_t y = box.top; y < box.bottom; ++y) {
        uint32_t* rx = dxs + (size_t)(y - box.top) * (size_t)w;
        uint32_t* ry = dys + (size_t)(y - box.top) * (size_t)w;
        int32_t result = b->get_row(b->base, kLiquidDxPlane, y, box.left, w, rx);
        if (result == kXqzNoError) result = b->get_row(b->base, kLiquidDyPlane, y, box.left, w, ry);
        if (result != kXqzNoError) return result;
        for (int16_t i = 0; i < w; ++i) {
            const float x = (float)(box.left + i), fy = (float)y;
            const float ox = x - ball->center_x, oy = fy - ball->center_y;
            const float d2 = ox * ox + oy * oy;
            // Box corners beyond the circle keep the words just read and are written back
            // unchanged.
            if (d2 > ball->outer_radius_sq) continue;
            float DX = word_float(rx[i]), DY = word_float(ry[i]);
            result = ball_update(b, win, ball, amount, x, fy, d2, &DX, &DY);
            if (result != kXqzNoError) return result;
            rx[i] = float_word(DX);
            ry[i] = float_word(DY);
        }
    }
    // Writing starts only after the last sample; a row stored earlier would feed changed values to
    // samples that fall back to the picture.
    for (int16_t y = box.top; y < box.bottom; ++y) {
        int32_t result = b->put_row(b->base, kLiquidDxPlane, y, box.left, w, dxs + (size_t)(y - box.top) * (size_t)w);
        if (result == kXqzNoError)
            result = b->put_row(b->base, kLiquidDyPlane, y, box.left, w, dys + (size_t)(y - box.top) * (size_t)w);
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

// A document coordinate in 16.16 as the sample takes it: rounded, a half
// pixel on (the sample centres pixels half a pixel in). A non-finite value
// falls back to the pixel itself; a far one is held to the range.
static int32_t sample_position(float displacement, int32_t pixel) {
    // Displacement 1.5 at pixel 10 is 11.5, or 753664; with the half pixel added at the end it
    // becomes 786432, and linear_start() takes that half off again.
    double v = ((double)displacement + (double)pixel) * 65536.0 + 0.5;
    if (!isfinite(v)) v = (double)pixel * 65536.0 + 0.5;
    // The upper limit plus 0x8000 is exactly the largest int32, so the final addition cannot
    // overflow.
    if (v < -2147450880.0) v = -2147450880.0;
    if (v > 2147450879.0) v = 2147450879.0;
    return (int32_t)v + 0x8000;
}

static int32_t memory_sample_at(const LiquidMemoryPicture* p, uint32_t* out, int32_t x, int32_t y);
static int32_t cached_sample_at(LiquidRowCache* c, uint32_t* out, int32_t x, int32_t y);

// The sample through the binding's procedure; the two of this file are
// called directly, so that the render's loop inlines them.
static inline int32_t sample_beneath(const LiquidLensBinding* b, uint32_t* out, int32_t x, int32_t y) {
    // The procedure decides what `layer` points to: a LiquidRowCache for the cached sample, a
    // LiquidMemoryPicture for the memory one. The two must be changed together.
    if (b->sample == liquid_cached_sample) return cached_sample_at((LiquidRowCache*)b->layer, out, x, y);
    if (b->sample == liquid_memory_sample) return memory_sample_at((const LiquidMemoryPicture*)b->layer, out, x, y);
    return b->sample(b->layer, out, x, y);
}

// Renders the part of `rect`, in layer coordinates, that lies in the clip. It overwrites rowval1,
// rowval2 and scanbuf, which each need room for a row of that width. Rows go out one at a time, so
// a failure leaves the earlier ones rendered.
int32_t liquid_render_rect(const LiquidLensBinding* b, const XqzRect* rect) {
    if (!rects_meet(rect, &b->clip)) return kXqzNoError;
    const XqzRect r = intersection(rect, &b->clip);
    if (r.top >= r.bottom || r.left >= r.right) return kXqzNoError;
    const int16_t w = (int16_t)(r.right - r.left);
    for (int16_t i = r.top; i < r.bottom; ++i) {
        int32_t result = b->get_row(b->base, kLiquidDxPlane, i, r.left, w, b->rowval1);
        if (result == kXqzNoError) result = b->get_row(b->base, kLiquidDyPlane, i, r.left, w, b->rowval2);
        if (result != kXqzNoError) return result;
        for (int16_t k = 0; k < w; ++k) {
            const float dx = word_float(b->rowval1[k]), dy = word_float(b->rowval2[k]);
            // An undisplaced pixel skips the sample and gets the clear pixel. Negative zero
            // compares equal and counts as undisplaced; a NaN does not, and is left to
            // sample_position().
            if (dx == 0.0f && dy == 0.0f) {
                b->scanbuf[k] = kLiquidClearPixel;
                continue;
            }
            // Held as int32 so that adding the layer's origin, which turns it into a document
            // column, cannot wrap.
            const int32_t j = r.left + k;
            uint32_t pixel = 0;
            result = sample_beneath(b, &pixel, sample_position(dx, j + b->origin_left),
                                    sample_position(dy, i + b->origin_top));
            if (result != kXqzNoError) return result;
            // Drops the sample's top byte: 0x80123456 is stored as 0x00123456.
            b->scanbuf[k] = pixel & 0x00FFFFFFu;
        }
        result = b->put_row(b->result, kPictureLayerColor, i, r.left, w, b->scanbuf);
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

// Covers the whole layer whatever the clip says, and resets the result along with the field so
// that the two agree. One row of zero words serves both planes.
int32_t liquid_clear_field(const LiquidLensBinding* b) {
    if (b->columns <= 0) return kXqzNoError;
    for (int16_t k = 0; k < b->columns; ++k) {
        b->rowval1[k] = 0;
        b->scanbuf[k] = kLiquidClearPixel;
    }
    for (int16_t i = 0; i < b->rows; ++i) {
        int32_t result = b->put_row(b->base, kLiquidDxPlane, i, 0, b->columns, b->rowval1);
        if (result == kXqzNoError) result = b->put_row(b->base, kLiquidDyPlane, i, 0, b->columns, b->rowval1);
        if (result == kXqzNoError) result = b->put_row(b->result, kPictureLayerColor, i, 0, b->columns, b->scanbuf);
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

// A NULL return has two meanings, told apart by *ok: 0 for a request outside the picture, 1 for a
// valid request on a plane the picture does not have.
static uint32_t* memory_run(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, int* ok) {
    const LiquidMemoryPicture* p = (const LiquidMemoryPicture*)picture;
    *ok = p != NULL && type >= 0 && type < 6 && count >= 0 && v >= 0 && v < p->rows && h >= 0 &&
          (int)h + count <= p->columns;
    if (!*ok || p->planes[type] == NULL) return NULL;
    return p->planes[type] + (size_t)v * (size_t)p->columns + (size_t)h;
}

int32_t liquid_memory_get_row(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* words) {
    int ok = 0;
    const uint32_t* run = memory_run(picture, type, v, h, count, &ok);
    if (!ok) return kXqzBadParameter;
    // An absent plane reads as zeros, so a field without its planes displaces nothing.
    if (run == NULL)
        memset(words, 0, sizeof(uint32_t) * (size_t)count);
    else
        memcpy(words, run, sizeof(uint32_t) * (size_t)count);
    return kXqzNoError;
}

int32_t liquid_memory_put_row(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* words) {
    int ok = 0;
    uint32_t* run = memory_run(picture, type, v, h, count, &ok);
    if (!ok) return kXqzBadParameter;
    // A write to an absent plane is dropped and still reported as success.
    if (run != NULL) memcpy(run, words, sizeof(uint32_t) * (size_t)count);
    return kXqzNoError;
}

// One axis: the first of the two samples and the weight (0 to 32767) of the
// second, the position less half a pixel, held to the picture.
static int linear_start(int32_t position, int size, int32_t* fraction) {
    // Widened first, since taking half a pixel from a position near the int32 minimum would
    // overflow. Position 786432 leaves 753664, which is index 11 and weight 16384, a half.
    int64_t from = (int64_t)position - 32768;
    const int64_t last = (int64_t)(size > 1 ? size - 1 : 0) << 16;
    if (from < 0) from = 0;
    // Held at the last pixel the weight is 0, so it does not matter which second sample the caller
    // pairs with it.
    if (from > last) from = last;
    *fraction = (int32_t)((from & 0xFFFF) >> 1);
    return (int)(from >> 16);
}

// The bilinear mix of four corners as the host's interpolated read makes it.
#if defined(__SSE2__)
// The same in 16-bit lanes, both columns' channels at once: the high half of
// (2 (to - from)) f is ((to - from) f) >> 15 exactly, rounded down alike.
static uint32_t mix_corners(const uint32_t* top, const uint32_t* bottom, int h, int h2, int32_t fx, int32_t fy) {
    // Lanes 0 to 3 carry the channels of column h and lanes 4 to 7 those of column h2. The 15-bit
    // weights fit a signed lane, and so does a doubled difference, at most 510 either way.
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)top[h]), _mm_cvtsi32_si128((int)top[h2])), zero);
    const __m128i b = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)bottom[h]), _mm_cvtsi32_si128((int)bottom[h2])), zero);
    const __m128i down = _mm_add_epi16(t, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, t), 1), _mm_set1_epi16((short)fy)));
    // Brings column h2 down beside column h, so the mix across needs only the low four lanes.
    const __m128i right = _mm_srli_si128(down, 8);
    const __m128i across =
        _mm_add_epi16(down, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(right, down), 1), _mm_set1_epi16((short)fx)));
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(across, across));
}
#else
// The shift has to round a negative product down to match the SSE2 form: from 20 to 11 at weight
// 16384 is -4.5, taken as -5, which gives 15.
static uint32_t linear_mix(uint32_t a, uint32_t b, int32_t f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t from = (int32_t)((a >> shift) & 0xFF), to = (int32_t)((b >> shift) & 0xFF);
        const int32_t value = from + (((to - from) * f) >> 15);
        out |= (uint32_t)value << shift;
    }
    return out;
}

// Down before across, as in the SSE2 form; each step rounds, so the other order could give
// different pixels.
static uint32_t mix_corners(const uint32_t* top, const uint32_t* bottom, int h, int h2, int32_t fx, int32_t fy) {
    return linear_mix(linear_mix(top[h], bottom[h], fy), linear_mix(top[h2], bottom[h2], fy), fx);
}
#endif

// No row is numbered -1, so every slot is read afresh. Needed before the first sample, and again
// when the layer's pixels change, because held rows are returned without another look.
void liquid_cache_reset(LiquidRowCache* cache) {
    for (int i = 0; i < kLiquidCacheSlots; ++i) cache->held[i] = -1;
}

// The slot holding document row v, read into one when none does. Row v has
// one slot of its own (v modulo the slots), so the rows a render is reading
// stay held while its samples drift up and down a stretch of them.
static const uint32_t* cached_row(LiquidRowCache* c, int v, int32_t* result) {
    const int slot = v % kLiquidCacheSlots;
    uint32_t* row = c->rows + (size_t)slot * (size_t)c->document_columns;
    if (c->held[slot] == v) return row;
    // Marked empty before the read, so a read that fails after overwriting part of the slot cannot
    // leave it passing for its old row. The read converts to layer coordinates: with origin_top
    // 40, document row 45 is layer row 5.
    c->held[slot] = -1;
    *result = c->read_row(c->layer, (int16_t)(v - c->origin_top), (int16_t)(-c->origin_left), c->document_columns, row);
    if (*result != kXqzNoError) return NULL;
    c->held[slot] = v;
    return row;
}

int32_t liquid_cached_sample(XqzPicture picture, uint32_t* out, int32_t x, int32_t y) {
    return cached_sample_at((LiquidRowCache*)picture, out, x, y);
}

static int32_t cached_sample_at(LiquidRowCache* c, uint32_t* out, int32_t x, int32_t y) {
    if (c == NULL || out == NULL || c->document_rows <= 0 || c->document_columns <= 0) return kXqzBadParameter;
    int32_t fx = 0, fy = 0;
    const int h = linear_start(x, c->document_columns, &fx), v = linear_start(y, c->document_rows, &fy);
    const int h2 = h + 1 < c->document_columns ? h + 1 : c->document_columns - 1;
    // On the last row v2 is v itself, and the second lookup finds the row already held.
    const int v2 = v + 1 < c->document_rows ? v + 1 : c->document_rows - 1;
    int32_t result = kXqzNoError;
    const uint32_t* top = cached_row(c, v, &result);
    if (top == NULL) return result;
    const uint32_t* bottom = cached_row(c, v2, &result);
    if (bottom == NULL) return result;
    // Rows v and v + 1 have slots of their own: the second read keeps the first.
    *out = mix_corners(top, bottom, h, h2, fx, fy);
    return kXqzNoError;
}

int32_t liquid_memory_sample(XqzPicture picture, uint32_t* out, int32_t x, int32_t y) {
    return memory_sample_at((const LiquidMemoryPicture*)picture, out, x, y);
}

static int32_t memory_sample_at(const LiquidMemoryPicture* p, uint32_t* out, int32_t x, int32_t y) {
    // Only plane 0 is sampled, and its absence is an error here, whereas liquid_memory_get_row()
    // would give zeros.
    if (p == NULL || out == NULL || p->planes[0] == NULL || p->rows <= 0 || p->columns <= 0) return kXqzBadParameter;
    int32_t fx = 0, fy = 0;
    const int h = linear_start(x, p->columns, &fx), v = linear_start(y, p->rows, &fy);
    const int h2 = h + 1 < p->columns ? h + 1 : p->columns - 1, v2 = v + 1 < p->rows ? v + 1 : p->rows - 1;
    const uint32_t* top = p->planes[0] + (size_t)v * (size_t)p->columns;
    const uint32_t* bottom = p->planes[0] + (size_t)v2 * (size_t)p->columns;
    *out = mix_corners(top, bottom, h, h2, fx, fy);
    return kXqzNoError;
}

// The binding only borrows the pictures and `rows`, which must outlive it. `rows` needs three
// times the result's width in words: at 100 columns the buffers start at 0, 100 and 200.
void liquid_bind_memory(LiquidLensBinding* b, LiquidMemoryPicture* base, LiquidMemoryPicture* result,
                        LiquidMemoryPicture* beneath, int16_t top, int16_t left, uint32_t* rows) {
    memset(b, 0, sizeof *b);
    b->base = base;
    b->result = result;
    b->layer = beneath;
    b->get_row = liquid_memory_get_row;
    b->put_row = liquid_memory_put_row;
    b->sample = liquid_memory_sample;
    // The result's size stands for the field's too; a smaller `base` makes its row reads fail with
    // kXqzBadParameter.
    b->rows = result->rows;
    b->columns = result->columns;
    b->origin_top = top;
    b->origin_left = left;
    b->clip.top = 0;
    b->clip.left = 0;
    b->clip.bottom = result->rows;
    b->clip.right = result->columns;
    b->rowval1 = rows;
    b->rowval2 = rows + result->columns;
    b->scanbuf = rows + 2 * (size_t)result->columns;
}
