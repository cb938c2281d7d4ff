// The weight rows of Colour Overlay and Dye Concentration.
#include "effects/dye_weight_rows.h"

#include "content/types/paper.h"
#include "imaging/apply_screen_rows.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Effects {

DyeChannelLookup find_dye_weight_channel(int number, DyeWeightSource& source) {
    // All three fields are reset first, so a source used again keeps nothing of an earlier lookup,
    // even when this one fails.
    source.from = kWeightFromChannel;
    source.channel = nullptr;
    source.maskBytes = false;
    const mask_entry* entry = number >= 1 ? get_indexed_mask(number, false) : nullptr;
    if (entry == nullptr) return DyeChannelLookup::kMissing;
    switch (entry->type) {
    case mask_channel:
    case mask_layer_channel:
    case mask_layer_mask:
        source.channel = entry->mask;
        return source.channel != nullptr ? DyeChannelLookup::kFound : DyeChannelLookup::kMissing;
    // Transparency has no channel of its own to point to. The flag makes fill_dye_weights take the
    // weights from the top byte of each pixel instead.
    case mask_transparency: source.maskBytes = true; return DyeChannelLookup::kFound;
    default: return DyeChannelLookup::kWrongKind;
    }
}

bool is_clone_source_exist() { return clone_source != nullptr; }

bool fill_dye_weights(const DyeWeightSource& source, int16_t originH, int16_t originV, int row, int left, int width,
                      const uint32_t* pixels, uint8_t* weights, std::vector<uint32_t>& spare) {
    // Paper and clone source are read at the position moved by the origin, while a channel below
    // is read at the plain row and left. With originH 10 and left 5, the paper is read from 15 and
    // the channel from 5.
    const short v = short(row + originV), h = short(left + originH);
    switch (source.from) {
    case kWeightFromPaper: Content::Paper::GetGrain(v, h, short(width), weights, true); return true;
    case kWeightFromCloneSource:
        spare.resize(static_cast<size_t>(width));
        Masks::clone_get_lum(v, h, short(width), spare.data());
        // From here the clone source's pixels stand in for the caller's, and the luminance loop at
        // the end serves both cases. The caller keeps spare, so its storage can be reused from row
        // to row.
        pixels = spare.data();
        break;
    case kWeightFromChannel:
        if (source.channel != nullptr)
            return get_mask_span_packed(source.channel, short(row), short(left), short(width), weights);
        if (!source.maskBytes) return false;
        // A pixel of 0x80FFFFFF gives a weight of 128, whatever its colour.
        for (int i = 0; i < width; ++i) weights[i] = uint8_t(pixels[i] >> 24);
        return true;
    case kWeightFromImage: break;
    default: return true;
    }
    for (int i = 0; i < width; ++i) weights[i] = Imaging::screen_luminance(pixels[i]);
    return true;
}

} // namespace Zantiq::Orvella::Effects
