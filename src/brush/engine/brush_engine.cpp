#include "brush/engine/brush_engine.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/method_table.h"
#include "brush/kernels/span_procs.h"
#include "brush/engine/stroke_dynamics.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <new>

#include "brush/engine/brush_media.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/speckles.h"
#include "platform/classic/memory.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::Brush {

RIP::IRIP* rip = nullptr;

namespace {

// The engine's buffers are mapped blocks: the largest are sized for four
// times the largest brush and only the part a dab uses is ever touched.
void release_block(Ptr& p) {
    Utility::DisposeMappedBlock(p);
    p = nullptr;
}

Ptr new_block(int bytes) {
    return static_cast<Ptr>(Utility::FullNewMappedBlock(bytes));
}

// The area of the well rectangle; an inverted rectangle has none.
int64_t well_area(const built_pen_set& pens) {
    const Rect& r = pens.wellbuf_rect;
    const int64_t h = int64_t(r.bottom) - r.top, w = int64_t(r.right) - r.left;
    return h > 0 && w > 0 ? h * w : 0;
}

// A block size, or -1 (no block) when it does not fit the memory manager.
int block_bytes(int64_t n) { return n >= 0 && n <= INT32_MAX ? int(n) : -1; }

template <class T>
void release_per_thread(T**& array, int threads) {
    if (array) {
        for (int t = 0; t < threads; ++t)
            Utility::DisposeMappedBlock(array[t]);
        delete[] array;
    }
    array = nullptr;
}

// Zeroed buffers: large ones come as fresh pages that are only touched where
// a dab uses them, where zeroing each in full would touch them all (the
// dynamic stamp's buffers are sized for four times the largest brush).
template <class T>
T** make_per_thread(int threads, size_t count) {
    T** array = new T*[size_t(threads)]();
    for (int t = 0; t < threads; ++t) {
        array[t] = static_cast<T*>(Utility::NewMappedBlock(std::max<size_t>(count, 1) * sizeof(T)));
        if (array[t] == nullptr) {
            for (int u = 0; u < t; ++u)
                Utility::DisposeMappedBlock(array[u]);
            delete[] array;
            throw std::bad_alloc();
        }
    }
    return array;
}

// The five values derived from a 16.16 amount: each product truncated to 32
// bits, then rounded down to 16 bits.
uint16_t scaled(double factor, int value) {
    const uint32_t t = uint32_t(int64_t(std::trunc(factor * double(value))));
    return uint16_t((t + 32768u) >> 16);
}

} // namespace

bool BrushEngine_brush_init(RIP::IRIP& store, IActiveBrushOwner& owner) {
    rip = &store;
    brush_engine& e = owner.engine();
    if (!install_speckle_fpu(e)) return false;
    // Every medium puts its tools, procedures and service slots into the
    // engine's registries; then the tools' instances are made. Without memory
    // for them the engine can't start.
    if (!register_brush_media(e)) return false;
    if (!CBrushInit(e)) return false;
    // The owner's current variant starts as a plain circular colour dab.
    ActiveBrush& brush = owner.brush();
    brush_def_record& b = brush.bdef;
    b.version_number = 0;
    b.variant_name[0] = 0;
    b.dab_type = 0;
    b.dab_flags = 0;
    b.brush_source = 0;
    b.stroke_type = 0;
    b.pen_type = 0;
    b.behavior_flags = 0;
    b.pen_control_flags = 0;
    b.radius = 4.0f;
    b.min_radius_fraction = 1.0f;
    b.radius_log = 1.01f;
    b.thinness = 1.0f;
    // The engine's own procedures go into their registries and slots before
    // the method table looks them up for that brush.
    install_stroke_dynamics(e);
    register_engine_procs(e);
    // The subtractive kernels read the core library's colour-mix tables
    // (absent until they are loaded; those kernels then paint nothing).
    install_colormix_tables(brush.BSR);
    set_pen_type(e, brush);
    InitDeformableMediaWeights(e);
    allocate_store_contexts(e);
    return true;
}

void BrushEngine_brush_terminate(brush_engine& engine, ActiveBrush& brush) {
    dispose_store_contexts(engine);
    // The colour ramp lives in the brush state.
    dispose_mask_table(brush.BSR);
}

uint64_t compute_brush_buffers_size(const brush_engine& engine) {
    const built_pen_set& pens = engine.pens;
    const uint64_t area = uint64_t(well_area(pens));
    const uint64_t h = uint64_t(pens.clone_buf_height > 0 ? pens.clone_buf_height : 0);
    const uint64_t cw = uint64_t(pens.clone_buf_width > 0 ? pens.clone_buf_width : 0);
    return 384 * area + 5 * h * cw + (h + 2) * (cw + 2) + 768;
}

void deallocate_brush_buffers(brush_engine& engine) {
    brush_buffers& b = engine.buffers;
    release_block(b.clone_buf2);
    for (int i = 0; i < kWellSlots; ++i) {
        release_block(b.wellbuf[i]);
        release_block(b.wellbuf2[i]);
        release_block(b.wellbuf_depth[i]);
        release_block(b.wellbuf2_depth[i]);
    }
    release_block(b.grain_buf_1);
    release_block(b.grain_buf_2);
    release_per_thread(b.clone_buffers, b.threads);
    release_per_thread(b.clone_composite_buffers, b.threads);
    release_per_thread(b.grain_buffers, b.threads);
    b.threads = 0;
}

bool allocate_brush_buffers(brush_engine& engine) {
    deallocate_brush_buffers(engine);
    brush_buffers& b = engine.buffers;
    const built_pen_set& pens = engine.pens;
    // Negative dimensions are taken as empty.
    const int h = pens.clone_buf_height > 0 ? pens.clone_buf_height : 0;
    const int w = pens.clone_buf_width > 0 ? pens.clone_buf_width : 0;
    const int well_bytes = block_bytes(well_area(pens) * 4);
    const int64_t cells = int64_t(h) * w;
    b.clone_buf2 = new_block(block_bytes(cells * 4));
    for (int i = 0; i < kWellSlots; ++i) {
        b.wellbuf[i] = new_block(well_bytes);
        b.wellbuf2[i] = new_block(well_bytes);
        b.wellbuf_depth[i] = new_block(well_bytes);
        b.wellbuf2_depth[i] = new_block(well_bytes);
    }
    b.grain_buf_1 = new_block(block_bytes(int64_t(h + 2) * (w + 2)));
    b.grain_buf_2 = new_block(block_bytes(cells));
    const int threads = omp_get_max_threads();
    try {
        b.threads = threads;
        b.clone_buffers = make_per_thread<uint32_t>(threads, size_t(h) * size_t(w));
        b.clone_composite_buffers = make_per_thread<unsigned char>(threads, size_t(w) * 16 + 8);
        b.grain_buffers = make_per_thread<unsigned char>(threads, size_t(w));
    } catch (const std::bad_alloc&) {
        deallocate_brush_buffers(engine);
        return false;
    }
    return true;
}

void set_brush_state_grain(const brush_def_record& b, brush_state_record& s, int g) {
    const double lo = b.min_grain, hi = b.max_grain;
    store_brush_state_grain(
        s, int(int64_t(std::trunc((lo + double(g) / 65536.0 * (hi - lo)) * 65536.0 + 0.5))));
}

void store_brush_state_grain(brush_state_record& s, int grain) {
    s.grain_scale_16447 = scaled(16447, grain);
    s.grain_scale_516 = scaled(516, grain);
    s.grain_scale_258 = scaled(258, grain);
    s.grain_scale_257 = scaled(257, grain);
    s.grain_word = uint16_t(grain < 65536 ? grain : 65535);
    s.grain = grain;
}

void set_brush_state_opacity(brush_state_record& s, int o) {
    s.opacity_scale_16447 = scaled(16447, o);
    s.opacity_scale_516 = scaled(516, o);
    s.opacity_scale_258 = scaled(258, o);
    s.opacity_scale_257 = scaled(257, o);
    s.opacity_word = uint16_t(o < 65536 ? o : 65535);
    s.opacity = o;
}

void set_brush_state_grain(ActiveBrush& brush, int g) { set_brush_state_grain(brush.bdef, brush.BSR, g); }
void set_brush_state_opacity(ActiveBrush& brush, int o) { set_brush_state_opacity(brush.BSR, o); }
void set_brush_state_cur_color(ActiveBrush& brush, uint32_t c) { brush.BSR.cur_color = c; }
void set_brush_state_bkg_color(ActiveBrush& brush, uint32_t c) { brush.BSR.bkg_color = c; }

void brush_color_change(brush_engine& e, ActiveBrush& brush) {
    // The colourising methods read the ramp from the background to the
    // current colour.
    const int method = brush.bdef.pen_type;
    if (method == 16 || method == 40) build_mask_table(brush.BSR);
    // The media tools paint in the brush state's main colour.
    if (glbCBrush && *glbCBrush) (*glbCBrush)->color = brush.BSR.cur_color;
    if (brush.bdef.dab_type >= 8) e.brushes.SetUpAllBrushes(brush);
    const bool previewing = EngineVariantHost::get().doing_stroke_preview();
    if (!previewing) MixerBrushWells::get().invalidate_wells();
}

bool test_brush_buffers_allocated(const brush_engine& e, const ActiveBrush& brush) {
    const brush_def_record& b = brush.bdef;
    const store_proc current = e.stroke.binding.store;
    const bool classic = b.dab_type < 8 && b.stroke_type != 3;
    const bool grain_store = current == &dirgrain_store;
    const bool clone_stores = current == &clone_store || current == &clone_depth_store;
    if (e.buffers.clone_buffers == nullptr && classic && (grain_store || clone_stores)) return false;
    if (e.buffers.clone_buf2 != nullptr) return true;
    if (classic && grain_store && brush.BSR.use_second_grain_buffer) return false;
    return true;
}

} // namespace Zantiq::Orvella::Brush
