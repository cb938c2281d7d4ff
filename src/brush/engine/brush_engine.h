// Start-up and shut-down of the brush engine, its scratch buffers (sized by
// the dab last built), and the setters that push the current grain, opacity
// and colours into the brush state.
#pragma once

#include <cstdint>

#include "brush/engine/engine_context.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::RIP {
class IRIP;
} // namespace Zantiq::Orvella::RIP

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// Number of well slots of the pixel wells.
constexpr int kWellSlots = 24;

// The raster store the engine was started with.
extern Zantiq::Orvella::RIP::IRIP* rip;

// The engine's scratch buffers: engine-wide blocks, null until the first
// allocate_brush_buffers, and per-thread buffers, one entry per OpenMP
// thread (`threads` of them), indexed by thread number.
struct brush_buffers {
    Ptr clone_buf2 = nullptr;
    Ptr wellbuf[kWellSlots] = {};
    Ptr wellbuf2[kWellSlots] = {};
    Ptr wellbuf_depth[kWellSlots] = {};
    Ptr wellbuf2_depth[kWellSlots] = {};
    Ptr grain_buf_1 = nullptr;
    Ptr grain_buf_2 = nullptr;
    uint32_t** clone_buffers = nullptr;
    unsigned char** clone_composite_buffers = nullptr;
    unsigned char** grain_buffers = nullptr;
    int threads = 0;
};

// Start-up of the engine `owner` holds, over its brush: false when the
// engine cannot start (later steps are not run): the speckle point set must
// be found in the application's resource file (the context's main_rsrcid),
// every collected medium must start (brush/engine/brush_media.h), and the
// media tools' registry must be made. The registry is not released at
// shut-down, which releases the engine's per-thread records and the colour
// ramp of `brush`.
bool BrushEngine_brush_init(Zantiq::Orvella::RIP::IRIP& store, IActiveBrushOwner& owner);
void BrushEngine_brush_terminate(brush_engine& engine, ActiveBrush& brush);

// Bytes the engine-wide buffers of `engine` take at its pen set's current
// dimensions (the per-thread buffers not counted).
uint64_t compute_brush_buffers_size(const brush_engine& engine);
// Releases and re-makes every buffer of `engine` at its pen set's
// clone-buffer size and well rectangle. A block the memory manager cannot
// give stays null; false (everything released) only when a heap allocation
// fails.
bool allocate_brush_buffers(brush_engine& engine);
void deallocate_brush_buffers(brush_engine& engine);

// False when a stroke of engine `e` with `brush` would need a clone or grain
// buffer that is missing (callers refuse the stroke with alert 11); asked
// before the stroke takes the brush.
bool test_brush_buffers_allocated(const brush_engine& e, const ActiveBrush& brush);

// Grain slider g (16.16, 0..1) mapped into the variant's grain range;
// opacity o (16.16); into the state record of the brush a stroke paints with.
void set_brush_state_grain(const brush_def_record& brush, brush_state_record& state, int g);
// The grain g (16.16) itself, with its scaled forms, outside the range.
void store_brush_state_grain(brush_state_record& state, int g);
void set_brush_state_opacity(brush_state_record& state, int o);
// The same into a brush's state, with the brush's variant; colours as
// 32-bit pixels.
void set_brush_state_grain(ActiveBrush& brush, int g);
void set_brush_state_opacity(ActiveBrush& brush, int o);
void set_brush_state_cur_color(ActiveBrush& brush, uint32_t c);
void set_brush_state_bkg_color(ActiveBrush& brush, uint32_t c);

// After the current colour of `brush` changed: the colourising methods'
// ramp is rebuilt, the media tools take the new colour and, for a media dab
// type, are set up again with it; the mixer wells are invalidated unless a
// stroke preview is being drawn.
void brush_color_change(brush_engine& e, ActiveBrush& brush);

} // namespace Zantiq::Orvella::Brush
