// What the airbrush and the spatter tools share: the variant's spray
// settings beyond brush_def_record, the engine's colour and depth pass
// switches, and the painting of one tile of the target (made writable and
// saved for undo first, wrapped as rows of pixels or mask bytes, with the
// selection the drop is weighed by).
#pragma once

#include <cstdint>

#include "brush/engine/brush_forward.h"
#include "brush/engine/pen_store.h"
#include "picture/picture_forward.h"
#include "utility/pixel.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Brush {

// Fields of the current variant the spray tools read; the brush definition
// code fills them beside brush_def_record.
struct spray_settings {
    float spread = 0.5f;            // the cone's half-angle, radians
    float flow = 10.0f;             // drops per segment at full flow
    float min_flow = 0.0f;          // 0..1
    int16_t flow_animator = 1;
    float direction_flow = 0.0f;
    int16_t jitter_animator = 1;
    float direction_jitter = 0.0f;
    int16_t feature_size_animator = 1;
    float direction_feature = 0.0f;
    float feature_size_jitter = 0.0f;
    bool feature_size_audio = false; // the feature size follows an audio expression
    float wetness = 0.0f;           // water a particle leaves in a pigment layer
    float bleed = 0.0f;             // how much of the colour beneath a streak takes up
    // The engine's passes: colour, and depth (impasto).
    bool draw_color = true;
    bool draw_depth = false;
};
extern spray_settings spray_def;

// Bits of brush_def_record::behavior_flags the spray tools read beyond the
// engine's own.
enum : int32_t {
    kBehaviorJitterInvert = 1 << 7,
    kBehaviorFeatureInvert = 1 << 14,
    kBehaviorFlowInvert = 1 << 15,
};

// Where a drop lands: 0 colour tiles, 1 the pigment and wetness buffers of
// a pigment layer, 2 the current mask or channel, 4 the depth plane.
enum SprayTileKind : int16_t {
    kSprayColor = 0,
    kSprayPigment = 1,
    kSprayMask = 2,
    kSprayDepth = 4,
};

// One tile opened for painting. Rows are `stride` elements apart; only the
// part inside the target (`width` x `height`) may be painted.
struct spray_tile {
    uint32_t* pixels = nullptr;   // 32-bit colour (or mask-in-top-byte) tile
    uint8_t* mask8 = nullptr;     // 8-bit mask tile
    uint32_t* depth = nullptr;    // depth plane tile (low 16 bits per pixel)
    uint32_t* pigment = nullptr;  // pigment buffer: three 10-bit channels
    float* wetness = nullptr;     // wetness buffer
    int width = 0, height = 0, stride = 0;
    int left = 0, top = 0;        // picture coordinates of the tile's corner
    bool top_byte = false;        // paint the top byte of 32-bit pixels
    // Selection the weight is multiplied by, or null; read at (pixel +
    // sel_x, pixel + sel_y) in the canvas's coordinates.
    Zantiq::Orvella::Picture::picture* selection = nullptr;
    int sel_x = 0, sel_y = 0;
    // The pigment layer's buffer planes whose cells are held while the tile
    // is painted.
    Zantiq::Orvella::RIP::IPictureDatabase* held[2] = {nullptr, nullptr};
    // The brush state of the stroke painting the tile: its selection mode
    // and pigment absorption table.
    const Zantiq::Orvella::Brush::brush_state_record* state = nullptr;
    // Its variant, whose dab type the pixels mix with; set with the state by
    // the walk that opens the tile (without both the colour and depth are
    // left as they are).
    const Zantiq::Orvella::Brush::brush_def_record* brush = nullptr;
};

// The tile kind of a drop: depth pass, mask or channel being painted, a
// pigment layer (when `pigment_allowed`), else colour.
SprayTileKind choose_spray_tile_kind(bool depth_pass, Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* stroke_canvas,
                                     bool pigment_allowed);

// The walk type of pen_store for a tile kind.
int16_t spray_walk_type(SprayTileKind kind);

// Makes the tile of the walk writable (saved for undo when the stroke keeps
// undo) and wraps it into `out`. False when the tile cannot be had or saved:
// it is then left unpainted.
bool open_spray_tile(SprayTileKind kind, bool depth_pass, Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* stroke_canvas,
                     Zantiq::Orvella::Brush::tileinfo* info, spray_tile& out);
// Releases an opened tile; with `painted` marks its tiles changed.
void close_spray_tile(Zantiq::Orvella::Brush::tileinfo* info, spray_tile& t, bool painted);

// The weight w (16.16) after the selection at tile pixel (x, y): unchanged
// without a selection or when the tile's stroke ignores it.
int spray_selection_weight(const spray_tile& t, int x, int y, int w);

// Reads the selection byte of the canvas at (x, y); 255 outside it.
uint8_t spray_selection_value(Zantiq::Orvella::Picture::picture* selection, int x, int y);

// Writes weight w (16.16) of `colour` into tile pixel (x, y) by the tile's
// mode: mask byte, mask tile, depth plane or colour.
void spray_write(spray_tile& t, int x, int y, CPixel colour, int w, bool depth_pass);

// The origin of a layer in its canvas (0 for the canvas itself).
void spray_target_origin(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* stroke_canvas, int& x, int& y);

// Clone colour at picture position (x, y) of the target when variant
// `brush` samples its colour from the clone source of `context` (the engine
// context of the stroke) and that source exists, mapped through `engine`'s
// clone mapping; else `fallback`.
CPixel spray_clone_color(const Zantiq::Orvella::Brush::brush_engine& engine,
                         const Zantiq::Orvella::Brush::EngineContext& context,
                         const Zantiq::Orvella::Brush::brush_def_record& brush, float x, float y,
                         CPixel fallback);

// A 16.16 value of a float, capped at 2^31 - 1.
int spray_fixed_cap(double v);

} // namespace Zantiq::Orvella::Brush
