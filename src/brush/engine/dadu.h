// The affine stepper that draws a rotated and scaled clip of a picture (an
// image-hose nozzle item) into a picture: Prepare sets the forward
// (destination to source) and inverse matrices and the rotated corners,
// RotatePictureClip scans the rotated rectangle row by row and hands each
// row to the image hose's span output.
#pragma once

#include "brush/engine/structured_clone.h"

#include <cstdint>

#include "brush/engine/brush_state.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// (x, y) -> (a·x + b·y + tx, c·x + d·y + ty), 16.16 throughout; each
// product is formed in double as value·value/65536 and truncated.
struct Affine {
    int32_t a = 0, b = 0, tx = 0;
    int32_t c = 0, d = 0, ty = 0;
    int32_t zero[2] = {0, 0};

    void TransformPoint(int* dst, const int* src) const;
};

struct FixedPoint {
    int32_t x = 0, y = 0;
};

// Where the stepper reads and writes. The default samples the source's
// colour plane bilinearly (whole 16.16 values naming pixels, edges held),
// from the engine's hose copy when the source is its nozzle, or its own mip
// levels, and mixes each row into the destination's colour plane as the
// image hose's placement mixes (output_image_hose_span).
class IHoseClipHost {
public:
    virtual ~IHoseClipHost() = default;
    // A sample of the source with its mask byte at a 16.16 position.
    virtual uint32_t sample_alpha(brush_engine& engine, Zantiq::Orvella::Picture::picture* source, int32_t u,
                                  int32_t v);
    // Through the source's mip levels at `level` (16.16 log2 of the
    // reduction), for nozzle item `item`; false when it has none. By
    // default the source's own pyramid answers.
    virtual bool sample_mip(Zantiq::Orvella::Picture::picture* source, int32_t u, int32_t v, int32_t level, int item, uint32_t* out);
    virtual bool has_mips(Zantiq::Orvella::Picture::picture* source);
    // Mixes `count` pixels of `row` into (h, v) of `dest`; a count of zero
    // or less draws nothing, mixed by the stroke's brush state. The flags: a
    // mask target, the tint, the opacity.
    virtual void output_image_hose_span(brush_engine& engine, const brush_state_record& state,
                                        Zantiq::Orvella::Picture::picture* dest, const uint32_t* row, int h,
                                        int v, int count, bool mask_target, bool tint, bool use_opacity);
};
using HoseClipHost = Registered<IHoseClipHost>;

class Dadu {
public:
    int32_t src_x = 0, src_y = 0;
    int32_t dst_x = 0, dst_y = 0;
    int32_t scale_x = 0x10000, scale_y = 0x10000;
    int32_t angle = 0; // 1/65536 of a turn
    Affine forward;
    Affine inverse;
    FixedPoint corner[4]; // top, right, bottom, left vertex of the rotated clip

    // Sets the stepper up for the clip `item` (top, left, bottom, right in
    // the source) whose point (src_x, src_y) lands on (dst_x, dst_y), scaled
    // (at least 1/256) and turned; answers the destination bounds.
    Rect Prepare(const Rect& item, int dst_x, int dst_y, int src_x, int src_y, int scale, int angle);
    void SetDabcd(const Rect& item);
    // Draws the prepared clip of `source` into `dest`. The four points repeat
    // those given to Prepare and are not used again; the engine, the brush
    // state and the flags pass through to the sampling and the span output.
    void RotatePictureClip(brush_engine& engine, const brush_state_record& state, Zantiq::Orvella::Picture::picture* dest, Zantiq::Orvella::Picture::picture* source,
                           const Rect& item, int, int, int, int, int scale, int angle, bool flag1,
                           bool flag2, bool flag3, int item_index,
                           const StructuredCloneParams& params);
    // Both matrices again from the stored points, scales and angle, with
    // the horizontal and vertical scales applied separately.
    void ComputeAffineMatrices();
};

} // namespace Zantiq::Orvella::Brush
