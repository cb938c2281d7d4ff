// Store procedures that move or filter the pixels already on the picture
// instead of compositing a colour: the drop store pushes pixels along the
// stroke direction (its depth twin does the same to the depth plane), the
// random store adds grain-shaped brightness noise, the comb store combs
// across the stroke, the clone-comb store combs the clone source into the
// target, and the directional-grain store paints through a paper grain
// embossed along the stroke direction.
//
// The two-pass stores read every sample from the picture as it was before
// the dab: pass 1 computes the dab into each thread's scratch buffer, pass 2
// writes the buffers back. They read and write whole rows through the
// picture row services of IStrokeMotionHost and save the dab rectangle for
// undo first. A dab that is skipped is counted in the engine's store report.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

class IBrushHost;
struct pen_header;
struct brush_state_record;
struct stroke_context;

// The stroke direction before the stroke has one (100.0 in 16.16).
constexpr int32_t kNoStrokeDirection = 0x640000;

// Layers of the picture row services.
enum : int {
    kRowColour = 0,  // the picture's colour plane
    kRowDepth = 4,   // its depth plane
    kRowBeneath = 5, // the composite of the canvas beneath a layer (read only)
};

// What the moving stores ask of the program. The headless default has no
// stroke direction, takes the brush radius from the current variant and
// serves the row calls from the picture's own planes, saving touched tiles
// into the active canvas's newest undo entry.
class IStrokeMotionHost {
public:
    virtual ~IStrokeMotionHost() = default;
    // The stroke direction as a 16.16 angle in radians; kNoStrokeDirection
    // before the stroke has one.
    virtual int32_t stroke_direction() { return kNoStrokeDirection; }
    // The same in single precision, and the pressure (16.16), as the
    // directional-grain store reads them.
    virtual float stroke_direction_float() { return 0.0f; }
    virtual int32_t stroke_pressure() { return 0x10000; }
    // The radius of the stroke's variant `brush`, 16.16 pixels.
    virtual int32_t brush_radius(const brush_def_record& brush);
    // Clone and grain offsets for the next dab.
    virtual void update_clone_offsets(Point /*where*/, bool /*follow*/) {}
    virtual void update_grain_offsets() {}
    // The random store's seed for one dab: by default the next of the
    // dab seeds of the stroke's engine, so a stroke repeats exactly.
    virtual int32_t dab_seed(brush_engine& engine);
    virtual void touch_canvas() {}
    // Saves every tile of `r` of the layer (kRowColour or kRowDepth) the
    // stroke's variant `brush` paints for undo before it changes; false when
    // a save that was needed could not be made or no tile could be had.
    virtual bool touch_rect(const brush_def_record& brush, const Rect& r, Picture::picture* p, int layer);
    // Row runs of a layer; runs partly outside the picture read the plane's
    // fill value there, and only the part inside is written.
    virtual bool get_picture_row(Picture::picture* p, int layer, int v, int h, int count, uint32_t* dst);
    virtual bool put_picture_row(Picture::picture* p, int layer, int v, int h, int count, const uint32_t* src);
    // One pixel, and a bilinear sample at a 16.16 point.
    virtual uint32_t get_picture_pixel(Picture::picture* p, int layer, int h, int v);
    virtual uint32_t get_picture_pixel_interp(Picture::picture* p, int layer, int32_t x, int32_t y);
    // Whether the row services gain from being called on several threads at
    // once. The headless ones take the tile store's lock on every call, so
    // the stores then run on the calling thread.
    virtual bool parallel_rows() { return false; }
    // Called on the calling thread before a dab's rows are walked and after;
    // the row calls in between may come from worker threads. The headless
    // row services take the paint surface and the brush host here, so that
    // no worker looks up a registered interface.
    virtual void begin_rows();
    virtual void end_rows();

private:
    Picture::IPaintSurface& surface();
    IBrushHost& brush();
    Picture::IPaintSurface* mSurface = nullptr;
    IBrushHost* mBrush = nullptr;
};

using StrokeMotionHost = Registered<IStrokeMotionHost>;

// The store procedures (the common store signature).
void drop_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored, Picture::picture* target,
                brush_state_record* state);
void drop_depth_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                      Picture::picture* target, brush_state_record* state);
void random_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                  Picture::picture* target, brush_state_record* state);
void comb_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored, Picture::picture* target,
                brush_state_record* state);
void clone_comb_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                      Picture::picture* target, brush_state_record* state);
void dirgrain_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                    Picture::picture* target, brush_state_record* state);

// The pieces of the two walks over a dab (pass 1 fills each thread's
// scratch rows from the picture as it was, pass 2 writes them back). Each
// takes the record of the thread's part of the dab as `data`; the
// rectangle procedures take the clipped rectangle in picture and in dab
// coordinates and the dab's top-left corner; the row procedures set up a dab
// row (drop_rowproc2 is every family's pass-2 row); the span procedures take
// a span's coverage, count, first column and row in dab coordinates.
void drop_rectproc(void* data, const Rect& picture_clip, const Rect& dab_clip, Point corner);
void random_rectproc(void* data, const Rect& picture_clip, const Rect& dab_clip, Point corner);
void comb_rectproc(void* data, const Rect& picture_clip, const Rect& dab_clip, Point corner);
void clonecomb_rectproc(void* data, const Rect& picture_clip, const Rect& dab_clip, Point corner);
void drop_rowproc(void* data, int row);
void drop_rowproc2(void* data, int row);
void drop_depth_rowproc(void* data, int row);
void random_rowproc(void* data, int row);
void comb_rowproc(void* data, int row);
void clonecomb_rowproc(void* data, int row);
void drop_spanproc(void* data, const unsigned char* coverage, int count, int column, int row);
void drop_depth_spanproc(void* data, const unsigned char* coverage, int count, int column, int row);
void random_spanproc(void* data, const unsigned char* coverage, int count, int column, int row);
void comb_spanproc(void* data, const unsigned char* coverage, int count, int column, int row);
void clonecomb_spanproc(void* data, const unsigned char* coverage, int count, int column, int row);
void drop_storespan(void* data, const unsigned char* coverage, int count, int column, int row);
void drop_depth_storespan(void* data, const unsigned char* coverage, int count, int column, int row);
void random_storespan(void* data, const unsigned char* coverage, int count, int column, int row);
void comb_storespan(void* data, const unsigned char* coverage, int count, int column, int row);
void clonecomb_storespan(void* data, const unsigned char* coverage, int count, int column, int row);

// The displacement of a pixel of the largest weight `largest`, (x, y) in
// 16.16 per unit weight: grain k (16.16), radius r (16.16) along the 16.16
// angle.
struct drop_displacement {
    int32_t x = 0, y = 0;
};
drop_displacement compute_displacement(int32_t grain, int32_t radius, int32_t angle, int32_t largest);
// The largest pixel weight of the drop stores for a pen type and span mode.
int32_t drop_largest_weight(int pen_type, int span_mode);

// The directional-grain filter: nine 2.14 weights row by row, and the
// direction and amount it was built for, are the engine's grain_direction.
// Rebuilt by dirgrain_store when either changes.
// Builds the engine's filter for a direction (radians) and amount.
void build_grain_direction_kernel(brush_engine& engine, float direction, float amount);

} // namespace Zantiq::Orvella::Brush
