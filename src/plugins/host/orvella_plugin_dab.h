// Dab procedures of plug-in brushes: the span a vector procedure recolours,
// the leading fields of the engine's brush state, and typed access to the
// brush suite's slots that install such a procedure. Plain C; included at
// the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_DAB_H
#define ORVELLA_PLUGIN_DAB_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// One span of a dab, as the engine hands it to a vector procedure. The low
// four bits of `flags` are the draw mode: 1 anywhere, 2 inside the
// selection, 3 outside it; the procedure leaves the span alone for any other
// value. `under` holds, in each pixel's top byte, the selection the modes 2
// and 3 weigh by; when it is null the destination's own top bytes are used.
typedef struct XqzVectorBrushMessage {
    uint8_t target;
    uint16_t flags;
    int32_t count;               /* pixels in the span; below 1 nothing is done */
    uint32_t* dst;               /* 0xTTRRGGBB, read and written in place */
    const uint8_t* coverage;     /* one byte per pixel, 0 untouched to 255 full */
    const uint8_t* grain;        /* paper grain per pixel (grain spans only) */
    uint32_t* engine_rows[3];    /* clone source, depth and wet rows */
    const uint32_t* under;
    int32_t h, v;                /* document column of the first pixel, and row */
} XqzVectorBrushMessage;

// The engine's brush state: two table pointers, the colours, the grain
// (16.16) and its scaled forms, the opacity's scaled forms and the opacity
// itself (16.16, 0 to 65536), then the stroke's flags, the dab and the
// stroke's seed. The `_u16` forms are the value clamped to 65535.
typedef struct XqzBrushState {
    const void* tables[2];
    uint32_t cur_color, bkg_color, paper_color;
    int32_t grain;
    uint16_t grain_16447, grain_516, grain_258, grain_u16, grain_257;
    uint16_t opacity_16447, opacity_516, opacity_258, opacity_u16, opacity_257;
    int32_t opacity;
    int32_t depth, smoothing;         /* impasto depth and smoothing, 16.16 */
    uint16_t depth_88, smoothing_88;
    uint8_t draw_type, draw_to_mask;
    const void* mask_table;
    // The stroke's drawing mode, as in the span's flags: 1 anywhere, 2 inside
    // the selection, 3 outside it.
    uint8_t draw_mode;
    uint8_t no_post_diffuse, pick_up_underlying, clone_sample, random_clone;
    // 1 when the target is a layer whose top byte is transparency, which a
    // procedure then writes too (the write mask).
    uint8_t write_mask;
    // 1 when the pixels under the span are the canvas beneath the layer,
    // which a store procedure reads from the picture's layer 5.
    uint8_t read_under;
    uint8_t use_second_grain_buffer, clone_flags;
    int32_t dab_x, dab_y;             /* the dab centre, 16.16 */
    int16_t mask_step, mask_offset;
    int32_t depth_average;
    const float* noise;
    // The running stroke's seed (1 to 2^31 - 2) and the dab's number in the
    // stroke (1 for its first dab): random draws derive from these and the
    // pixel, so they do not depend on the worker that paints a row.
    int32_t stroke_seed;
    uint32_t dab_number;
} XqzBrushState;

#define kXqzDrawModeMask 0x000F
// set_vector_proc kinds: the plain pen store over regular tiles, and the
// same with the paper grain filled in per span.
#define kXqzVectorPenRegular 1
#define kXqzVectorPenGrain 2

typedef void (*XqzVectorProc)(XqzVectorBrushMessage* span, XqzBrushState* state);
typedef int32_t (*XqzSetVectorProcSlot)(XqzVectorProc proc, int32_t kind);

// Installs `proc` for every span of every dab until the next brush is set
// up (the suite's slot 2); 'PARM' for a null procedure or an unknown kind.
// A macro: the brush suite's record may be declared after this header.
#define xqzSetVectorProc(suite, proc, kind) \
    (((XqzSetVectorProcSlot)(suite)->engine_procs1[1])((proc), (kind)))

// A store procedure: paints one whole dab of `pen` at `at` (position: the
// dab centre, 16.16) itself, in place of the engine's span walk. The first
// argument is the engine's stroke, which plug-ins pass on untouched.
typedef void (*XqzStoreProc)(void* stroke, void* pen, XqzPoint at, int* position, void* target,
                             XqzBrushState* state);
typedef int32_t (*XqzSetStoreProcSlot)(XqzStoreProc proc);
// Installs `proc` for every dab until the next brush is set up (slot 4).
#define xqzSetStoreProc(suite, proc) (((XqzSetStoreProcSlot)(suite)->engine_procs1[3])((proc)))

#ifdef __cplusplus
}
#endif

#endif
