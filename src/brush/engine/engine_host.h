// The brush engine's calls into the program above it, one small interface
// per neighbour that answers them; each neighbour registers its own
// (Registered<I>). The headless defaults answer as an engine without a
// program would: nothing is done, a question answers no.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

struct brush_state_record;

// The stroke driver: a stroke's undo entry, its redraw and its alerts.
class IEngineStrokeHost {
public:
    virtual ~IEngineStrokeHost() = default;
    // Opens the undo entry of a stroke.
    virtual void start_undo_stroke_start() {}
    // Queues a touched rectangle (picture coordinates) for redraw.
    virtual void output_point_update(const Rect* /*area*/, int16_t /*flag*/, bool /*now*/) {}
    // Brings the screen up to date with what was painted.
    virtual void finish_batch_draw() {}
    // Tells the user of a failure (an alert number).
    virtual void stop_alert(short /*alert*/) {}
};
using EngineStrokeHost = Registered<IEngineStrokeHost>;

// The document window: redraws and the cursor.
class IEngineDisplayHost {
public:
    virtual ~IEngineDisplayHost() = default;
    // Redraws a rectangle of a canvas (canvas coordinates).
    virtual void draw_picture(Picture::canvas* /*target*/, const Rect* /*area*/) {}
    virtual void set_wait_cursor() {}
};
using EngineDisplayHost = Registered<IEngineDisplayHost>;

// The application's settings and undo history.
class IEngineAppHost {
public:
    virtual ~IEngineAppHost() = default;
    // The largest brush radius in pixels; null while the program has none.
    virtual float* max_brush_radius() { return nullptr; }
    // Whether jitter is applied.
    virtual bool use_jitter() { return false; }
    // A canvas's most recent undo and redo entries (null: none).
    virtual Picture::base_undo_stack_entry* latest_undo(Picture::canvas* /*c*/) { return nullptr; }
    virtual Picture::base_undo_stack_entry* latest_redo(Picture::canvas* /*c*/) { return nullptr; }
};
using EngineAppHost = Registered<IEngineAppHost>;

// The current colour: the printable-colours check and the colour
// variability callback (the mixer's wells are IMixerBrushWells).
class IEngineColourHost {
public:
    virtual ~IEngineColourHost() = default;
    // May adjust the dab colour (the state's first word) in place.
    virtual void printable_color_check(brush_state_record* /*state*/) {}
    // The brush's colour and location procedures were chosen again.
    virtual void color_variability_changed() {}
};
using EngineColourHost = Registered<IEngineColourHost>;

// The installed paper.
class IEnginePaperHost {
public:
    virtual ~IEnginePaperHost() = default;
    // True when the paper has directional grain.
    virtual bool directional_grain() { return false; }
};
using EnginePaperHost = Registered<IEnginePaperHost>;

// The current brush variant as the brush library sees it; the brush panels'
// variant preview registers it.
class IEngineVariantHost {
public:
    virtual ~IEngineVariantHost() = default;
    // A stroke preview is being drawn.
    virtual bool doing_stroke_preview() { return false; }
    // The category of the variant's method; the default takes it from the
    // variant's method code.
    virtual int16_t methods_category(const brush_def_record& brush);
    virtual void try_reuse_dab_from_current_variant() {}
};
using EngineVariantHost = Registered<IEngineVariantHost>;

// The current tool and the tablet.
class IEngineToolHost {
public:
    virtual ~IEngineToolHost() = default;
    // A tilt mapped to 0..1.
    virtual double mapped_tilt(double /*tilt*/) { return 0.0; }
    // The tool draws segmented (straight-line) strokes.
    virtual bool draws_segmented_strokes() { return false; }
};
using EngineToolHost = Registered<IEngineToolHost>;

// The layers: a layer's origin (of the current layer for null).
class IEngineLayerHost {
public:
    virtual ~IEngineLayerHost() = default;
    virtual int origin_x(Picture::picture* /*layer*/) { return 0; }
    virtual int origin_y(Picture::picture* /*layer*/) { return 0; }
};
using EngineLayerHost = Registered<IEngineLayerHost>;

// Cloning: the destination points of a clone, and the marker that shows in
// the clone source's window where a cloning stroke samples it.
class IEngineCloneHost {
public:
    virtual ~IEngineCloneHost() = default;
    virtual void add_clone_dest_cp(Point /*canvas_point*/) {}
    // A stroke begins or ends: the marker leaves the screen.
    virtual void init_clone_marker() {}
    virtual void remove_clone_marker() {}
    // A dab samples the source at (h, v), source picture pixels; `same`
    // says that is the dab's own position.
    virtual void update_clone_marker(short /*h*/, short /*v*/, bool /*same*/) {}
    // The rubber-stamp tool is current: its strokes show the marker
    // whatever their brush.
    virtual bool rubber_stamp_current() { return false; }
};
using EngineCloneHost = Registered<IEngineCloneHost>;

// The wet layers' recording.
// Waiting for: the recording of dries the engine makes by itself (the Dry command records its own line).
class IEngineWetHost {
public:
    virtual ~IEngineWetHost() = default;
    // Records that a wet layer was dried.
    virtual void rec_dry() {}
};
using EngineWetHost = Registered<IEngineWetHost>;

// Puts every engine host back to its headless default (tests, shut-down).
void clear_engine_hosts();

// Redraws a rectangle of a canvas through the display host: the picture
// update procedure the engine starts with.
void engine_draw_picture(Picture::canvas* target, const Rect* area);

} // namespace Zantiq::Orvella::Brush
