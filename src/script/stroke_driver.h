// The stroke driver: the layer between whoever produces a stroke's points
// (the brush tool, the script player) and the brush engine. For each stroke
// it chooses the painted picture, records the stroke into the script
// session, hands every point to the engine, collects the rectangles the
// engine reports as touched and redraws them at a bounded rate while the
// stroke runs and once more at its end, moves the clone marker to where a
// cloning stroke samples its source, and closes the stroke's undo entry.
// One stroke runs at a time, on the main thread.
#pragma once

#include "picture/paint_surface.h"

#include <cstdint>

#include "brush/engine/brush_forward.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "script/temporal_buddy.h"
#include "utility/stroke_point.h"

// Points arrive in canvas coordinates (16.16) and are moved in place into
// the painted picture's coordinates. False when no stroke was started: no
// document, or a clone-colour brush without a clone source (the user is
// told); the following draw_next_point and draw_end calls then paint
// nothing and open no undo entry.
bool draw_first_point(Zantiq::Orvella::Utility::BrushSavePnt* p);
void draw_next_point(Zantiq::Orvella::Utility::BrushSavePnt* p);
void draw_end();
// Whether a stroke is being painted through the three above: from its
// first point until its end.
bool stroke_in_progress();

// What a stroke does to a watercolour or liquid-ink layer, told to the
// wet-media area that registers it: every rectangle painted (the layer's
// pixels) and the end of the stroke, before its undo step closes; before
// a played stroke chooses its target, the layer its brush needs made (liquid
// ink, watercolour; wet oil: a temporary layer over the current picture):
// 0 when the stroke can paint, else the stop alert that says why not; and
// before any stroke of a brush that draws depth, the depth plane it raises.
// By default nobody is told and no layer or plane is made.
class IWetStrokeOutput {
public:
    virtual ~IWetStrokeOutput() = default;
    virtual short prepare_stroke() { return 0; }
    virtual void prepare_depth(Zantiq::Orvella::Picture::canvas* /*document*/, Zantiq::Orvella::Picture::picture* /*target*/) {}
    virtual void painted(Zantiq::Orvella::Picture::picture*, const Rect&) {}
    virtual void stroke_ended(Zantiq::Orvella::Picture::picture*) {}
};
using WetStrokeOutput = Registered<IWetStrokeOutput>;

// The engine's callbacks: a touched rectangle (painted-picture coordinates)
// to redraw when due, or at once when `force`; and the redraw of whatever is
// pending after a batch of dabs.
void output_point_update(const Rect* r, int16_t, bool force);
void finish_batch_draw();

// Fills the engine's host context with the driver's variables, as the
// program does before BEInit, and registers the driver as the engine's
// stroke host (undo, redraw, alerts) and as its layer host (the origin of
// the layer a stroke paints).
void fill_stroke_host(Zantiq::Orvella::Brush::EngineContext& context);

// Screen redraws of the driver: `redraw` gets the canvas and a rectangle in
// canvas coordinates; `ticks` is the 1/60 s clock the redraw rate is held to;
// `cancelled` says the user asked to stop the stroke. The default invalidates
// the canvas, reads the system tick count and is never cancelled; a test
// registers its own.
class IStrokeDisplay {
public:
    virtual ~IStrokeDisplay() = default;
    virtual void redraw(Zantiq::Orvella::Picture::canvas* document, const Rect& area);
    virtual uint32_t ticks();
    virtual bool cancelled() { return false; }
};
using StrokeDisplay = Registered<IStrokeDisplay>;

// Shared with the replays of the recorded stroke: the stroke state as a
// stroke start leaves it, the redraw of the pending extents, the clock and
// the user's cancel.
void reset_stroke_extents(bool replaying);
void redraw_pending_extents();
uint32_t stroke_ticks();
bool stroke_user_cancelled();

// The stroke unit's state the tests and the replays read.
struct stroke_driver_state {
    Rect stroke_extents = {0, 0, 0, 0}; // every touched rectangle of the stroke
    bool stroke_extents_virgin = true;
    Rect global_extents = {0, 0, 0, 0}; // everything redrawn during the stroke
    bool global_extents_virgin = true;
    Rect draw_extents = {0, 0, 0, 0};   // touched since the last redraw
    bool draw_extents_virgin = true;
    int16_t draw_extents_counter = 0;
    uint32_t draw_extents_timestamp = 0;
    bool draw_in_output_point = false;
    bool stroke_aborted = false;
    bool stroke_running = false;        // the engine has the stroke's first point
    int32_t stroke_direc = 0;
    uint32_t last_dab_color = 0;
    int32_t cur_radius = 0;
    bool replaying_stroke = false;
    bool stroke_playback = false;
    bool stroking_selections = false;
    bool recording_stroke = false;      // this stroke fills the recorded stroke
    bool recording_for_multi = false;   // it is the path of a multi stroke
    int16_t gstrokeoffset = 0;          // next recorded point whose pen values are used
    uint32_t jitter_color = 0;          // a multi stroke's colour
    int32_t stroke_ox = 0, stroke_oy = 0, stroke_px = 0, stroke_py = 0;
    uint32_t stroke_color = 0;
    // What the last stroke lost (reads, writes and dabs the paint surface
    // could not serve), and the strokes since start-up that lost any.
    Zantiq::Orvella::Picture::paint_losses last_losses;
    uint32_t strokes_with_losses = 0;
};

// The stroke driver's running state, held by the script library's state
// (script_state().driver): the stroke unit's values, the temporary stroke
// layer of the stroke being drawn, the engine's stroke it paints through
// (taken from the brush owner at each stroke's start and handed to the
// engine's entry points until its end) and the plug-in layer locked for it.
struct stroke_driver {
    stroke_driver_state state;
    CTemporalBuddy buddy;
    Zantiq::Orvella::Brush::stroke_context* stroke = nullptr;
    Zantiq::Orvella::Picture::cruiser_plugin* locked_layer = nullptr;
};

// The engine's stroke parameters as the stroke state holds them (offsets,
// colour, direction and the replay flags); live and recorded strokes both
// hand the engine these.
Zantiq::Orvella::Brush::StrokeParams stroke_params_from_state();
