// Posterize through the effects framework: the row pass over colour, mask
// bytes or a channel's values.
#include "effects/tonal/posterize_effect.h"

#include <string>
#include <vector>

#include "effects/effect_utils.h"
#include "imaging/posterize_rows.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/progress.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the run, in string list 1.
constexpr short kPosterizeProgressTitle = 168;


// What a run changes, from the document's current channel entry.
enum class PosterizeMode { kColour, kMaskByte, kChannel };

PosterizeMode PosterizeModeOf(const PosterizeArguments& a) {
    if (a.isMask) return PosterizeMode::kChannel;
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr && c->current_mask != nullptr && c->current_mask->type == mask_transparency)
        return PosterizeMode::kMaskByte;
    return PosterizeMode::kColour;
}

} // namespace

bool PosterizeEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = PosterizeArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    const int width = rect->right - rect->left;
    if (db == nullptr || width <= 0 || rect->bottom <= rect->top) return false;
    const PosterizeMode mode = PosterizeModeOf(*a);
    const Imaging::PosterizeTable table = Imaging::posterize_table(a->levels);
    std::vector<uint32_t> row(static_cast<size_t>(width)), saved;
    if (maskBySelection) saved.resize(row.size());
    // A channel's values ride in the low byte of each word; a channel lies
    // over the canvas, whose selection blends it.
    const bool channel = mode == PosterizeMode::kChannel;
    const Picture::FrisketBlendMode blend = mode == PosterizeMode::kMaskByte ? Picture::kFrisketFullBlend : Picture::kFrisketColourBlend;
    const EffectRowProgress progress(kPosterizeProgressTitle);
    for (int y = rect->top; y < rect->bottom; ++y) {
        const bool read = channel ? get_mask_span(db, short(y), short(rect->left), short(width), row.data(), 0)
                                  : tile_store::get_row(db, y, rect->left, width, row.data());
        if (!read) return false;
        if (maskBySelection) saved = row;
        if (mode == PosterizeMode::kMaskByte) Imaging::posterize_mask_row(row.data(), width, table);
        else Imaging::posterize_colour_row(row.data(), width, table);
        if (maskBySelection)
            restore_frisket_mask(channel ? short(0) : a->originH, channel ? short(0) : a->originV,
                                 channel || a->isCanvas, short(y), short(rect->left), short(width), row.data(),
                                 saved.data(), blend);
        const bool written = channel ? put_mask_span(db, short(y), short(rect->left), short(width), row.data(), 0)
                                     : tile_store::put_row(db, y, rect->left, width, row.data());
        if (!written) return false;
        // A stop asked for by the user during the pass takes it back whole.
        if (EffectRowProgress::cancelled(y + 1 - rect->top, rect->bottom - rect->top)) return false;
        if (a->cancel != nullptr && a->cancel->requested()) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Effects
