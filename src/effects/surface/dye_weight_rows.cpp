// The weight rows of Colour Overlay and Dye Concentration.
#include "effects/surface/dye_weight_rows.h"

#include <memory>
#include <new>

#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "effects/effects_manager.h"
#include "imaging/dye_overlay_rows.h"
#include "resources/alerts.h"
#include "imaging/apply_screen_rows.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/picture.h"
#include "picture/tile_store.h"

namespace Zantiq::Orvella::Effects {

// Resets the source before looking, so a failed lookup leaves kWeightFromChannel with neither a
// channel nor mask bytes, a state for which fill_dye_weights answers false.
DyeChannelLookup find_dye_weight_channel(int number, DyeWeightSource& source) {
    source.from = kWeightFromChannel;
    source.channel = nullptr;
    source.maskBytes = false;
    // Numbers below 1 are missing without asking the list. Dye Concentration passes its source
    // less 5, so source 6 arrives here as 1 and source 5 as 0.
    const mask_entry* entry = number >= 1 ? get_indexed_mask(number, false) : nullptr;
    if (entry == nullptr) return DyeChannelLookup::kMissing;
    switch (entry->type) {
    case mask_channel:
    case mask_layer_channel:
    case mask_layer_mask:
        source.channel = entry->mask;
        return source.channel != nullptr ? DyeChannelLookup::kFound : DyeChannelLookup::kMissing;
    // Transparency needs no mask pointer: its weights come from the pixels handed to
    // fill_dye_weights.
    case mask_transparency: source.maskBytes = true; return DyeChannelLookup::kFound;
    default: return DyeChannelLookup::kWrongKind;
    }
}

bool is_clone_source_exist() { return Picture::clone_source != nullptr; }

// Paper, channel and mask bytes write the weights directly and return; image and clone source
// leave the switch to share the luminance step at the end. The uniform source falls to the
// default, which returns true with the weights untouched, so callers must not read them then.
bool fill_dye_weights(const DyeWeightSource& source, int16_t originH, int16_t originV, int row, int left, int width,
                      const uint32_t* pixels, uint8_t* weights, std::vector<uint32_t>& spare) {
    // Document coordinates, for the paper and the clone source; a channel is read by the target's
    // own row and left.
    const short v = short(row + originV), h = short(left + originH);
    switch (source.from) {
    case kWeightFromPaper: Content::Paper::GetDocumentGrain(v, h, short(width), weights, true); return true;
    case kWeightFromCloneSource:
        spare.resize(static_cast<size_t>(width));
        Masks::clone_get_lum(v, h, short(width), spare.data());
        // From here the clone source's row stands in for the target's pixels.
        pixels = spare.data();
        break;
    case kWeightFromChannel:
        if (source.channel != nullptr)
            return get_mask_span_packed(source.channel, short(row), short(left), short(width), weights);
        if (!source.maskBytes) return false;
        // The top byte is the weight as it stands: a pixel of 0x80FFFFFF weighs 128.
        for (int i = 0; i < width; ++i) weights[i] = uint8_t(pixels[i] >> 24);
        return true;
    case kWeightFromImage: break;
    default: return true;
    }
    Imaging::screen_luminance_row(pixels, weights, width);
    return true;
}

// Without a selection to respect, the rows are changed directly in their tiles; otherwise
// change_rows_within_selection drives the same weighing and work through row buffers.
bool change_rows_by_dye_weights(const IEffectArguments& a, RIP::IPictureDatabase* db, const Rect& rect,
                                bool maskBySelection, const DyeWeightSource& source, short title,
                                const std::function<void(uint32_t* row, const uint8_t* weights, int count)>& work) {
    if (!Imaging::subtractive_tables_ready()) return false;
    const int width = rect.right - rect.left;
    const auto w = static_cast<size_t>(width);
    // Allocated without throwing, so that a shortage ends in the alert and a false return before
    // any row is touched.
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[w]);
    std::unique_ptr<uint32_t[]> saved(new (std::nothrow) uint32_t[w]);
    std::unique_ptr<uint8_t[]> weights(new (std::nothrow) uint8_t[w]);
    if (!row || !saved || !weights) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    std::vector<uint32_t> spare;
    const bool uniform = source.from == kWeightUniform;
    const EffectRowProgress progress(title);
    if (!maskBySelection) {
        // Nothing to put back: each tile's piece of a row is changed where it lies.
        for (int y = rect.top; y < rect.bottom; ++y) {
            // The callback returns nothing, so a failure to weigh a piece is carried out through
            // this flag. That piece is left unworked, and the run ends after its row; rows above
            // are already changed by then.
            bool weighed = true;
            if (!Picture::tile_store::change_row(db, y, rect.left, width, [&](uint32_t* piece, int pos, int count) {
                    // The piece starts at pos within the rectangle's row: with left 100 and pos
                    // 28, its weights are taken from column 128. Weights are refilled from index 0
                    // for each piece, matching the piece pointer.
                    if (!uniform && !fill_dye_weights(source, a.originH, a.originV, y, rect.left + pos, count, piece,
                                                      weights.get(), spare)) {
                        weighed = false;
                        return;
                    }
                    work(piece, uniform ? nullptr : weights.get(), count);
                }) ||
                !weighed)
                return false;
            // Counts the rows finished, so the last row reports the full height.
            if (EffectRowProgress::cancelled(y + 1 - rect.top, rect.bottom - rect.top)) return false;
            if (a.cancel != nullptr && a.cancel->requested()) return false;
        }
        return true;
    }
    // The row buffer must hold row y's pixels when the callback runs, since image luminance and
    // mask bytes are weighed from it before work changes it. A false return reports that the
    // weights could not be had.
    return change_rows_within_selection(a, db, rect, maskBySelection, row.get(), saved.get(), [&](int y) {
        if (!fill_dye_weights(source, a.originH, a.originV, y, rect.left, width, row.get(), weights.get(), spare))
            return false;
        work(row.get(), uniform ? nullptr : weights.get(), width);
        return true;
    });
}

} // namespace Zantiq::Orvella::Effects
