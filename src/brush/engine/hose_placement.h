// The image hose's item placement: one item of the current nozzle stamped at
// a dab of an image-hose stroke, chosen by the dab's rank values, copied
// straight when it is neither turned nor scaled and through the affine
// stepper otherwise, and mixed into the picture by the stroke's pixel rules,
// or by its luminance into the channel or layer mask the stroke paints.
// The touched cells are saved for undo before any pixel changes.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "brush/engine/structured_clone.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

// The rank value that asks for the rank's next item in sequence.
constexpr int32_t kSequentialRank = int32_t(0x80000000u);

// The item a placement takes for three rank values (each the sequential
// marker or a 16.16 fraction 0 to 65535); sequential ranks step their
// counters in `nozzle` when `step` is set.
int hose_item_index(StructuredCloneParams& nozzle, int rank1, int rank2, int rank3, bool step);

// Stamps one item of the brush's stroke centred on `position` (two 16.16 values, horizontal then
// vertical) into `target`; `angle`'s low 16 bits turn it (65536 a whole
// turn) and `scale` (16.16) sizes it. True when it was placed (`out` then
// holds the target rectangle written, maybe empty after clipping); false,
// with nothing written, when there is no nozzle, the item lies outside the
// nozzle (stop alert 388) or outside the target, a buffer cannot be had, or
// a cell under it cannot be saved for undo.
bool structured_clone_store(brush_engine& engine, const ActiveBrush& brush, Zantiq::Orvella::Picture::picture* target, const int32_t* position,
                            int rank1, int rank2, int rank3, int angle, int scale, Rect* out,
                            bool step, StructuredCloneParams& nozzle);

// Writes `count` item pixels, already resampled, into `target`'s row `row`
// from `column`, clipped to the target, mixed as a placement mixes: with
// `tint` towards the brush's background colour by its grain (changing
// `span`), with `use_opacity` by the brush's opacity (both from the stroke's
// brush state `state`); with `mask_target`
// their luminance goes into the stroke's channel or layer mask instead. The
// rows are mixed in the engine's hose row buffers.
void output_image_hose_span(brush_engine& engine, const brush_state_record& state, Zantiq::Orvella::Picture::picture* target, uint32_t* span,
                            int column, int row, int count, bool mask_target, bool tint,
                            bool use_opacity);

// The transparent-layer pixel decoded for a coverage `d` (0 to 255): the
// colour as seen over white and the transparency it takes; false, touching
// nothing, when `d` is 0.
bool trans_mask_load(uint32_t word, int d, int16_t& t, int16_t& r, int16_t& g, int16_t& b);
// The word of a transparency and colour of that form.
uint32_t trans_mask_encode(int t, int r, int g, int b);

} // namespace Zantiq::Orvella::Brush
