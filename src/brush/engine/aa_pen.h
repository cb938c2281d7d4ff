// Anti-aliased pens: one size, angle and squeeze of the current dab kept at
// n x n sub-pixel phases, each phase a dab (a pen_header and its coverage
// bytes in a handle); how they are sized, allocated, filled and released.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::BrushDef {
class BrushDefinition;
}
namespace Zantiq::Orvella::Brush {

struct brush_engine;
struct speckle_set;

// The head of one dab; height x width coverage bytes follow, row by row.
struct pen_header {
    int16_t height;
    int16_t width;
    int16_t hot_spot_v; // the dab row placed on the stamp position
    int16_t hot_spot_h;
};

constexpr int kMaxPhases = 8;

struct aa_pen {
    int32_t radius;     // 16.16 pixels, times the smaller squeeze
    int32_t inverse[4]; // inverse orientation matrix (with several angle steps)
    int16_t profile;
    int16_t phases;     // per axis
    Handle dab[kMaxPhases * kMaxPhases]; // phase (i, j) at i * phases + j
};

// The dab of a handle and its coverage bytes.
inline pen_header* dab_header(Handle dab) { return reinterpret_cast<pen_header*>(*dab); }
inline unsigned char* dab_bytes(Handle dab) { return reinterpret_cast<unsigned char*>(*dab) + 8; }

// Allocates a pen of the current dab type for the radius and squezes (16.16)
// with `phases` phases per axis (1 to 8); `bytes` is set to the pen's size.
// Null, with nothing left allocated, when `brush`'s dab type has no pens,
// its radius or thinness is 0, or memory runs out.
aa_pen* allocate_aa_pen(const BrushDef::BrushDefinition& brush, int32_t radius, int32_t x, int32_t y,
                        int16_t phases, int32_t& bytes);
void dispose_aa_pen(aa_pen* pen);
// Rows, columns and hot spot of one phase's dab (phase offsets px, py in
// pixels) for `brush`; false when the dab type has no pens.
bool aa_pen_dab_shape(const BrushDef::BrushDefinition& brush, int32_t type, int32_t radius, int32_t x,
                      int32_t y, double px, double py, pen_header& head);

// What filling pens reads besides its arguments: the variant, the
// static-bristle point set, the number of angle steps of the set and the
// size of the captured dab's picture. A pen-set build takes them on the
// calling thread before its pens are filled on worker threads, and keeps
// them unchanged while they are.
struct pen_fill_inputs {
    const BrushDef::BrushDefinition* variant = nullptr;
    const speckle_set* speckles = nullptr;
    int16_t angle_steps = 1;
    int32_t picture_width = 0, picture_height = 0;
};
// Engine `e`'s as they are now for `variant` (its point set, its pen set's
// angle steps and its context's pen picture).
pen_fill_inputs current_pen_fill_inputs(const brush_engine& e, const BrushDef::BrushDefinition& variant);

// Fills an allocated pen: circular and eraser dabs from the brush's profile,
// computed elliptic dabs, single pixels, static-bristle speckles (`scale`:
// the pen's size relative to the brush radius) and thick particle discs (where
// `angle` carries the disc's peak coverage, 255 x 65536 full). Reads nothing
// of the engine but `inputs`.
void make_aa_pen(aa_pen** pen, Handle* captured, int32_t radius, int32_t angle, int32_t x,
                 int32_t y, int16_t phases, const uint8_t* water, int32_t scale,
                 const int32_t forward[4], const int32_t inverse[4], bool squeezed,
                 const pen_fill_inputs& inputs);

// The single-dab fills below read engine `e`'s current inputs for `brush`.
// One circular dab for the radius, angle, squeezes and phase offsets (16.16).
void compute_circular_pen_dab(const brush_engine& e, const BrushDef::BrushDefinition& brush, Handle dab,
                              Handle* captured, int32_t radius, int32_t angle, int32_t x, int32_t y,
                              int32_t phase_x, int32_t phase_y, const uint8_t* water,
                              const int32_t forward[4], bool active);
// One static-bristle dab (speckles of the point set) for the radius, phase
// offsets and size relative to the brush radius (16.16); digital-wet
// methods get two levels, 0 and 65.
void fill_static_bristle_dab(const brush_engine& e, const BrushDef::BrushDefinition& brush, Handle dab,
                             int32_t radius, int32_t phase_x, int32_t phase_y, int32_t scale);
// One computed elliptic dab: a hard core with a Gaussian fall-off.
void compute_psstyle_dab(const brush_engine& e, const BrushDef::BrushDefinition& brush, Handle dab,
                         int32_t radius, int32_t angle, bool preview);

} // namespace Zantiq::Orvella::Brush
