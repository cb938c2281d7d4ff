// The per-pixel weights Colour Overlay and Dye Concentration take from their
// source: the paper grain, the image's or the clone source's luminance, or a
// channel of the canvas's channel list.
#pragma once

#include "rip/rip_forward.h"

#include <cstdint>
#include <functional>
#include <vector>

struct user_mask;
struct Rect;

namespace Zantiq::Orvella::Effects {

// The sources, as both effects number them; 6 and above name channel number
// source - 5 and are worked as kWeightFromChannel.
inline constexpr int16_t kWeightUniform = 1, kWeightFromPaper = 2, kWeightFromImage = 3,
                         kWeightFromCloneSource = 4, kWeightFromChannel = 5;

// Where a run's weights come from, found once before its first row.
struct DyeWeightSource {
    int16_t from = kWeightUniform;
    user_mask* channel = nullptr; // a canvas or layer channel, or a layer mask
    bool maskBytes = false;       // the pixels' own top bytes
};

enum class DyeChannelLookup { kFound, kMissing, kWrongKind };

// The channel of list number `number` (1 and up; 0 never exists) into
// `source`, working it as kWeightFromChannel.
DyeChannelLookup find_dye_weight_channel(int number, DyeWeightSource& source);

// Whether a clone source picture is set.
bool is_clone_source_exist();

// The weights of `width` pixels at (row, left) of a target placed at
// (originH, originV) in the document; `pixels` are the row's own. `spare`
// holds at least `width` words for the clone source's. Nothing for the
// uniform source; false when the channel's store fails.
bool fill_dye_weights(const DyeWeightSource& source, int16_t originH, int16_t originV, int row, int left, int width,
                      const uint32_t* pixels, uint8_t* weights, std::vector<uint32_t>& spare);

class IEffectArguments;

// Reworks the target's rows of `rect` within the selection (see
// change_rows_within_selection), each by `work(pixels, weights, count)` on a
// run of the row (the whole row, or each tile's piece of it where no
// selection is put back) with the run's weights from `source` (null weights
// for the uniform source), under the
// progress report of `title`. False, nothing changed, without the
// subtractive tables or (after alert 11) the memory for a row; else as
// change_rows_within_selection answers.
bool change_rows_by_dye_weights(const IEffectArguments& a, RIP::IPictureDatabase* db, const Rect& rect,
                                bool maskBySelection, const DyeWeightSource& source, short title,
                                const std::function<void(uint32_t* row, const uint8_t* weights, int count)>& work);

} // namespace Zantiq::Orvella::Effects
