// The brush method table: from the variant's method ("pen-type" 1 to 46;
// 100 and up are plug-in methods), its depth mode ("z-drawing-type" 1 to 5),
// the target (canvas, layer, mask) and the state of the pixel wells,
// set_pen_type installs the procedures the pen store runs for every dab: the
// store, tile, span and warp procedures, the depth (impasto) triple and the
// watercolour line procedure, exchanging each span procedure for its SSE or
// AVX2 form where the processor allows.
//
// The compositing kernels live in their own code and register themselves
// here by name at start-up (e.g. "pen_opacity", "pen_opacity_SSE",
// "pen_opacity_AVX2"); so do store and line procedures that other code
// provides. A procedure nobody registered leaves its slot null, which the
// pen store counts as a dab with no kernel.
#pragma once

#include <cstdint>
#include <string_view>

#include "brush/engine/engine_context.h"
#include "brush/engine/store_procs.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// The watercolour compositing of the anti-aliased line of wet methods.
using wc_line_proc = void (*)(const int16_t* absorption, uint32_t color, uint32_t* dst,
                              uint32_t* wet, int count);
// Smears a depth well along the dab's movement.
using depth_smoothing_proc = void (*)(const depth_smear_args& smear);

struct brush_engine;
struct stroke_context;

// ---- the procedures registered in an engine (a null procedure removes the
// name)
void register_span_proc(brush_engine& e, std::string_view name, vector_proc proc);
vector_proc find_span_proc(brush_engine& e, std::string_view name);
void register_store_proc(brush_engine& e, std::string_view name, store_proc proc);
store_proc find_store_proc(brush_engine& e, std::string_view name);
void register_line_proc(brush_engine& e, std::string_view name, wc_line_proc proc);
wc_line_proc find_line_proc(brush_engine& e, std::string_view name);
void register_depth_smoothing_proc(brush_engine& e, std::string_view name, depth_smoothing_proc proc);
depth_smoothing_proc find_depth_smoothing_proc(brush_engine& e, std::string_view name);

// ---- processor flags (set once at start-up)
struct processor_options {
    uint8_t mmx = 0;
    uint8_t sse = 0;
    uint8_t avx = 0;
    uint8_t avx2 = 0;
};

// Stores the four flags in engine `e` and chooses its depth-well smoothing
// form.
void SelectBrushEngineProcessorOptions(brush_engine& e, bool mmx, bool sse, bool avx, bool avx2);
// Chooses the depth-well smoothing form alone.
void selectProcessWellsOption(brush_engine& e, bool avx2);

// The procedures a method paints with: the colour pass's store, tile and
// span procedures, the clone warp, the depth (impasto) triple and the
// watercolour line procedure.
struct method_binding {
    store_proc store = nullptr;
    tile_proc tile = nullptr;
    vector_proc span = nullptr;
    vector_proc warp = nullptr;
    store_proc depth_store = nullptr;
    tile_proc depth_tile = nullptr;
    vector_proc depth_span = nullptr;
    wc_line_proc line = nullptr;
    // The colourising methods paint from the colour ramp (build_mask_table).
    bool builds_color_ramp = false;
};
// The procedures in a stroke's slots now, and putting a binding into them.
method_binding installed_method_binding(const stroke_context& stroke);
void install_method_binding(stroke_context& stroke, const method_binding& m);
// What the variant and the current target of engine `e` bind, from the
// binding installed before: a method that sets only some procedures leaves
// the others as they were there. Reads only: no slot, ramp or kernel set is
// touched.
method_binding bind_pen_type(brush_engine& e, const brush_def_record& brush,
                             const method_binding& installed);
// Fills the procedure slots of engine `e` (its stroke's binding and its
// eraser kernels) for the brush's variant and the target: the variant's wet
// flag, the eraser's kernels, the colour ramp (in the brush's state) when
// the method needs it, and the binding of bind_pen_type.
void set_pen_type(brush_engine& e, ActiveBrush& brush);
// The same for an owner's brush and the engine built over it (the shell's
// entries that act on the current brush hand the registered owner).
void set_pen_type(IActiveBrushOwner& owner);
// The SSE or AVX2 form of a span procedure that engine `e`'s processor
// flags allow, or the procedure itself (no such form, or it is not
// registered).
vector_proc XLatVectorProc(brush_engine& e, vector_proc proc);
// Stores that composite by themselves: the store slot of `e`'s stroke set,
// tile and span slots cleared.
void set_random_brush_type(brush_engine& e);
void set_comb_brush_type(brush_engine& e);
void set_clone_comb_brush_type(brush_engine& e);
// A span procedure that does nothing.
void vector_nop(VectorBrushMessage* message, brush_state_record* state);

} // namespace Zantiq::Orvella::Brush
