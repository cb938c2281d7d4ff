// The brush engine object and the modules' accessors of its fields.
#include "brush/engine/engine_state.h"

#include "brush/engine/dab_output.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/paint_well.h"

namespace Zantiq::Orvella::Brush {

namespace {

// The accessors below are views of the registered owner's engine.
brush_engine& owners_engine() {
    return ActiveBrushOwner::get().engine();
}

} // namespace

// The stroke holds the owner's brush until a stroke takes it again; that
// brush is not handed even while its owner is not registered yet.
brush_engine::brush_engine(ActiveBrush& owners_brush) : stroke(*this, context, owners_brush) {}

// ---- procedure slots
store_proc& storeproc() {
    return owners_engine().stroke.binding.store;
}
vector_proc& vectorproc() {
    return owners_engine().stroke.binding.span;
}
vector_proc& impastovectorproc() {
    return owners_engine().stroke.binding.depth_span;
}
tile_proc& tileproc() {
    return owners_engine().stroke.binding.tile;
}
tile_proc& impastotileproc() {
    return owners_engine().stroke.binding.depth_tile;
}
vector_proc& warpproc() {
    return owners_engine().stroke.binding.warp;
}
store_proc& impastostoreproc() {
    return owners_engine().stroke.binding.depth_store;
}
wc_line_proc& wc_aalineproc() {
    return owners_engine().stroke.binding.line;
}
depth_smoothing_proc& processDepthWellSmoothing() {
    return owners_engine().slots.depth_smoothing;
}
update_proc& updateproc() {
    return owners_engine().slots.updateproc;
}
eraser_kernel_set& eraser_kernels() {
    return owners_engine().slots.eraser;
}
processor_options& g_processor_options() {
    return owners_engine().processor;
}

// ---- scratch and records
brush_buffers& g_brush_buffers() {
    return owners_engine().buffers;
}
int& g_max_num_threads() {
    return owners_engine().threads;
}
std::unique_ptr<tileinfo[]>& tileinfo_array() {
    return owners_engine().tile_records;
}
std::unique_ptr<std::unique_ptr<unsigned int[]>[]>& frisket_tile_row() {
    return owners_engine().beneath_rows;
} store_report& g_store_report() {
    return owners_engine().report;
}

// ---- cloning
clone_source_slots& g_clone_source() {
    return owners_engine().clone_source;
}

// ---- wells and speckles
pixel_well_state& g_pixel_wells() {
    return owners_engine().pixel_wells;
}
depth_well_state& g_depth_wells() {
    return owners_engine().depth_wells;
}
speckle_set& g_speckles() {
    return owners_engine().speckles;
}

// ---- the pen set
built_pen_set& pen_set() {
    return owners_engine().pens;
}

// ---- the stroke
int32_t& last_velocity() {
    return owners_engine().last_velocity;
}
SmoothJitterHelper& smoothJitterHelper() {
    return owners_engine().smooth_jitter;
}
uint32_t& pickup_color() {
    return owners_engine().pickup_color;
}
float& pickup_min_alpha() {
    return owners_engine().pickup_min_alpha;
}
StrokeRandomSeeds& strokeRandomSeeds() {
    return owners_engine().random_seeds;
}
grain_direction_kernel& grain_direction_kernal() {
    return owners_engine().grain_direction.kernel;
}
float& installed_grain_direction() {
    return owners_engine().grain_direction.direction;
}
float& installed_grain_direction_amount() {
    return owners_engine().grain_direction.amount;
}

// ---- the media tools' records
brush_def_extras& bdef_extras() {
    return owners_engine().bdef_extras;
}
brush_def_extras& built_bdef_extras() {
    return owners_engine().built_bdef_extras;
}
CWeightsGrid* glbDeformableMedia() {
    return &owners_engine().deformable_grid;
}
Dadu& g_dadu() {
    return owners_engine().dadu;
}
ImageHoseStore& image_hose() {
    return owners_engine().hose;
}

} // namespace Zantiq::Orvella::Brush
