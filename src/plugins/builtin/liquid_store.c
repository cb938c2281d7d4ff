// The liquid brushes' store procedures.
//
// The compute pass reads the target and writes only the work buffer; the
// write-back pass only writes the target, so every sample of a dab sees the
// picture as it was before the dab. The work buffer holds the whole clipped
// dab, row after row, so whichever thread writes a row back finds it where
// the compute pass left it. Both passes run their rows on the stroking
// thread: the picture suite is not called from the engine's workers.
#include "plugins/builtin/liquid_store.h"

#include <stddef.h>
#include <string.h>

#include "plugins/builtin/liquid_kernels.h"
#include "plugins/builtin/paint_block.h"

const XqzBrushSuite* liquid_brush_suite = 0;
const XqzPictureSuite* liquid_picture_suite = 0;
const XqzBlockSuite* liquid_block_suite = 0;

// What the walk's procedures read and set while one dab is painted.
typedef struct LiquidContext {
    LiquidDab dab;
    XqzPicture target;
    int read_under;
    XqzRect clipped;          // the clipped dab in pen coordinates
    int16_t corner_v, corner_h; // the picture place of the pen's row 0, column 0
    int16_t span_width;
    int16_t picture_row;
    uint32_t* work;           // the clipped dab, span_width pixels a row
    uint32_t* under_buffer;   // one row of the picture under the target
    uint32_t* work_row;
    const uint32_t* under_row;
    // The paint the dab's samples reach, read before the compute pass (null
    // pixels when it was not read); a sample beyond it is read through the suite.
    PaintBlock around;
    int row_filled;  // the work row holds the picture's row, copied from `around`
    int rows_filled; // how many rows of the clipped dab were so filled
} LiquidContext;

static LiquidContext context;

static void rectproc(XqzRect* clipped, XqzRect* local, XqzPoint corner, int16_t h_origin, int16_t v_origin,
                     void* data) {
    LiquidContext* c = (LiquidContext*)data;
    (void)clipped;
    (void)h_origin;
    (void)v_origin;
    c->clipped = *local;
    c->corner_v = corner.v;
    c->corner_h = corner.h;
    c->span_width = (int16_t)(local->right - local->left);
}

static void store_rowproc(int16_t row, void* data) {
    LiquidContext* c = (LiquidContext*)data;
    c->picture_row = (int16_t)(c->corner_v + row);
    c->work_row = c->work + (size_t)(row - c->clipped.top) * (size_t)c->span_width;
}

static void rowproc(int16_t row, void* data) {
    LiquidContext* c = (LiquidContext*)data;
    store_rowproc(row, data);
    // The whole row of the clipped dab copied from the paint read around it,
    // so that the work buffer can be written back in one piece.
    const PaintBlock* around = &c->around;
    const int h = c->corner_h + c->clipped.left;
    c->row_filled = around->pixels != 0 && c->picture_row >= around->top &&
                    c->picture_row < around->top + around->height && h >= around->left &&
                    h + c->span_width <= around->left + around->width;
    if (c->row_filled) {
        memcpy(c->work_row,
               around->pixels + (size_t)(c->picture_row - around->top) * (size_t)around->width +
                   (size_t)(h - around->left),
               (size_t)c->span_width * sizeof(uint32_t));
        ++c->rows_filled;
    }
    c->under_row = c->work_row;
    if (!c->read_under) return;
    liquid_picture_suite->GetPictureRow(c->target, kPictureLayerComposite, c->picture_row,
                                        (int16_t)(c->corner_h + c->clipped.left), c->span_width, c->under_buffer);
    c->under_row = c->under_buffer;
}

// The picture interpolated at each point: the points whose samples the paint
// read around the dab holds taken from it together, the rest read through the suite.
static void fetch_points(void* data, const int32_t* x, const int32_t* y, int32_t count, uint32_t* out) {
    const LiquidContext* c = (const LiquidContext*)data;
    uint8_t held[64];
    for (int32_t first = 0; first < count; first += 64) {
        const int32_t n = count - first < 64 ? count - first : 64;
        if (c->around.pixels != 0)
            paint_block_sample_points(&c->around, x + first, y + first, n, out + first, held);
        else
            memset(held, 0, (size_t)n);
        for (int32_t i = 0; i < n; ++i) {
            if (held[i]) continue;
            out[first + i] = 0;
            liquid_picture_suite->GetPicturePixelInterp(c->target, kPictureLayerColor, &out[first + i], x[first + i],
                                                        y[first + i]);
        }
    }
}

static int32_t pixels_of(int32_t fixed) { return (fixed < 0 ? -fixed : fixed) >> 16; }

// Reads the paint the samples of a dab over `pen` can reach into memory from
// the block suite: the pen rectangle grown by the radius, the drag and the
// interpolation's reach (no brush takes a sample farther off), clipped to the
// picture. Without memory the samples are read through the suite.
static uint32_t* read_around(LiquidContext* c, const XqzRect* pen, int height, int width) {
    const int32_t drag = pixels_of(c->dab.drag_x) > pixels_of(c->dab.drag_y) ? pixels_of(c->dab.drag_x)
                                                                               : pixels_of(c->dab.drag_y);
    const int32_t reach = pixels_of(c->dab.radius) + drag + 4;
    const int top = pen->top - reach < 0 ? 0 : pen->top - reach, left = pen->left - reach < 0 ? 0 : pen->left - reach;
    const int bottom = pen->bottom + reach > height ? height : pen->bottom + reach;
    const int right = pen->right + reach > width ? width : pen->right + reach;
    void* memory = 0;
    if (liquid_block_suite == 0 || top >= bottom || left >= right) return 0;
    if (liquid_block_suite->AllocateBlock((int64_t)(bottom - top) * (right - left) * 4, &memory) != kXqzNoError)
        return 0;
    c->around.top = top;
    c->around.left = left;
    c->around.height = bottom - top;
    c->around.width = right - left;
    c->around.picture_height = height;
    c->around.picture_width = width;
    paint_block_read(liquid_picture_suite, c->target, &c->around, (uint32_t*)memory);
    return (uint32_t*)memory;
}

static void spanproc(uint8_t* coverage, int16_t count, int16_t first_col, int16_t row, void* data) {
    LiquidContext* c = (LiquidContext*)data;
    (void)row;
    if (count < 1) return;
    const size_t at = (size_t)(first_col - c->clipped.left);
    const int16_t h = (int16_t)(c->corner_h + first_col);
    if (!c->row_filled)
        liquid_picture_suite->GetPictureRow(c->target, kPictureLayerColor, c->picture_row, h, count,
                                            c->work_row + at);
    liquid_span_points(&c->dab, coverage, count, h, c->picture_row, c->under_row + at, c->work_row + at, fetch_points,
                       c);
}

static void storespan(uint8_t* coverage, int16_t count, int16_t first_col, int16_t row, void* data) {
    LiquidContext* c = (LiquidContext*)data;
    (void)coverage;
    (void)row;
    if (count < 1) return;
    liquid_picture_suite->PutPictureRow(c->target, kPictureLayerColor, c->picture_row,
                                        (int16_t)(c->corner_h + first_col), count,
                                        c->work_row + (first_col - c->clipped.left));
}

static void liquid_store_dab(int32_t brush, void* pen, XqzPoint at, const int* position, void* target,
                             const XqzBrushState* state) {
    const XqzBrushSuite* suite = liquid_brush_suite;
    const XqzPictureSuite* pictures = liquid_picture_suite;
    if (suite == 0 || pictures == 0 || pen == 0 || target == 0 || state == 0) return;
    LiquidContext* c = &context;
    const LiquidContext cleared = {0};
    *c = cleared;
    c->target = target;
    c->read_under = state->read_under != 0;
    c->dab.brush = brush;
    c->dab.mode = state->draw_mode;
    c->dab.opacity = state->opacity_257;
    c->dab.colour = state->cur_color;
    c->dab.keep_mask = state->write_mask ? 0xFFFFFFFFu : 0x00FFFFFFu;
    c->dab.stroke_seed = (uint32_t)state->stroke_seed;
    c->dab.dab_number = state->dab_number;
    if (position != 0) {
        c->dab.centre_x = position[0];
        c->dab.centre_y = position[1];
    }
    // The first dab of a stroke has no direction yet and changes nothing.
    const int32_t direction = xqzGetStrokeDirection(suite);
    if (direction == kXqzFirstDabDirection) return;
    xqzUpdateCloneOffsets(suite, at, false);
    xqzUpdateGrainOffsets(suite);
    XqzRect pen_rect = {0, 0, 0, 0};
    int16_t height = 0, width = 0;
    if (xqzGetPenRect(suite, pen, at, &pen_rect) != kXqzNoError) return;
    if (pictures->GetPictureSize(target, &height, &width) != kXqzNoError) return;
    // The engine's buffers must hold the clipped dab (work) and one row of
    // it (under); a dab they cannot hold is not painted.
    int16_t buffer_height = 0, buffer_width = 0, row_width = 0;
    xqzGetBrushBuffers(suite, &c->work, &buffer_height, &buffer_width, &c->under_buffer, &row_width, 0);
    if (c->work == 0) return;
    const int top = pen_rect.top > 0 ? pen_rect.top : 0, left = pen_rect.left > 0 ? pen_rect.left : 0;
    const int bottom = pen_rect.bottom < height ? pen_rect.bottom : height;
    const int right = pen_rect.right < width ? pen_rect.right : width;
    if (top >= bottom || left >= right) return;
    const int64_t rows = bottom - top, columns = right - left;
    if (buffer_height < 1 || buffer_width < 1 || rows * columns > (int64_t)buffer_height * buffer_width) return;
    if (c->read_under && (c->under_buffer == 0 || columns > row_width)) return;
    pictures->TouchCanvas();
    pictures->TouchRect(&pen_rect, target, kPictureLayerColor);
    const int32_t radius = suite->get_brush_radius();
    c->dab.radius = radius;
    if (brush == kLiquidLiquid || brush == kLiquidPinch || brush == kLiquidDiffuseMotion ||
        brush == kLiquidDiffusePull)
        liquid_drag_vector(radius, direction, state->grain, c->dab.mode,
                           brush == kLiquidLiquid || brush == kLiquidPinch, &c->dab.drag_x, &c->dab.drag_y);
    XqzRect clip = {0, 0, height, width};
    uint32_t* around = read_around(c, &pen_rect, height, width);
    xqzForAllPenSpans(suite, pen, at, &clip, c, rectproc, rowproc, spanproc, 0);
    if (around != 0) liquid_block_suite->DisposeBlock(around);
    c->around.pixels = 0;
    if (around != 0 && c->rows_filled == c->clipped.bottom - c->clipped.top && c->span_width > 0) {
        // Every row of the clipped dab is in the work buffer, the spans' new
        // pixels among the picture's own: one tile write, each of the store's
        // tiles visited once.
        PictureTile tile = {(int16_t)(c->corner_v + c->clipped.top), (int16_t)(c->corner_h + c->clipped.left),
                            (int16_t)(c->corner_v + c->clipped.bottom), (int16_t)(c->corner_h + c->clipped.right),
                            {0}, c->work};
        if (pictures->PutPictureTile != 0 && pictures->PutPictureTile(target, kPictureLayerColor, &tile) == kXqzNoError)
            return;
    }
    xqzForAllPenSpans(suite, pen, at, &clip, c, rectproc, store_rowproc, storespan, 0);
}

#define LIQUID_STORE(name, brush)                                                                            \
    static void name(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) { \
        (void)stroke;                                                                                        \
        liquid_store_dab((brush), pen, at, position, target, state);                                         \
    }

LIQUID_STORE(bulge_store, kLiquidBulge)
LIQUID_STORE(deep_well_store, kLiquidDeepWell)
LIQUID_STORE(diffuse_motion_store, kLiquidDiffuseMotion)
LIQUID_STORE(diffuse_pull_store, kLiquidDiffusePull)
LIQUID_STORE(horizontal_crease_store, kLiquidHorizontalCrease)
LIQUID_STORE(left_twirl_store, kLiquidLeftTwirl)
LIQUID_STORE(liquid_store, kLiquidLiquid)
LIQUID_STORE(pinch_store, kLiquidPinch)
LIQUID_STORE(right_twirl_store, kLiquidRightTwirl)
LIQUID_STORE(simple_diffuse_store, kLiquidSimpleDiffuse)
LIQUID_STORE(vertical_crease_store, kLiquidVerticalCrease)

XqzStoreProc liquid_store_proc(uint32_t brush) {
    static const XqzStoreProc procs[] = {bulge_store,          deep_well_store, diffuse_motion_store,
                                         diffuse_pull_store,   horizontal_crease_store, left_twirl_store,
                                         liquid_store,         pinch_store,     right_twirl_store,
                                         simple_diffuse_store, vertical_crease_store};
    return brush >= 1 && brush <= sizeof procs / sizeof procs[0] ? procs[brush - 1] : 0;
}
