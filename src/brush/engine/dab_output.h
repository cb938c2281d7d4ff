// Dabs along a stroke: the spacing that lays a dab each time the distance
// travelled reaches the current spacing, interpolating the pen inputs between
// the two input points; the choice of the prebuilt pen for a dab's size, angle
// and squeeze; and the output of one dab (grain, opacity and depth, colour
// variability, the paint wells around the store, and the store itself through
// the installed store procedure at every pattern-symmetric position).
//
// What the dab needs from the animation, colour-variability, well and pattern
// code comes through IStrokeDynamics; its headless default gives the neutral
// result (every animation fraction 1, colour unchanged, no wells, one position).
#pragma once

#include <cstdint>

#include "brush/engine/be_stroke.h"
#include "brush/engine/engine_context.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

class IDynamicDab;
struct aa_pen;
struct brush_engine;
struct built_pen_set;
struct pen_header;

// Stores one dab of the stroke at one pattern-symmetric position: the pixel
// point, the 16.16 position, a redraw flag and the dab.
using symmetric_store_proc = void (*)(stroke_context& stroke, Picture::picture* target, Point at,
                                      int32_t* position, int16_t flag, pen_header* dab);

// The per-dab dynamics the stroke road asks for: animation fractions, the
// clone colour, the paint wells and the pattern-symmetric positions, each for
// the stroke (or the variant) it is handed. The engine's own
// (stroke_dynamics.h) is installed at start-up; the headless default gives
// the neutral result.
class IStrokeDynamics {
public:
    virtual ~IStrokeDynamics() = default;
    // The 16.16 fraction (0..1) an animated property of `brush` takes for a
    // dab of `stroke`, and the restart of the stroke's speed fraction at its
    // first point.
    virtual int32_t animation_fraction(const stroke_context& /*stroke*/,
                                       const brush_def_record& /*brush*/, int /*animator*/,
                                       bool /*invert*/, float /*direction*/, int /*treatment*/,
                                       BrushTrackingState* /*state*/, int /*controller*/) {
        return 0x10000;
    }
    virtual void animation_start(const stroke_context& /*stroke*/) {}
    // Sets the stroke's dab colour from the clone source under the position;
    // false when there is no source.
    virtual bool clone_sample_color(const stroke_context& /*stroke*/, int32_t* /*position*/) {
        return false;
    }
    // Whether a stroke of the variant carries pixel wells (colour, depth, the
    // latter on the picture `host` draws into), and the paint wells around a
    // dab of copy `copy` at `at`.
    virtual bool use_pixel_well(const brush_def_record& /*brush*/) { return false; }
    virtual bool use_pixel_well_depth(const EngineContext& /*host*/,
                                      const brush_def_record& /*brush*/) {
        return false;
    }
    virtual void pixel_well_preproc(const stroke_context& /*stroke*/, int /*copy*/, Point /*at*/,
                                    pen_header* /*dab*/) {}
    virtual void pixel_well_postproc(const stroke_context& /*stroke*/, int /*copy*/, Point /*at*/,
                                     pen_header* /*dab*/) {}
    virtual void pixel_well_depth_preproc(const stroke_context& /*stroke*/, int /*copy*/,
                                          Point /*at*/, pen_header* /*dab*/) {}
    virtual void pixel_well_depth_postproc(const stroke_context& /*stroke*/, int /*copy*/,
                                           Point /*at*/, pen_header* /*dab*/) {}
    // Whether dabs take their colour from a paint well (the two procedures
    // below); without one the rake paints its own well colour.
    virtual bool has_paint_well() { return false; }
    virtual void well_preproc(const stroke_context& /*stroke*/, Point /*at*/, int32_t /*radius*/,
                              uint32_t /*last_color*/, float /*resat*/, float /*resat_alpha*/,
                              BrushTrackingState* /*state*/) {}
    // The paint well's colour after the dab; the default keeps `last_color`.
    virtual uint32_t well_postproc(const stroke_context& /*stroke*/, BrushTrackingState* /*state*/,
                                   float& /*resat_alpha*/, uint32_t last_color) {
        return last_color;
    }
    // Sets up the pixel wells for a single dab at `at`.
    virtual void pixel_well_init(const stroke_context& /*stroke*/, Point /*at*/, int /*a*/,
                                 int /*b*/) {}
    virtual void pixel_well_depth_init(const stroke_context& /*stroke*/, Point /*at*/, int /*a*/,
                                       int /*b*/) {}
    // Calls `store` once for each pattern-symmetric position of the dab; the
    // default once, at the dab's own position.
    virtual void enumerate_pattern_symmetries(stroke_context& stroke, Picture::picture* target, Point at,
                                              int32_t* position, int16_t flag, pen_header* dab,
                                              symmetric_store_proc store) {
        store(stroke, target, at, position, flag, dab);
    }
};
using StrokeDynamics = Registered<IStrokeDynamics>;

// The rake media: its strokes take the place of dab spacing.
class IRakeStrokes {
public:
    virtual ~IRakeStrokes() = default;
    virtual void rake_first_point(stroke_context& /*stroke*/, int /*copy*/,
                                  Zantiq::Orvella::Utility::BrushSavePnt* /*point*/,
                                  StrokeParams& /*params*/) {}
    virtual void rake_next_point(stroke_context& /*stroke*/, int /*copy*/,
                                 Zantiq::Orvella::Utility::BrushSavePnt* /*point*/,
                                 StrokeParams& /*params*/) {}
};
using RakeStrokes = Registered<IRakeStrokes>;

// The digital watercolour media: the wet database a wet method (41 to 45)
// paints, and the drying of a picture's marker paint.
class IWetStrokes {
public:
    virtual ~IWetStrokes() = default;
    virtual void prepare_wet_database(Picture::picture* /*target*/, int /*method*/) {}
    virtual void dry_marker(Picture::picture* /*target*/) {}
};
using WetStrokes = Registered<IWetStrokes>;

// Location jitter chosen with the brush: may move the 16.16 position (null:
// none). A procedure picked when the brush is bound, not a call upward.
using location_proc = void (*)(int32_t* position, BrushTrackingState* state);
extern location_proc locmodifyproc;

// Puts the stroke dynamics, the rake and wet media back to their headless
// defaults and clears the location procedure (tests, shut-down).
void clear_stroke_services();

// The depth store procedure, installed with the depth mode (null: no depth).
using impasto_store_proc = store_proc;

// Lays the dabs of one segment of copy `copy` of `stroke` (whose record of
// the copy keeps the spacing phase, velocity and wells' resaturation):
// `remaining` is the segment's 16.16 length on entry and what is left after
// its last dab on return; the deltas are per unit of path length (16.16).
// `dab` is a media tool's dynamic dab (null for the pen set's dabs): the
// spacing then follows its current radius.
void output_next_point(stroke_context& stroke, const IDynamicDab* dab, int copy, StrokeParams& params,
                       StructuredCloneParams& clone, int& remaining, int dir_x, int dir_y, int d_pressure,
                       int d_velocity, int d_tilt, int d_bearing, int d_wheel, int d_rotation);
// Stamps one dab at the state's point; `fraction` (16.16) is where along the
// consumed part of the segment it lies (1.0 for a first point or a resting
// pen). With a dynamic dab the stamp is composed for that place of the
// segment: its radius from the dab's (grown by the speckles, at most twice
// the largest brush radius), its speckles through render_dynamic_stamp, and
// its centre the dab's when the dab places the stamp itself.
void output_point(stroke_context& stroke, const IDynamicDab* dab, int copy, BrushTrackingState* state,
                  StrokeParams& params, StructuredCloneParams& clone, int fraction);
// The pen for a dab of `stroke`: by size, angle and squeeze step from its
// engine's pen set; null when no pen of the stroke's brush applies (no pen
// set, or a direction-driven angle before the stroke has a direction). The
// squeeze step smooths the tilt with the copy's smoother.
aa_pen* evaluate_pen(const stroke_context& stroke, stroke_copy_state& copy,
                     BrushTrackingState* state);
// The pixel point and sub-pixel dab of a 16.16 position for a pen.
void aa_brush_coerce(const int32_t* position, aa_pen* pen, Point* pixel, pen_header** dab);
// Stores a dab of the stroke at a pixel point through every pattern symmetry.
void store_with_wrap(stroke_context& stroke, pen_header* dab, int32_t* position, Point pixel,
                     int16_t flag);
// The largest rectangle, relative to the dab centre, any pen of `pens`, the
// set built for `brush`, covers.
void dab_max_rect(const built_pen_set& pens, const brush_def_record& brush, Rect* r, int16_t right,
                  int16_t bottom);
// The store at one symmetric position: clipped to the picture, colour through
// the stroke's store procedure and depth through its depth store, then the
// touched rectangle queued for redraw.
void sww_proc(stroke_context& stroke, Picture::picture* target, Point at, int32_t* position, int16_t flag,
              pen_header* dab);

// Stamps one dab outside a stroke at a 16.16 position, with size, angle,
// grain and opacity as 16.16 fractions, as a stroke of its own: `stroke`
// (started by the caller) gives its brush, engine and context. `touched`
// receives the rectangle painted (the position itself when nothing was).
void dab_of_paint(stroke_context& stroke, int32_t* position, Rect* touched, int size, int angle,
                  int grain, int opacity, int rank1, int rank2, int rank3, bool keep_angle,
                  StructuredCloneParams& clone);

// Colour and location procedures by name ("jitter_hsvcolor",
// "jitter_rgbcolor", "jitter_gradient", "jitter_color_set",
// "gradation_color"; "jitter_location"), registered by the colour
// variability code (a null procedure removes the name).
void register_color_proc(const char* name, color_modify_proc proc);
void register_location_proc(const char* name, location_proc proc);
// The colour and location procedures a dab of `brush` runs. The slots of
// `host` hold those chosen for the owner's current brush (or a plug-in's); a
// `handed` brush, one other than the owner's, runs the standard ones its own
// settings choose, unless a plug-in replaced them.
struct variability_procs {
    color_modify_proc colour;
    location_proc location;
};
variability_procs dab_variability(const EngineContext& host, const ActiveBrush& brush,
                                  bool handed);
// The same for a dab of `stroke`, with its brush and its engine's slots.
variability_procs dab_variability(const stroke_context& stroke);
// Whether `proc` is none or one of the registered colour procedures (the
// engine's own, which read their brush from the state), not a plug-in's.
bool is_standard_colour(color_modify_proc proc);
// The picture update procedure handed to plug-in brushes (the engine's
// slots.updateproc).
using update_proc = void (*)(Picture::canvas* target, const Rect* r);
// Chooses the location procedure (jitter when "jitter" > 0) and the colour
// procedure of engine `e`'s slots (by "color-variability-type"; when that
// one does not vary the colour, gradation when the brush grades its colour,
// else none) for its owner's current brush, then tells the program the
// colour variability changed.
void set_standard_store_level_procs(brush_engine& e, const ActiveBrush& owners_brush);

// The dab spacing (16.16) of the stroke's brush for the current pen and direction.
int32_t dab_spacing(const stroke_context& stroke, int dir_x, int dir_y);

} // namespace Zantiq::Orvella::Brush
