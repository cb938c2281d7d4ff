// The brush engine's state as one object: the procedures the current method
// paints with, the scratch buffers and per-thread records, the clone source
// and mapping, the wells, the speckle set, the stroke being drawn and the
// media tools' shared records. The owner of the active brush holds it (the
// program's shell, or the headless stand-in made on first use), and the
// code that paints is handed it (most often as its stroke's engine).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "brush/engine/active_brush.h"
#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_random_data.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/dadu.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/depth_wells.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/pixel_wells.h"
#include "brush/engine/proc_registry.h"
#include "brush/engine/speckles.h"
#include "brush/engine/store_procs.h"
#include "brush/particles/deformable/weights_grid.h"
#include "picture/picture_forward.h"
#include "utility/owned_parts.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine {
    // The engine's stroke starts with its owner's brush.
    explicit brush_engine(ActiveBrush& owners_brush);
    brush_engine(const brush_engine&) = delete;
    brush_engine& operator=(const brush_engine&) = delete;

    // The context the program handed over (BEInit).
    EngineContext context;

    // The procedures besides the method binding (which the stroke holds):
    // the depth-well smoothing, the redraw and the eraser's kernels. Stores
    // copy what their walk needs into a dab_procs before they walk a dab.
    struct procedure_slots {
        depth_smoothing_proc depth_smoothing = nullptr;
        void (*updateproc)(Zantiq::Orvella::Picture::canvas* target, const Rect* r) = nullptr;
        eraser_kernel_set eraser;
    } slots;
    processor_options processor;

    // Scratch: the engine-wide and per-thread buffers, and the pen store's
    // per-thread records (engine start-up to shut-down).
    brush_buffers buffers;
    int threads = 0;
    std::unique_ptr<tileinfo[]> tile_records;
    std::unique_ptr<std::unique_ptr<unsigned int[]>[]> beneath_rows;
    std::vector<uint32_t> pixel_well_rows;

    store_report report;

    // Cloning: the source under the current clone dab, the control points
    // (the engine's own unless the program points elsewhere) and the mapping.
    clone_source_slots clone_source;
    clone_control_state own_clone_control;
    clone_control_state* clone_control = &own_clone_control;
    clone_mapping_state clone_mapping;
    CloneJitterClock clone_jitter_clock;

    pixel_well_state pixel_wells;
    depth_well_state depth_wells;
    depth_resat_proc depth_resat = nullptr;

    speckle_set speckles;

    // The pen set built for the current brush.
    built_pen_set pens;

    // The stroke being drawn and the dab's pen matrices.
    stroke_context stroke;
    int32_t backwards[4] = {0x10000, 0, 0, 0x10000};
    int32_t pdef_forwards[4] = {0x10000, 0, 0, 0x10000};
    int32_t pdef_backwards[4] = {0x10000, 0, 0, 0x10000};
    int32_t last_velocity = 0x10000;
    SmoothJitterHelper smooth_jitter;
    uint32_t pickup_color = 0;
    float pickup_min_alpha = 0.0f;
    StrokeRandomSeeds random_seeds;
    // The rectangle a replayed single dab unites what it touched into.
    Rect* dab_touched = nullptr;

    // The directional-grain store's kernel and the direction and amount it
    // was built for (NaN: none yet).
    struct grain_direction_state {
        int16_t kernel[9] = {};
        float direction = std::numeric_limits<float>::quiet_NaN();
        float amount = std::numeric_limits<float>::quiet_NaN();
    } grain_direction;

    // The media tools' records.
    brush_def_extras bdef_extras;
    brush_def_extras built_bdef_extras;
    Zantiq::Orvella::Brush::CWeightsGrid deformable_grid;
    Dadu dadu;
    // The image hose's current nozzle.
    ImageHoseStore hose;
    CBrushFactory factories[kBrushTypeCount] = {};
    // The media tools made for the brush types, and the copies using them.
    CBrushInterface brushes{*this};

    // The procedures the areas register by name.
    struct procedure_registries {
        proc_registry<vector_proc> spans;
        proc_registry<store_proc> stores;
        proc_registry<wc_line_proc> lines;
        proc_registry<depth_smoothing_proc> smoothing;
    } procedure_names;

    // The random stream the tools draw from before the brush registry
    // gives them one, and the lock liquid ink draws from the program's
    // stream under.
    Zantiq::Orvella::Utility::CRandom own_random;
    std::mutex shared_random_lock;

    // The services the engine's areas register (stroke dynamics, the media
    // tools' lines, inks and wet paint): made at their installation, kept
    // as long as the engine.
    Zantiq::Orvella::Utility::OwnedParts services;
};

} // namespace Zantiq::Orvella::Brush
