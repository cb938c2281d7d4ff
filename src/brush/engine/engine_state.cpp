// The brush engine object and the modules' accessors of its fields.
#include "brush/engine/engine_state.h"

#include "brush/engine/dab_output.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/paint_well.h"

// The stroke holds the owner's brush until a stroke takes it again; that
// brush is not handed even while its owner is not registered yet.
brush_engine::brush_engine(ActiveBrush& owners_brush) : stroke(*this, context, owners_brush) {}

EngineContext& engine_context() { return engine().context; }

// ---- procedure slots
store_proc& storeproc() { return engine().stroke.binding.store; }
vector_proc& vectorproc() { return engine().stroke.binding.span; }
vector_proc& impastovectorproc() { return engine().stroke.binding.depth_span; }
tile_proc& tileproc() { return engine().stroke.binding.tile; }
tile_proc& impastotileproc() { return engine().stroke.binding.depth_tile; }
vector_proc& warpproc() { return engine().stroke.binding.warp; }
store_proc& impastostoreproc() { return engine().stroke.binding.depth_store; }
wc_line_proc& wc_aalineproc() { return engine().stroke.binding.line; }
depth_smoothing_proc& processDepthWellSmoothing() { return engine().slots.depth_smoothing; }
update_proc& updateproc() { return engine().slots.updateproc; }
eraser_kernel_set& eraser_kernels() { return engine().slots.eraser; }
processor_options& g_processor_options() { return engine().processor; }

// ---- scratch and records
brush_buffers& g_brush_buffers() { return engine().buffers; }
int& g_max_num_threads() { return engine().threads; }
std::unique_ptr<tileinfo[]>& tileinfo_array() { return engine().tile_records; }
std::unique_ptr<std::unique_ptr<unsigned int[]>[]>& frisket_tile_row() { return engine().beneath_rows; }
store_report& g_store_report() { return engine().report; }

// ---- cloning
clone_source_slots& g_clone_source() { return engine().clone_source; }
clone_control_state*& g_clone_control() { return engine().clone_control; }
clone_mapping_state& g_clone_mapping() { return engine().clone_mapping; }
CloneJitterClock& cloneJitterClock() { return engine().clone_jitter_clock; }

// ---- wells and speckles
pixel_well_state& g_pixel_wells() { return engine().pixel_wells; }
depth_well_state& g_depth_wells() { return engine().depth_wells; }
speckle_set& g_speckles() { return engine().speckles; }

// ---- the pen set
built_pen_set& pen_set() { return engine().pens; }

// ---- the stroke
stroke_context& g_engine_stroke() { return engine().stroke; }
dab_matrix& dab_backwards() { return engine().backwards; }
pen_matrix& pdef_forwards() { return engine().pdef_forwards; }
pen_matrix& pdef_backwards() { return engine().pdef_backwards; }
int32_t& last_velocity() { return engine().last_velocity; }
SmoothJitterHelper& smoothJitterHelper() { return engine().smooth_jitter; }
uint32_t& pickup_color() { return engine().pickup_color; }
float& pickup_min_alpha() { return engine().pickup_min_alpha; }
StrokeRandomSeeds& strokeRandomSeeds() { return engine().random_seeds; }
grain_direction_kernel& grain_direction_kernal() { return engine().grain_direction.kernel; }
float& installed_grain_direction() { return engine().grain_direction.direction; }
float& installed_grain_direction_amount() { return engine().grain_direction.amount; }

// ---- the media tools' records
brush_def_extras& bdef_extras() { return engine().bdef_extras; }
brush_def_extras& built_bdef_extras() { return engine().built_bdef_extras; }
CWeightsGrid* glbDeformableMedia() { return &engine().deformable_grid; }
Dadu& g_dadu() { return engine().dadu; }
ImageHoseStore& image_hose() { return engine().hose; }
