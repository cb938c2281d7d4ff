// The brush the program has chosen, as the areas below the shell are handed
// it: the brush to read (its definition and state record), the one door a
// change of it goes through, and a stroke that paints with it. Not its
// owner: the engine built over the brush is not handed. The shell registers
// the hand over its brush (its door); without one (tests, tools) the
// registered owner's brush answers.
#pragma once

#include <functional>

#include "brush/engine/brush_tracking.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushdef/brush_definition.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

struct ActiveBrush;
struct stroke_context;
struct clone_control_state;
struct speckle_set;

class IChosenBrush {
public:
    virtual ~IChosenBrush() = default;
    // The chosen brush: the variant as chosen and as built, and the state
    // record its strokes paint with (colours, opacity, grain).
    virtual const ActiveBrush& brush();
    // The variant as chosen.
    const BrushDef::BrushDefinition& definition();
    // A change of the chosen brush: `change` edits it (may be empty);
    // `bind`: the engine then binds its methods for it again (set_pen_type),
    // as a new method, dab type or target asks.
    virtual void change(const std::function<void(ActiveBrush&)>& change, bool bind);
    // The same for a change of the variant's definition only.
    void choose(const std::function<void(BrushDef::BrushDefinition&)>& change, bool bind);
    // The engine's methods bound again for the chosen variant, nothing edited.
    void bind_methods() { this->change({}, true); }
    // A stroke starts that paints with the chosen brush (the owner's
    // stroke, IActiveBrushOwner::start_stroke).
    virtual stroke_context& start_stroke();

    // The engine's services the areas below the shell ask for by name, each
    // on the engine built over the chosen brush (the engine is not handed).
    // The clone points (sources, destinations, their mapping; null before
    // the engine has them), the mapping
    // figured again after they change, the context's cells the one-point
    // clone reads the counts from pointed at them, and whether a
    // destination is awaited published to the engine.
    clone_control_state* clone_points();
    void refigure_clone_mapping();
    void point_clone_counts();
    void publish_clone_awaiting();
    // The rectangle round a pixel that the built dab of `brush` covers at
    // most (dab_max_rect).
    Rect dab_bounds(const BrushDef::BrushDefinition& brush);
    // The footprint's speckles, installed first if there are none.
    const speckle_set& speckles();
    // The dab set built for the chosen variant (build_brush), `captured`
    // its captured dab (or pen picture) or null; the size the engine reads
    // a pen picture at.
    int build(Handle* captured);
    void set_pen_picture_size(int16_t width, int16_t height);
    // Whether the built dab set is there and was built from the variant's
    // radius and dab shape; the built set taken out (kept while another
    // brush stands in) and given back, whether it holds a dab.
    bool built_for_variant();
    built_pen_set take_built_pens();
    bool give_back_built_pens(const built_pen_set& pens);
    // The built dab set as it is, and emptied whole (a sample stroke's
    // build then leaves the user's untouched).
    const built_pen_set& built_pens();
    void clear_built_pens();
    // The stroke buffers: allocated, and whether the brush's stores have them.
    bool allocate_buffers();
    bool buffers_allocated();
    // The colour variability the engine applies (null: none), the brush's
    // tracking state with no stroke, the colour change taken up, the dab
    // stores' colour levels chosen again.
    color_modify_proc color_variability();
    BrushTrackingState tracking_state();
    void colour_changed();
    void rechoose_store_levels();
    // The media tools (dab types from 8) set up again for the chosen
    // brush: all of them, or the first; a rendered dab's tools for
    // `dab_type` in the current colour; the feature size a media brush
    // takes when its radius goes from `from` to `to`.
    int set_up_media_brushes();
    void set_up_first_media_brush();
    void rendered_brush_update(int dab_type);
    float feature_size_for_radius(float from, float to);
    // The dab's transform figured again for the chosen variant's angle and
    // squeeze.
    void update_transform();
    // The engine's random streams started again (a recording's start, a
    // played seed).
    void restart_random_streams();
    // For the plug-in host: `call` runs with the brush suite bound to the
    // engine, so that a plug-in's calls into the suite from it work there;
    // the stroke procedures a plug-in brush installed removed (its unlock);
    // whether the engine has a clone source, and whether its strokes store
    // into the wet layer.
    void call_with_suite_bound(const std::function<void()>& call);
    void drop_plugin_procs();
    bool has_clone_source();
    bool stores_wet();
    // The dab at `radius` and `angle` drawn into `out` (display_brush_dab).
    int display_dab(const BrushDef::BrushDefinition& brush, Handle* captured, int32_t radius, int32_t angle,
                    uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes, bool preview);
    // The footprint of `brush` drawn into `out` (brush_fpu).
    void footprint(const BrushDef::BrushDefinition& brush, uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                   int32_t scale, float max_radius);
    // The strokes to come paint a preview (a sample stroke), or not.
    void set_previewing(bool previewing);
};
using ChosenBrush = Registered<IChosenBrush>;

} // namespace Zantiq::Orvella::Brush
