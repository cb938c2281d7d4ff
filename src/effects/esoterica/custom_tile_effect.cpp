// Custom Tile through the effects framework: the range check, the threshold
// sources (paper grain, clone source, channels), the selection-obeying
// writes, and the tile and smoothing passes of the imaging library with
// their progress reports.
#include "effects/esoterica/custom_tile_effect.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "imaging/custom_tile.h"
#include "imaging/seed_fill_utility.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "selection/flood_fill.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

namespace Im = Imaging;

// The progress titles of the tile and smoothing passes, in string list 400,
// and the alert of no memory.
constexpr short kCustomTileTitles = 400;
constexpr short kCustomTileTilesTitle = 40;
constexpr short kCustomTileSmoothingTitle = 41;
constexpr short kCustomTileNoMemoryAlert = 11;

// Only the angle keeps its fraction. The sizes, scale, blur values and threshold pass through the
// arguments' integer getters, so the imaging passes work with whole numbers there. The source
// number goes over unchanged, negative values included.
Im::CustomTileSettings CustomTileSettingsOf(const CustomTileEffectArguments& a) {
    Im::CustomTileSettings s;
    s.selection = a.usingSource;
    s.brickWidth = a.getBrickWidthAsInt();
    s.brickHeight = a.getBrickHeightAsInt();
    s.angle = double(a.angle);
    s.scale = a.getScaleAsInt();
    s.blurRadius = a.getBlurRadiusAsInt();
    s.blurPasses = a.getBlurPassesAsInt();
    s.threshold = a.getThresholdAsInt();
    s.groutThickness = a.getGroutThiknessAsInt();
    s.useGrout = a.useGrout != 0;
    s.groutColour = a.groutColour;
    return s;
}

// The values a threshold source gives a run of the target, chosen once
// before the rows.
class CustomTileValues {
public:
    // Looks the channel up once, so that read() need not search the mask list for each run. The
    // arguments are held by reference and must outlive this object.
    explicit CustomTileValues(const CustomTileEffectArguments& a) : mArgs(a) {
        if (a.usingSource < Im::kCustomTileFirstChannel) return;
        // The first channel's source number maps to entry 1 of the mask list, the next to entry 2,
        // and so on, matching the dialog, which adds its channel rows from entry 1.
        mask_entry* entry = get_indexed_mask(a.usingSource - (Im::kCustomTileFirstChannel - 1), false);
        // An absent entry or one of another type leaves mChannel null, and read() then falls back
        // to the target's mask bytes.
        if (entry != nullptr && (entry->type == mask_channel || entry->type == mask_layer_channel ||
                                 entry->type == mask_layer_mask))
            mChannel = entry->mask;
    }

    bool read(int row, int column, int count, const uint32_t* pixels, uint8_t* values) {
        // Paper grain and the clone source are read at the target's position plus its origin. The
        // channel read further down takes the plain row and column instead.
        const short v = short(row + mArgs.originV), h = short(column + mArgs.originH);
        switch (mArgs.usingSource) {
        case Im::kCustomTilePaperGrain: Content::Paper::GetDocumentGrain(v, h, short(count), values, true); return true;
        case Im::kCustomTileCloneLuminance:
            // Refilled with zeros for each run, so a pixel that clone_get leaves unwritten counts
            // as black and not as a leftover of the previous run.
            mClone.assign(size_t(count), 0u);
            Masks::clone_get(v, h, short(count), mClone.data());
            for (int i = 0; i < count; ++i) {
                const uint32_t p = mClone[size_t(i)];
                // Weights red, green and blue 1:2:1 and divides by 4. Red 200, green 100 and blue
                // 40 give (200 + 200 + 40) >> 2 = 110; white gives 1020 >> 2 = 255, so the result
                // always fits a byte.
                values[i] = uint8_t((((p >> 16) & 0xFFu) + 2u * ((p >> 8) & 0xFFu) + (p & 0xFFu)) >> 2);
            }
            return true;
        default: break;
        }
        // A channel the list lacks leaves the target's own mask bytes.
        if (mChannel != nullptr && get_mask_span_packed(mChannel, short(row), short(column), short(count), values))
            return true;
        // The mask is the top byte of each pixel. A channel whose span read returns false ends
        // here too, as does any source below the first channel that has no case above.
        for (int i = 0; i < count; ++i) values[i] = uint8_t(pixels[i] >> 24);
        return true;
    }

private:
    const CustomTileEffectArguments& mArgs;
    user_mask* mChannel = nullptr;
    std::vector<uint32_t> mClone;
};

// The selections' scan-line walker over a region of the imaging passes.
class CustomTileWalk : public Selection::FloodRegion {
public:
    // Forwards both calls to the imaging region, which is only referenced; the walker lives no
    // longer than the one flood fill it is made for.
    explicit CustomTileWalk(Im::CustomTileFloodRegion& region) : mRegion(region) {}
    bool is_interior(int x, int y) override { return mRegion.is_interior(x, y); }
    void span(int left, int right, int y) override { mRegion.span(left, right, y); }

private:
    Im::CustomTileFloodRegion& mRegion;
};

} // namespace

// Checks the arguments, hands the imaging library callbacks for filling, writing, reading values
// and progress, and reports true only for a finished run. The callbacks capture locals by
// reference, so they are valid only during this call.
bool CustomTileEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = CustomTileEffectArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    // Tiles are colours: a channel being edited takes none.
    if (db == nullptr || a->isMask || a->width <= 0 || a->height <= 0) return false;

    const Im::SeedFillUtility::SeedFillPicture picture{a->width, a->height, a->patternMode, a->patternType,
                                                       a->patternShift, db};
    const Picture::effect_target target{db, a->originH, a->originV, a->isCanvas};
    CustomTileValues values(*a);
    std::optional<EffectRowProgress> report;
    std::optional<Im::CustomTileStep> reporting;
    Im::CustomTileAccess access;
    access.seedFill = [](int x, int y, Im::CustomTileFloodRegion& region) {
        CustomTileWalk walk(region);
        return Selection::flood_fill(x, y, walk);
    };
    // Each pixel keeps its own mask byte.
    access.write = [&](int row, int column, int count, uint32_t* pixels) {
        // With maskBySelection the write goes through the selection and gets the target with its
        // origin; without it the row goes straight to the database.
        return maskBySelection ? pic_put_obey_frisket(&target, short(row), short(column), short(count), pixels, nullptr)
                               : tile_store::put_row_keep_mask(db, row, column, count, pixels);
    };
    access.values = [&](int row, int column, int count, const uint32_t* pixels, uint8_t* out) {
        return values.read(row, column, count, pixels, out);
    };
    access.progress = [&](Im::CustomTileStep step, int done, int total) {
        // An empty optional differs from every step, so the first call opens a report; later calls
        // open a new one only when the step changes.
        if (reporting != step) {
            report.reset();
            report.emplace(step == Im::CustomTileStep::tiles ? kCustomTileTilesTitle : kCustomTileSmoothingTitle,
                           kCustomTileTitles);
            reporting = step;
        }
        // True asks the pass to stop. The progress report is not polled for a cancel until some
        // work is done, but the caller's own cancel flag is checked even at 0.
        return (done > 0 && EffectRowProgress::cancelled(done, total)) ||
               (a->cancel != nullptr && a->cancel->requested());
    };

    Im::CustomTileResult result = Im::CustomTileResult::failed;
    try {
        result = Im::custom_tile_rect(picture, *rect, CustomTileSettingsOf(*a), access);
    } catch (const std::bad_alloc&) {
        // The progress report is closed before the alert is shown.
        report.reset();
        stop_alert(kCustomTileNoMemoryAlert);
        return false;
    }
    report.reset();
    // A stop asked for by the user takes the run back whole.
    if (result != Im::CustomTileResult::done) return false;
    // Set only after a finished run: the rectangle is clipped to the target, then moved by its
    // origin. With width 640 and originH 100, a left of -5 becomes 100 and a right of 700 becomes
    // 740.
    if (a->redrawRect != nullptr) {
        a->redrawRect->left = int16_t(std::max<int>(rect->left, 0) + a->originH);
        a->redrawRect->right = int16_t(std::min<int>(rect->right, a->width) + a->originH);
        a->redrawRect->top = int16_t(std::max<int>(rect->top, 0) + a->originV);
        a->redrawRect->bottom = int16_t(std::min<int>(rect->bottom, a->height) + a->originV);
    }
    return true;
}

} // namespace Zantiq::Orvella::Effects
