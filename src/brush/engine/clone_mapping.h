// The clone mapping: which source position every destination position of a
// cloning brush reads. The host's control points (none, one pair, two or
// three pairs, four corners) are turned into a whole-pixel offset, an affine
// map, or a bilinear or perspective quad-to-quad map by
// refigure_clone_mapping; the point mappings and the span fetchers and warp
// procedures read it while dabs are stamped.
#pragma once

#include "brush/engine/brush_state.h"

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

struct VectorBrushMessage;
struct brush_state_record;
struct brush_engine;

// Clone types (the variant's clone type).
enum : int {
    kCloneNoOffset = 0,
    kCloneNormal = 1,
    kCloneRotateScale = 2,
    kCloneScale = 3,
    kCloneRotate = 4,
    kCloneRotateMirror = 5,
    kCloneRotateScaleShear = 6,
    kCloneBilinear = 7,
    kClonePerspective = 8,
};
// Clone flags: kCloneObeySourceSelection (1) and kCloneCopySourceSelection
// (2) of the brush state, and the tiling of four-point maps.
enum : int {
    kClone4PtTiling = 4,
};

// The control points and offsets the cloning tools keep, and the clone type
// and flags of the current variant. The engine reads it and writes only the
// four offsets.
struct clone_control_state {
    int16_t clone_type = 0;
    int16_t clone_flags = 0;
    int16_t clone_max = 0;      // pairs the clone type needs (0 to 4)
    int16_t clone_cnt = 0;      // destination points placed so far
    int16_t clone_awaiting = 0; // non-zero while points are being placed
    int16_t clone_org_h[4] = {}, clone_org_v[4] = {};   // source points
    int16_t clone_dest_h[4] = {}, clone_dest_v[4] = {}; // destination points
    double clone_src[8] = {};  // source quad: x, y of corners 0 to 3
    double clone_dest[8] = {}; // destination quad
    int16_t clone_delta_h = 0, clone_delta_v = 0;
    int16_t master_clone_delta_h = 0, master_clone_delta_v = 0;
};
// The engine's clone_control points at the tools' record (the host points
// it at its own; the engine's until then).

// The mapping (written only by refigure_clone_mapping and
// set_identity_mapping): the affine u = a·x + c·y + e, v = b·x + d·y + f,
// the quad coefficients (destination quad to square, square to source
// quad) and the winding of the destination quad.
struct clone_mapping_state {
    double affine[6] = {1, 0, 0, 1, 0, 0};
    double coef1[9] = {};
    double coef2[9] = {};
    int32_t bilinear_ccw = 0;
};

// The engine's mapping from its control points.
void refigure_clone_mapping(brush_engine& engine);
void set_identity_mapping(brush_engine& engine);

// 16.16 destination point (x then y) to a 16.16 source point through the
// engine's mapping.
void map_clone_fixed(const brush_engine& engine, const int* src, int* dst);
// Whole-pixel forms.
void map_clone_short(const brush_engine& engine, short h, short v, Point* out);
void map_clone_short_short(const brush_engine& engine, short h, short v, short* out_h,
                           short* out_v);
void map_clone_point(const brush_engine& engine, const Point* in, Point* out);

// How clone pixels are sampled: a bilinear blend of the 2 x 2 pixels around
// the 16.16 position, pixel centres lying at half-pixel positions. The
// headless default reads the picture's colour plane, a pattern wrapping
// and any other picture taking its nearest edge pixels.
class ICloneSampler {
public:
    virtual ~ICloneSampler() = default;
    virtual uint32_t sample(Picture::picture* source, int32_t u, int32_t v);
};
using CloneSampler = Registered<ICloneSampler>;
// That blend over a picture's colour plane; a pattern wraps, any other
// picture holds its edge pixels. 0 when the picture has no colour plane.
uint32_t sample_picture_bilinear(Picture::picture* p, int32_t u, int32_t v);
// The same sample of a plain (not repeating) picture held in memory as
// `width` x `height` row-major words.
uint32_t sample_words_bilinear(const uint32_t* words, int width, int height, int32_t u, int32_t v);

// `count` clone pixels for the destination pixels (h, v), (h + 1, v), ...
// from the clone source. A position outside a source that is not a pattern
// is not sampled: the output pixel's mask byte is set to 255. Nothing is
// written without a clone source.
void get_affine_clone_span(const brush_engine& engine, short h, short v, short count,
                           uint32_t* out);
void get_perspective_clone_span(const brush_engine& engine, short h, short v, short count,
                                uint32_t* out);
void get_bilinear_clone_span(const brush_engine& engine, short h, short v, short count,
                             uint32_t* out);

// The warp procedures: the span's destination pixels are copied into its
// clone row first, then the clone pixels are fetched over them through the
// clone mapping of the span's engine (none: the copy stays).
void affine_warpproc(VectorBrushMessage* msg, brush_state_record* state);
void perspective_warpproc(VectorBrushMessage* msg, brush_state_record* state);
void bilinear_warpproc(VectorBrushMessage* msg, brush_state_record* state);

} // namespace Zantiq::Orvella::Brush
