// Express Texture through the effects framework: the row pass over the
// target by the kind of channel being edited and its texture values.
#include "effects/surface/express_texture_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/surface/dye_weight_rows.h"
#include "effects/effect_utils.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/express_texture_rows.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the run, in string list 1.
constexpr short kExpressProgressTitle = 112;

// Where a run's texture values come from: a weight source of the shared rows,
// with a channel of kinds 2 to 4 read here at the document position.
bool FindExpressSource(int16_t usingSource, DyeWeightSource& source) {
    // Three sources set only where the weights come from. A channel source also needs a lookup,
    // which can fail, so any other number goes through the default case.
    switch (usingSource) {
    case kExpressFromPaper: source.from = kWeightFromPaper; return true;
    case kExpressFromImage: source.from = kWeightFromImage; return true;
    case kExpressFromCloneSource: source.from = kWeightFromCloneSource; return true;
    default:
        // The comparison comes first, so 0, 4 and negative numbers are refused before any lookup;
        // 4 would otherwise ask for channel 0. A source of 7 asks for channel 3.
        return usingSource >= kExpressFromChannel &&
               find_dye_weight_channel(usingSource - 4, source) == DyeChannelLookup::kFound;
    }
}

bool ExpressAmountValid(double v) { return v >= 0.0 && v <= kMostExpressTexture; } // NaN fails

// A float the dialog keeps under `name`, when it is registered and in range.
double ExpressRemembered(const char* name, double fallback) {
    // The cast gives null both for a name that is not registered and for a source of another type,
    // so both end in the fallback.
    auto* registry = DataBinding::DataSourceRegistry::instance();
    const auto* source =
        dynamic_cast<const DataBinding::TypedDataSource<float>*>(registry->find(name, false));
    if (source == nullptr) return fallback;
    const double value = source->getValue();
    // A value out of range is replaced, not held at the nearer end: a remembered 5 gives the
    // fallback, not 4.
    return ExpressAmountValid(value) ? value : fallback;
}

} // namespace

// Works one row at a time: read, find the texture values, transform in place, blend with the old
// row under a selection, write back. Refusals that can be known beforehand come before the loop,
// while nothing has changed. A false from inside the loop can leave earlier rows already written,
// and this method does not put them back itself.
bool ExpressTextureEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection,
                                   bool) {
    auto* a = ExpressTextureArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    RIP::IPictureDatabase* db = a->database;
    if (db == nullptr || c == nullptr) return false;
    // Clips the rectangle to the target, right and bottom edges excluded. With a target 640 wide,
    // a rectangle from -10 to 700 becomes 0 to 640.
    const Rect area{std::max<short>(rect->top, 0), std::max<short>(rect->left, 0),
                    std::min<short>(rect->bottom, a->height),
                    std::min<short>(rect->right, a->width)};
    const int width = area.right - area.left;
    // An empty intersection ends the run here, which also keeps a negative width from turning into
    // a huge size_t in the allocations.
    if (width <= 0 || area.bottom <= area.top) return false;
    DyeWeightSource source;
    if (!FindExpressSource(a->usingSource, source)) return false;

    const bool channel = a->isMask;
    // A channel being edited takes precedence: the current mask is looked at only when the target
    // is not a channel.
    const bool maskBytes = !channel && c->current_mask != nullptr &&
                           c->current_mask->type == mask_transparency;
    const auto kind = channel     ? Imaging::ExpressTextureRow::kValue
                      : maskBytes ? Imaging::ExpressTextureRow::kMaskByte
                                  : Imaging::ExpressTextureRow::kColour;
    // A channel's texture of the image's luminance reads the canvas below it.
    RIP::IPictureDatabase* image = channel ? c->pixel_db.get() : nullptr;
    // Only the luminance source needs the canvas pixels, so a channel textured from paper can go
    // on without them.
    if (channel && source.from == kWeightFromImage && image == nullptr) return false;

    const auto w = static_cast<size_t>(width);
    // One set of row buffers serves the whole pass. The nothrow form gives null on failure, so the
    // check below can show the alert before any row is touched.
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[w]),
        saved(new (std::nothrow) uint32_t[w]), pixels;
    std::unique_ptr<uint8_t[]> texture(new (std::nothrow) uint8_t[w]);
    if (image != nullptr) pixels.reset(new (std::nothrow) uint32_t[w]);
    if (!row || !saved || !texture || (image != nullptr && !pixels)) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    std::vector<uint32_t> spare;
    // The three amounts are the same for the whole run, so their factors are worked out once,
    // outside the loop.
    const Imaging::ExpressTextureFactors factors =
        Imaging::express_texture_factors(a->thresh1, a->thresh2, a->contrast);
    const EffectRowProgress progress(kExpressProgressTitle);
    for (int y = area.top; y < area.bottom; ++y) {
        // A channel is read through the mask calls and everything else through the tile store; the
        // write at the end of the loop must make the same choice.
        const bool read = channel ? get_mask_span(db, short(y), area.left, short(width), row.get(), 0)
                                  : tile_store::get_row(db, y, area.left, width, row.get());
        if (!read) return false;
        if (image != nullptr && !tile_store::get_row(image, y, area.left, width, pixels.get()))
            return false;
        // Luminance comes from the canvas row for a channel, else from the target's own row. It
        // has to be taken now, while that row still holds its unprocessed pixels.
        const uint32_t* own = image != nullptr ? pixels.get() : row.get();
        // Channels of the list are read at document positions, so the target's origin is added:
        // row 10 of a layer whose originV is 200 reads channel row 210.
        const bool textured =
            source.channel != nullptr
                ? get_mask_span_packed(source.channel, short(y + a->originV),
                                       short(area.left + a->originH), short(width), texture.get())
                : fill_dye_weights(source, a->originH, a->originV, y, area.left, width, own,
                                   texture.get(), spare);
        if (!textured) return false;
        // The transform overwrites the row, so the old pixels must be copied before it for the
        // selection blend.
        if (maskBySelection) std::copy(row.get(), row.get() + w, saved.get());
        Imaging::express_texture_row(factors, kind, texture.get(), row.get(), width);
        // The blend comes before the write, so the stored row already respects the selection. A
        // channel is passed zero offsets, other targets their origin.
        if (maskBySelection)
            restore_frisket_mask(channel ? short(0) : a->originH, channel ? short(0) : a->originV,
                                 channel || a->isCanvas, short(y), area.left, short(width),
                                 row.get(), saved.get(),
                                 maskBytes ? Picture::kFrisketFullBlend : Picture::kFrisketColourBlend);
        const bool written =
            channel ? put_mask_span(db, short(y), area.left, short(width), row.get(), 0)
                    : tile_store::put_row(db, y, area.left, width, row.get());
        // Progress counts finished rows: for an area from 20 to 120, row 20 reports 1 of 100 and
        // row 119 reports 100 of 100.
        if (!written) return false;
        // A stop asked for by the user during the pass takes it back whole.
        if (EffectRowProgress::cancelled(y + 1 - area.top, area.bottom - area.top)) return false;
        // A second way to stop, through the arguments; it is optional, hence the null test.
        if (a->cancel != nullptr && a->cancel->requested()) return false;
    }
    return true;
}

// The run gets its own copy, so the caller's settings keep their fields whatever the run sets in
// its arguments.
bool run_express_texture(const ExpressTextureArguments& settings) {
    ExpressTextureArguments args = settings;
    return run_pixel_effect(kExpressTextureName, args, kExpressTextureToken, true);
}

// Each amount is judged by itself, with the struct's initial value as its fallback: a remembered
// threshold of 5 becomes 1.1 while a remembered grain of 0.6 is kept.
ExpressTextureArguments express_texture_menu_settings() {
    ExpressTextureArguments args;
    args.thresh1 = ExpressRemembered("express-texture-threshold", args.thresh1);
    args.thresh2 = ExpressRemembered("express-texture-grain", args.thresh2);
    args.contrast = ExpressRemembered("express-texture-contrast", args.contrast);
    return args;
}

} // namespace Zantiq::Orvella::Effects
