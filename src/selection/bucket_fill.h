// What a paint-bucket click fills when the seed decides: the colour fill
// (tolerance, feather, anti-aliasing, lock-out colour, transparent seeds on a
// layer matched by transparency) and the cel fill up to line art, each a
// region search followed by the matching painter; and the same searches in
// the current channel's values, which take the fill's luminance.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "selection/region_paint.h"
#include "selection/seed_fill.h"

namespace Zantiq::Orvella::Selection {

struct BucketSettings {
    int16_t layer_to_fill = 0; // 0 the image, 1 cel (up to line art)
    int16_t fill_tolerance = 32;
    int16_t fill_feather = 0;
    bool fill_antialias = true;
    uint32_t lockout_pix = 0;
    bool do_lockout = false;
    int32_t mask_threshold = 0; // 16.16 fraction, 0..65536
    bool preserve_transparency = false;
};

enum class BucketResult {
    filled,
    locked_out,     // the seed has the lock-out colour: nothing filled
    not_started,    // no memory for the search or the fill source failed
    stopped_filled, // the user stopped the search; what was found is filled
    outside,        // the seed lies outside the channel's values: nothing filled
};

// Searches from (x, y) in `target` (picture coordinates, clamped into it)
// and paints the region with `source`. `limit` bounds the search (null: the
// whole target). A search that could not finish for want of memory paints
// nothing. `painted` (when given) gets the bounds of the filled region.
BucketResult bucket_region_fill(Picture::canvas* c, Picture::picture* target, int x, int y, const BucketSettings& settings,
                                FillSource& source, SearchControl& control, const Rect* limit = nullptr,
                                Rect* painted = nullptr);

// The colour search (or, with `layer_to_fill` 1, the cel search over the
// canvas's selection byte) from canvas point (x, y) in the values of
// `channel`, then the plain fill of the region with the source's luminance.
// Tolerance, feather and anti-aliasing choose the exact or the tolerance
// match of the values; nothing is feathered or widened. The search stays in
// the channel's area: a seed outside it fills nothing.
BucketResult bucket_channel_fill(Picture::canvas* c, const ChannelTarget& channel, int x, int y,
                                 const BucketSettings& settings, FillSource& source, SearchControl& control,
                                 const Rect* limit = nullptr, Rect* painted = nullptr);

} // namespace Zantiq::Orvella::Selection
