/*
 * Fills the area around a clicked point, in a picture's pixels or in a channel. Both entry points
 * turn the settings into match rules, let a SeedSearch gather the matching pixels as bits, and
 * hand these with a RegionFill to a painter. Nothing is painted until the search has ended without
 * running out of memory or failing a read. A stopped search still paints what it found and returns
 * stopped_filled.
 */
#include "selection/bucket_fill.h"

#include <algorithm>

#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Selection {

BucketResult bucket_region_fill(Picture::canvas* c, Picture::picture* target, int x, int y, const BucketSettings& settings,
                                FillSource& source, SearchControl& control, const Rect* limit, Rect* painted) {
    if (c == nullptr || target == nullptr || target->width <= 0 || target->height <= 0)
        return BucketResult::not_started;
    // Must follow the size check: with a width of 0 the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    x = std::clamp(x, 0, target->width - 1);
    y = std::clamp(y, 0, target->height - 1);
    const bool onLayer = target != c;
    const bool cel = settings.layer_to_fill == 1;

    LayerReading reading = LayerReading::as_stored;
    MatchSettings match{MatchType::cel, settings.fill_tolerance, settings.fill_feather,
                        int(settings.mask_threshold / 257)};
    if (!cel) {
        PictureRegionSource probe(target, LayerReading::as_stored);
        const uint32_t seed = probe.value(x, y);
        if (probe.failed()) return BucketResult::not_started;
        // The seed is probed as stored because its top byte picks the reading for the search: on a
        // layer, 250 or more switches to visibility unless transparency is preserved.
        if (onLayer && !settings.preserve_transparency && (seed >> 24) >= 250) reading = LayerReading::visibility;
        // The top byte is masked off, so 0xFF102030 is locked out by 0x00102030.
        if (settings.do_lockout && (seed & 0x00FFFFFFu) == (settings.lockout_pix & 0x00FFFFFFu))
            return BucketResult::locked_out;
        // Antialiasing alone rules out the exact match, even at zero tolerance and feather.
        const bool plain = settings.fill_tolerance == 0 && settings.fill_feather == 0 && !settings.fill_antialias;
        match.match_type = plain ? MatchType::exact : MatchType::tolerance;
    }

    PictureRegionSource pixels(target, reading);
    SeedSearch search(pixels, match);
    if (!search.zerobitset()) return BucketResult::not_started;
    if (limit) search.set_limit(*limit);
    const SearchResult found = cel ? search.seed_fill_search(x, y, control) : search.colour_search(x, y, control);
    if (found == SearchResult::out_of_memory || pixels.failed()) return BucketResult::not_started;

    RegionFill fill{c, target, &source, settings.fill_antialias, settings.preserve_transparency,
                    reading == LayerReading::visibility};
    bool done;
    if (cel)
        done = cel_fillbitset(search, fill);
    else if (!settings.fill_antialias && settings.fill_feather == 0)
        done = fillbitset(search, fill);
    else
        done = feather_fillbitset(search, fill);
    if (!done) return BucketResult::not_started;
    // Written only on success; on any other result the caller's rectangle keeps its old value.
    if (painted != nullptr) *painted = search.bits().totrect;
    c->changes = true;
    return found == SearchResult::stopped ? BucketResult::stopped_filled : BucketResult::filled;
}

BucketResult bucket_channel_fill(Picture::canvas* c, const ChannelTarget& channel, int x, int y,
                                 const BucketSettings& settings, FillSource& source, SearchControl& control,
                                 const Rect* limit, Rect* painted) {
    if (c == nullptr || channel.store == nullptr || c->width <= 0 || c->height <= 0) return BucketResult::not_started;
    x = std::clamp(x, 0, c->width - 1);
    y = std::clamp(y, 0, c->height - 1);
    const Rect& area = channel.area;
    // Right and bottom are exclusive: with area.right at 20, x = 19 is inside and x = 20 is
    // outside.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return BucketResult::outside;
    const bool cel = settings.layer_to_fill == 1;
    const bool plain = settings.fill_tolerance == 0 && settings.fill_feather == 0 && !settings.fill_antialias;
    const MatchSettings match{cel ? MatchType::cel : plain ? MatchType::exact : MatchType::tolerance,
                              settings.fill_tolerance, settings.fill_feather, int(settings.mask_threshold / 257)};

    ChannelRegionSource values(c, channel);
    SeedSearch search(values, match);
    if (!search.zerobitset()) return BucketResult::not_started;
    Rect bound = area;
    // The search never leaves the channel's area; a limit can only narrow it, and one that misses
    // it entirely ends the fill as outside.
    if (limit != nullptr && !SectRect(limit, &area, &bound)) return BucketResult::outside;
    search.set_limit(bound);
    const SearchResult found = cel ? search.seed_fill_search(x, y, control) : search.colour_search(x, y, control);
    if (found == SearchResult::out_of_memory || values.failed()) return BucketResult::not_started;

    // Antialiasing is off here and fillbitset serves every match type, so tolerance and feather
    // act only through the search.
    RegionFill fill{c, c, &source, false, false, false};
    fill.channel = &channel;
    if (!fillbitset(search, fill)) return BucketResult::not_started;
    if (painted != nullptr) *painted = search.bits().totrect;
    c->changes = true;
    return found == SearchResult::stopped ? BucketResult::stopped_filled : BucketResult::filled;
}

} // namespace Zantiq::Orvella::Selection
