/*
 * Turns a brush's method code into the set of procedures its strokes run: store, tile and span for
 * colour, others for depth, lines and warps. Procedures are registered in the engine under names;
 * set_pen_type has bind_pen_type look them up, swap in the forms the processor supports, and then
 * installs the result in the stroke's binding. Registration and the processor options must
 * therefore come before a brush is bound. A new binding starts from the installed one, so a slot
 * that a method does not set keeps the previous brush's procedure unless it is cleared first.
 */
#include "brush/engine/method_table.h"

#include <string>

#include "brush/engine/brush_host.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "picture/canvas.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Names are resolved when a binding is made and the pointer is stored, so registering a procedure
// later does not change a binding already installed.
vector_proc span(brush_engine& e, std::string_view name) { return e.procedure_names.spans.find(name); }
store_proc store(brush_engine& e, std::string_view name) { return e.procedure_names.stores.find(name); }

} // namespace

void register_span_proc(brush_engine& e, std::string_view name, vector_proc proc) {
    e.procedure_names.spans.put(name, proc);
}
vector_proc find_span_proc(brush_engine& e, std::string_view name) { return span(e, name); }
void register_store_proc(brush_engine& e, std::string_view name, store_proc proc) {
    e.procedure_names.stores.put(name, proc);
}
store_proc find_store_proc(brush_engine& e, std::string_view name) { return store(e, name); }
void register_line_proc(brush_engine& e, std::string_view name, wc_line_proc proc) {
    e.procedure_names.lines.put(name, proc);
}
wc_line_proc find_line_proc(brush_engine& e, std::string_view name) {
    return e.procedure_names.lines.find(name);
}
void register_depth_smoothing_proc(brush_engine& e, std::string_view name, depth_smoothing_proc proc) {
    e.procedure_names.smoothing.put(name, proc);
}
depth_smoothing_proc find_depth_smoothing_proc(brush_engine& e, std::string_view name) {
    return e.procedure_names.smoothing.find(name);
}

// Fills a span slot whose pass must change nothing, so that the slot holds a procedure that can be
// called instead of null.
void vector_nop(VectorBrushMessage*, brush_state_record*) {}

// Run this again after registering a smoothing procedure, because the slot keeps the pointer found
// here. The plain form is taken when the processor lacks AVX2 or no AVX2 form is found.
void selectProcessWellsOption(brush_engine& e, bool avx2) {
    proc_registry<depth_smoothing_proc>& smoothing = e.procedure_names.smoothing;
    depth_smoothing_proc plain = smoothing.find("process_depth_well_smoothing");
    depth_smoothing_proc wide = smoothing.find("process_depth_well_smoothing_AVX2");
    e.slots.depth_smoothing = avx2 && wide ? wide : plain;
}

void SelectBrushEngineProcessorOptions(brush_engine& e, bool mmx, bool sse, bool avx, bool avx2) {
    e.processor.mmx = mmx;
    e.processor.sse = sse;
    e.processor.avx = avx;
    e.processor.avx2 = avx2;
    // Depth smoothing follows the new options at once. Spans follow at the next bind, where
    // XLatVectorProc reads the sse and avx2 flags; a binding already installed keeps the forms it
    // has.
    selectProcessWellsOption(e, avx2);
}

// Finds the procedure's registered name and looks up the same name with a suffix, AVX2 first and
// SSE second. With only SSE on, "pen_opacity" gives "pen_opacity_SSE", while
// "grain_digital_wet_subtractive", the eighth entry, comes back unchanged. A name outside the list
// is returned as it is. That includes names already ending in a suffix, so a span carried over
// from the previous binding can pass through here again.
vector_proc XLatVectorProc(brush_engine& e, vector_proc proc) {
    const processor_options& processor = e.processor;
    if (proc == nullptr || !(processor.sse || processor.avx2)) return proc;
    static constexpr std::string_view kWithAVX2[] = {
        "pen_opacity", "clone_pen_opacity", "grain_pen_opacity", "grain_clone_opacity",
        "grain_bandpass_opacity", "grain_clone_bandpass_opacity", "pen_alpha_blend",
        "grain_digital_wet_subtractive"};
    // The first seven have SSE forms too.
    constexpr int kWithSSE = 7;
    const std::string name = e.procedure_names.spans.name_of(proc);
    for (int i = 0; i < int(std::size(kWithAVX2)); ++i) {
        if (name != kWithAVX2[i]) continue;
        if (processor.avx2)
            if (vector_proc wide = span(e, name + "_AVX2")) return wide;
        // Also reached when AVX2 is on but its form was not found, so SSE is the second choice
        // before the plain procedure.
        if (processor.sse && i < kWithSSE)
            if (vector_proc sse = span(e, name + "_SSE")) return sse;
        return proc;
    }
    return proc;
}

namespace {

// A store that composites by itself: the store slot set, tile and span
// slots cleared.
void set_self_compositing_store(brush_engine& e, std::string_view name) {
    // This writes into the live binding, so it has to follow set_pen_type, which would otherwise
    // replace the store again for most methods. Depth, line and warp procedures stay as the last
    // bind left them.
    method_binding& binding = e.stroke.binding;
    binding.store = store(e, name);
    binding.tile = nullptr;
    binding.span = nullptr;
}

} // namespace

void set_random_brush_type(brush_engine& e) { set_self_compositing_store(e, "random_store"); }
void set_comb_brush_type(brush_engine& e) { set_self_compositing_store(e, "comb_store"); }
void set_clone_comb_brush_type(brush_engine& e) { set_self_compositing_store(e, "clone_comb_store"); }

method_binding installed_method_binding(const stroke_context& stroke) {
    method_binding m = stroke.binding;
    // The flag is a request that set_pen_type answers while binding. A copy taken for reuse drops
    // it, so the next bind does not inherit a ramp request from the previous brush.
    m.builds_color_ramp = false;
    return m;
}

void install_method_binding(stroke_context& stroke, const method_binding& m) { stroke.binding = m; }

namespace {

// A method's colour pass: store, tile and span procedures.
struct method_procs {
    store_proc store;
    tile_proc tile;
    vector_proc vector;
};

bool directional_grain() {
    return EnginePaperHost::get().directional_grain();
}

// The paper setting is read when the brush is bound; a change to it reaches the store only at the
// next bind.
store_proc grain_store(brush_engine& e) {
    return directional_grain() ? store(e, "dirgrain_store") : store_proc(pen_store);
}

// Replaces the three colour slots together, because a tile and a span are chosen as a pair. Depth,
// line and warp slots are not touched.
void install(method_binding& b, const method_procs& m) {
    b.store = m.store;
    b.tile = m.tile;
    b.span = m.vector;
}

// The mask forms of the methods that paint into a mask or channel. Methods
// without one of their own (44 to 46, plug-in methods, unknown codes) paint
// with the mask form of method 2 rather than keep whatever the previous
// brush installed.
method_procs mask_form(brush_engine& e, int method) {
    const store_proc mask_store = pen_mask_store;
    switch (method) {
    case 1: case 13: case 35:
        return {mask_store, regular_mask_tile, span(e, "flat_mask_overwrite")};
    case 3:
        return {mask_store, regular_mask_tile, span(e, "pen_subtractive_mask")};
    case 4: case 5: case 38:
        return {mask_store, grain_mask_tile, span(e, "grain_pen_opacity_mask")};
    case 6:
        return {mask_store, grain_mask_tile, span(e, "grain_pen_subtractive_mask")};
    case 7: case 37:
        return {mask_store, grain_mask_tile, span(e, "grain_threshold_overwrite_mask")};
    // Clone methods share the form of their plain counterparts here: 12 and 14 paint into a mask
    // exactly as 8 does, with no clone tile.
    case 8: case 12: case 14: case 36:
        return {mask_store, grain_mask_tile, span(e, "grain_bandpass_opacity_mask")};
    case 9:
        return {mask_store, grain_mask_tile, span(e, "grain_bandpass_subtractive_mask")};
    case 10:
        return {mask_store, regular_mask_tile, span(e, "bandpass_subtractive_mask")};
    case 15:
        return {mask_store, regular_mask_tile, span(e, "mask_eraser")};
    case 21:
        return {mask_store, grain_mask_tile, span(e, "grain_threshold_subtractive_mask")};
    // The wet codes keep their wet store and tile in a mask, but the span is the empty one and no
    // line procedure is set.
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30:
        return {wet_store, grain_wet_tile, vector_nop};
    case 39:
        return {mask_store, regular_mask_tile, span(e, "pen_zbuf_mask")};
    case 41: case 42: case 43:
        return {pen_store, grain_tile, vector_nop};
    default: // 2, 11, 16 to 20, 31 to 34, 40 and every method without a mask form
        return {mask_store, regular_mask_tile, span(e, "pen_mask")};
    }
}

// The depth procedures of a depth mode (0 or unknown: none, and the depth
// store and tile procedures are left as they were).
void install_depth(brush_engine& e, method_binding& m, int mode, bool depth_well) {
    switch (mode) {
    case 1:
    case 2:
        m.depth_store = pen_depth_store;
        m.depth_tile = depth_well ? regular_clone_depth_tile : regular_tile;
        // Modes 1 and 2 differ only here, and only without a depth well: "vp_pen" against
        // "vp_pen_limit". With a well both run "vp_vector", which is paired with the clone depth
        // tile chosen above.
        m.depth_span = depth_well ? span(e, "vp_vector") : span(e, mode == 1 ? "vp_pen" : "vp_pen_limit");
        break;
    case 3:
        m.depth_store = pen_depth_store;
        m.depth_tile = grain_tile;
        m.depth_span = span(e, "vp_pen_grain");
        break;
    case 4:
    case 5:
        m.depth_store = clone_depth_store;
        m.depth_tile = regular_clone_depth_tile;
        m.depth_span = span(e, mode == 4 ? "vp_clone" : "vp_weaving");
        break;
    // The depth span is then null, since bind_pen_type cleared it before the call.
    default:
        break;
    }
}

vector_proc warp_of_clone_type(brush_engine& e, int type) {
    if (type == 7) return span(e, "bilinear_warpproc");
    if (type == 8) return span(e, "perspective_warpproc");
    if (type >= 2 && type <= 6) return span(e, "affine_warpproc");
    // Types 0, 1 and those above 8 have no warp, and the slot stays null.
    return nullptr;
}

// Watercolour brushes: the watercolour tools, and classic dabs with a wet
// method (22 to 29) outside image hoses; besides, classic dabs with the oil
// method and eraser dabs removing wet density.
bool wet_flag(const brush_def_record& b) {
    const int d = b.dab_type;
    const bool classic = d < 6 || d == 48 || d == 49 || d == 50 || d == 52;
    const bool watercolour = (d >= 26 && d <= 30) || (d >= 44 && d <= 46) ||
                             (classic && b.stroke_type != 3 && b.pen_type >= 22 && b.pen_type <= 29);
    // Method 30 is tested apart from 22 to 29 because it counts whatever the stroke type: a dab of
    // type 1 with stroke type 3 is wet with method 30 but not with method 24.
    return watercolour || (classic && b.pen_type == 30) || (d == 6 && b.pen_type == 23);
}

// The method's own procedures (codes outside 1..46 set nothing; some
// methods set only some of the colour pass's procedures and leave the rest
// as they were).
void install_method(brush_engine& e, const brush_def_record& b, method_binding& m, int method,
                    bool pixel_well) {
    const EngineContext& host = e.context;
    picture* target = *host.main_drawing_picture;
    // The context's picture pointer is followed for every method, so it must be set even when the
    // method never looks at the target. A null picture behind it counts as the canvas.
    const bool canvas_target = target == nullptr || target == *host.main_drawing_buffer;
    switch (method) {
    case 1:
        // The tile and the span switch to their clone forms together; one without the other would
        // mismatch what the tile supplies and what the span reads.
        install(m, {pen_store, pixel_well ? regular_clone_tile : regular_tile,
                    span(e, pixel_well ? "clone_flat_overwrite" : "flat_overwrite")});
        break;
    case 2:
        install(m, {pen_store, pixel_well ? regular_clone_tile : regular_tile,
                    span(e, pixel_well ? "clone_pen_opacity" : "pen_opacity")});
        break;
    case 3: install(m, {pen_store, regular_tile, span(e, "pen_subtractive")}); break;
    case 4: install(m, {grain_store(e), grain_tile, span(e, "grain_flat_opacity")}); break;
    case 5:
        // With a pixel well the grain clone tile goes with pen_store, even when the paper has
        // directional grain. Method 8 does the same.
        install(m, {pixel_well ? store_proc(pen_store) : grain_store(e),
                    pixel_well ? grain_clone_tile : grain_tile,
                    span(e, pixel_well ? "grain_clone_opacity" : "grain_pen_opacity")});
        break;
    case 6: install(m, {grain_store(e), grain_tile, span(e, "grain_pen_subtractive")}); break;
    case 7: install(m, {grain_store(e), grain_tile, span(e, "grain_threshold_overwrite")}); break;
    case 8:
        install(m, {pixel_well ? store_proc(pen_store) : grain_store(e),
                    pixel_well ? grain_clone_tile : grain_tile,
                    span(e, pixel_well ? "grain_clone_bandpass_opacity" : "grain_bandpass_opacity")});
        break;
    case 9: install(m, {grain_store(e), grain_tile, span(e, "grain_bandpass_subtractive")}); break;
    case 10: install(m, {pen_store, regular_tile, span(e, "bandpass_subtractive")}); break;
    // These are the spans that methods 2, 5, 1 and 8 use with a pixel well, here driven by
    // clone_store. Method 13, for example, takes entry 2, "clone_flat_overwrite", with the plain
    // clone tile.
    case 11: case 12: case 13: case 14: {
        static constexpr const char* kSpans[] = {"clone_pen_opacity", "grain_clone_opacity",
                                                 "clone_flat_overwrite",
                                                 "grain_clone_bandpass_opacity"};
        const bool grain = method == 12 || method == 14;
        install(m, {clone_store, grain ? grain_clone_tile : regular_clone_tile, span(e, kSpans[method - 11])});
        m.warp = warp_of_clone_type(e, b.clone_type);
        break;
    }
    case 15:
        // On the canvas, or with transparency preserved, the eraser works through the picture's
        // own span; on another target it goes through the mask store. The preserve flag is read
        // only when the target is not the canvas.
        if (canvas_target || *host.preserve_transparency)
            install(m, {pen_store, regular_tile, span(e, "pen_eraser")});
        else
            install(m, {pen_mask_store, regular_mask_tile, span(e, "mask_eraser")});
        break;
    case 16:
        install(m, {pen_store, regular_tile, span(e, "mask_colorize")});
        m.builds_color_ramp = true;
        break;
    case 17: case 31: case 32: case 33:
        m.store = store(e, "drop_store");
        // This replaces the depth store that install_depth may just have set, which is why the
        // method is installed after the depth mode. Tile and span keep their earlier values.
        m.depth_store = store(e, "drop_depth_store");
        break;
    case 18:
        m.store = clone_store;
        m.tile = drop_clone_tile;
        break;
    case 19: install(m, {pen_store, regular_tile, span(e, "pen_remove_density")}); break;
    case 20: install(m, {pen_store, regular_tile, span(e, "pen_increase_density")}); break;
    case 21: install(m, {grain_store(e), grain_tile, span(e, "grain_threshold_subtractive")}); break;
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: {
        static constexpr const char* kSpans[] = {
            "grain_wet_subtractive", "wet_remove_density", "wet_subtractive", "wet_LBM_buildup",
            "wet_LBM_cover", "wet_LBM_replace", "wet_LBM_add_dried_buildup",
            "wet_LBM_add_dried_cover", "wet_LBM_oil"};
        install(m, {wet_store, grain_wet_tile, span(e, kSpans[method - 22])});
        // Only these four codes have a line procedure; for the others the slot stays null from
        // bind_pen_type. Method 25, for instance, takes span entry 3, "wet_LBM_buildup", and the
        // line "WCRealWetBuildup".
        if (method == 22) m.line = e.procedure_names.lines.find("WCGrainyWetAbrasive");
        if (method == 24) m.line = e.procedure_names.lines.find("WCGrainyWetBuildup");
        if (method == 25) m.line = e.procedure_names.lines.find("WCRealWetBuildup");
        if (method == 26) m.line = e.procedure_names.lines.find("WCRealWetCover");
        break;
    }
    case 34: install(m, {pen_mask_store, regular_mask_tile, span(e, "pen_mask")}); break;
    case 35: install(m, {pen_mask_store, regular_mask_tile, span(e, "flat_mask_overwrite")}); break;
    case 36: install(m, {pen_mask_store, grain_mask_tile, span(e, "grain_bandpass_opacity_mask")}); break;
    case 37: install(m, {pen_mask_store, grain_mask_tile, span(e, "grain_threshold_overwrite_mask")}); break;
    case 38: install(m, {pen_mask_store, grain_mask_tile, span(e, "grain_pen_opacity_mask")}); break;
    case 39: install(m, {pen_mask_store, regular_mask_tile, span(e, "pen_zbuf_mask")}); break;
    case 40:
        install(m, {grain_store(e), grain_tile, span(e, "grain_colorize")});
        m.builds_color_ramp = true;
        break;
    case 41: case 42: case 43: case 44: case 45: {
        // Entries 0 and 3 are the same, so methods 41 and 44 bind alike here. They part in a mask,
        // where 44 falls to the default form.
        static constexpr const char* kSpans[] = {
            "grain_digital_wet_subtractive", "digital_wet_remove_density",
            "digital_wet_diffuse_subtractive", "grain_digital_wet_subtractive",
            "grain_marker_opacity"};
        install(m, {digital_wet_store, grain_digital_wet_tile, span(e, kSpans[method - 41])});
        break;
    }
    case 46: install(m, {pen_store, grain_tile, span(e, "pen_alpha_blend")}); break;
    default:
        break;
    }
}

} // namespace

// Returns the new binding and leaves the stroke's own alone; set_pen_type does the installing. The
// work starts from a copy of the installed binding because some methods fill only part of it.
method_binding bind_pen_type(brush_engine& e, const brush_def_record& b, const method_binding& installed) {
    method_binding m = installed;
    // These slots are set by only some methods and modes, so they are cleared first; otherwise a
    // warp or line from the previous brush would run with this one.
    m.line = nullptr;
    m.warp = nullptr;
    m.depth_span = nullptr;
    m.builds_color_ramp = false;
    const bool pixel_well = StrokeDynamics::get().use_pixel_well(b);
    const bool depth_well = StrokeDynamics::get().use_pixel_well_depth(e.context, b);
    const drawing_mask mask = BrushHost::get().main_drawing_mask();
    // A mask of a kind outside 1 to 4 is treated as no mask, and the brush is bound for the
    // picture.
    if (mask.present && mask.kind >= 1 && mask.kind <= 4) {
        // Into a mask: no depth and no eraser override.
        m.depth_store = nullptr;
        install(m, mask_form(e, b.pen_type));
    } else {
        install_depth(e, m, b.z_drawing_type, depth_well);
        install_method(e, b, m, b.pen_type, pixel_well);
        // The override comes after both installs so that it wins over the method's store, tile and
        // span and over the depth mode. A line procedure or ramp request from the method still
        // stands.
        if (b.dab_type == 6) {
            // The eraser chooses its kernels per pass (eraser_kernels).
            m.store = eraser_store;
            m.tile = eraser_tile;
            m.depth_store = nullptr;
            m.span = vector_nop;
            m.depth_span = nullptr;
        }
    }
    // Translation comes last, once the final span is known, so the tables above need only the
    // plain names. The depth and warp names used here are not in the translated list and pass
    // through unchanged.
    m.span = XLatVectorProc(e, m.span);
    m.depth_span = XLatVectorProc(e, m.depth_span);
    m.warp = XLatVectorProc(e, m.warp);
    return m;
}

void set_pen_type(IActiveBrushOwner& owner) { set_pen_type(owner.engine(), owner.brush()); }

void set_pen_type(brush_engine& e, ActiveBrush& brush) {
    brush_def_record& b = brush.bdef;
    // The flag is written into the brush's own definition, so it stays with the brush after the
    // bind.
    b.wet = wet_flag(b);
    const method_binding m = bind_pen_type(e, b, installed_method_binding(e.stroke));
    const drawing_mask mask = BrushHost::get().main_drawing_mask();
    // The same test as in bind_pen_type: the kernels are needed only when eraser_store was bound.
    if (b.dab_type == 6 && !(mask.present && mask.kind >= 1 && mask.kind <= 4)) {
        // The eraser's kernels, found once in the span registry.
        eraser_kernel_set& k = e.slots.eraser;
        // A slot still null is looked up again for the next eraser brush, so a kernel registered
        // late is picked up. Once found it is kept, and registering another under the same name
        // has no effect here.
        if (k.pen_eraser == nullptr) k.pen_eraser = span(e, "pen_eraser");
        if (k.mask_eraser == nullptr) k.mask_eraser = span(e, "mask_eraser");
        if (k.vp_pen_limit == nullptr) k.vp_pen_limit = span(e, "vp_pen_limit");
        if (k.wet_remove_density == nullptr) k.wet_remove_density = span(e, "wet_remove_density");
        if (k.digital_wet_remove_density == nullptr)
            k.digital_wet_remove_density = span(e, "digital_wet_remove_density");
    }
    // The ramp is built here because bind_pen_type gets the brush as const and only raises the
    // flag. It is ready before the binding that uses it goes live.
    if (m.builds_color_ramp) build_mask_table(brush.BSR);
    install_method_binding(e.stroke, m);
}

} // namespace Zantiq::Orvella::Brush
