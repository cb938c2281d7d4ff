// Woodcut: the colour tables, the black cut and colour layer over working
// databases, the row pass that combines them and the played line's door.
#include "effects/surface/woodcut_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "content/types/color_set_library.h"
#include "effects/effect_utils.h"
#include "effects/effects.h"
#include "effects/effects_services.h"
#include "effects/surface/line_art_run.h"
#include "imaging/float_database.h"
#include "imaging/pixel_database.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "platform/strings/kvo_string.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress titles of the woodcut pass and of the colour computation.
constexpr short kWoodcutTitleList = 1, kWoodcutTitle = 607, kWoodcutColoursTitle = 610;
// The two masks split a pixel word without overlap: red, green and blue in the low 24 bits, the
// mask byte on top. A colour and a mask byte taken from different pixels can therefore be joined
// with a plain or.
constexpr uint32_t kWoodcutColourBits = 0x00FFFFFFu, kWoodcutMaskBits = 0xFF000000u;

std::wstring WoodcutTitle(short index) {
    std::wstring title;
    (void)GetIndexString(title, kWoodcutTitleList, index);
    return title;
}

// The colour count the whole part of `n_colors` gives.
int WoodcutWholeCount(float n) { return int(std::trunc(n)); }

// (cut x colour) >> 8 channel by channel, mask byte 0: white on white is 254.
uint32_t WoodcutMultiply(uint32_t cut, uint32_t colour) {
    uint32_t out = 0;
    for (const int shift : {16, 8, 0}) {
        // The product is shifted, not divided by 255, so a colour channel under a white cut loses
        // one step unless it is 0: 255 * 128 = 32640 gives 127. A black cut gives 0 whatever the
        // colour.
        const uint32_t c = ((cut >> shift) & 0xFFu) * ((colour >> shift) & 0xFFu) >> 8;
        out |= c << shift;
    }
    return out;
}

} // namespace

int16_t woodcut_colour_source(const std::wstring& text) {
    const int32_t n = TKvoStringUTF8(text).ToInt32();
    // Held to the range before narrowing: a text of 65537 would otherwise wrap to 1 and ask for
    // computed colours; as 32767 it leaves the tables as they stand.
    return int16_t(std::clamp<int32_t>(n, INT16_MIN, INT16_MAX));
}

// Only the settings and tables travel. The database, size, origin and pattern mode of `to` stay,
// so it keeps its own target picture.
void copy_woodcut_values(const WoodcutArguments& from, WoodcutArguments& to) {
    to.outputBlack = from.outputBlack;
    to.outputColor = from.outputColor;
    to.colorOptions = from.colorOptions;
    to.blackEdge = from.blackEdge;
    to.erosionTime = from.erosionTime;
    to.erosionEdge = from.erosionEdge;
    to.heaviness = from.heaviness;
    to.numberOfColors = from.numberOfColors;
    to.colorEdge = from.colorEdge;
    std::copy(std::begin(from.matchColors), std::end(from.matchColors), std::begin(to.matchColors));
    std::copy(std::begin(from.fillColors), std::end(from.fillColors), std::begin(to.fillColors));
}


// Fills the tables in place but leaves numberOfColors alone; the count goes back to execute, which
// stores it after a finished run.
int WoodcutEffect::calculateColourSet(WoodcutArguments& a, const Rect& rect) {
    int count = WoodcutWholeCount(a.numberOfColors);
    switch (woodcut_colour_source(a.colorOptions)) {
    case kWoodcutComputedColours: {
        ProgressMapping& mapping = progress_mapping();
        // The mapping is shared through a reference, so its value is kept here and put back once
        // the computation ends; without that, later progress would go through the values set
        // below.
        const ProgressMapping was = mapping;
        mapping = {1.0f, 0.0f};
        wk_start(WoodcutTitle(kWoodcutColoursTitle));
        Rect r = rect;
        compute_color_set_database(a.database, &r, short(count), a.matchColors, &fracproc_callback);
        wk_done();
        mapping = was;
        break;
    }
    case kWoodcutCurrentColourSet: {
        const Content::ColorSetLibrary* set = Content::ColorSetLibrary::Current();
        // No current set gives 0 colours, and a set larger than the tables is cut to their size,
        // so the loop below stays inside matchColors.
        count = set == nullptr ? 0 : int(std::min<std::size_t>(set->ItemCount(), kWoodcutColourTableSize));
        for (int i = 0; i < count; ++i) {
            const Content::ColorSetItem* item = set->Colour(std::size_t(i));
            // A missing item becomes black rather than being skipped, so table positions stay the
            // same as positions in the set.
            a.matchColors[i] = item != nullptr ? item->colour & kWoodcutColourBits : 0u;
        }
        break;
    }
    default: return count; // the tables as they stand
    }
    // Newly found colours start as their own fills. The default case has returned before this
    // copy, which is how fill colours changed apart from their references survive the next run.
    // Entries from `count` on keep their old values.
    std::copy(a.matchColors, a.matchColors + count, a.fillColors);
    return count;
}

// Must run before separateScanline whenever the tables change: the cache holds finished
// replacements keyed by pixel colour alone, so old entries would bring back old fills. The clamp
// keeps the search within the tables.
void WoodcutEffect::beginColourPass(int colours) {
    mColourCount = std::clamp(colours, 0, kWoodcutColourTableSize);
    mCacheUsed = 0;
}

void WoodcutEffect::separateScanline(uint32_t* pixels, int count, const uint32_t* match, const uint32_t* fill) {
    if (mColourCount <= 0) return; // no reference colour to match
    for (int x = 0; x < count; ++x) {
        // The mask byte is left out of the key, so pixels of one colour share a cache entry
        // whatever their masks.
        const uint32_t key = pixels[x] & kWoodcutColourBits;
        uint32_t replacement = 0;
        int hit = -1;
        for (int i = 0; i < mCacheUsed; ++i)
            if (mCache[i].key == key) {
                hit = i;
                break;
            }
        if (hit >= 0) {
            replacement = mCache[hit].colour;
            // The hit count decides which entry gives way when the cache is full.
            ++mCache[hit].hits;
        } else {
            const int r = int(key >> 16), g = int((key >> 8) & 0xFF), b = int(key & 0xFF);
            int best = 0;
            // The first reference always beats this start value, since the largest possible
            // distance is 3 * 255 * 255 = 195075.
            int bestDistance = INT32_MAX;
            for (int i = 0; i < mColourCount; ++i) {
                const int dr = int((match[i] >> 16) & 0xFF) - r, dg = int((match[i] >> 8) & 0xFF) - g,
                          db = int(match[i] & 0xFF) - b;
                const int d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lower index on a tie: for pixel 010101 with
                // references 000000 and 020202, both distances are 3 and the first wins.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            replacement = fill[best];
            int slot = mCacheUsed;
            if (mCacheUsed < kCacheSize) {
                ++mCacheUsed;
            } else {
                // A full cache gives up its least used entry, the lowest slot on a tie: hits of 5,
                // 1, 3, 1 replace slot 1. The newcomer starts again at one hit.
                slot = 0;
                for (int i = 1; i < kCacheSize; ++i)
                    if (mCache[i].hits < mCache[slot].hits) slot = i;
            }
            mCache[slot] = {key, replacement, 1};
        }
        pixels[x] = (pixels[x] & kWoodcutMaskBits) | (replacement & kWoodcutColourBits);
    }
}

bool WoodcutEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    WoodcutArguments* a = WoodcutArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    // The fraction is dropped, so 2.9 runs two passes; record truncates the same way, and a replay
    // runs as many.
    mErosionPasses = int(std::trunc(a->erosionTime));
    int colours = WoodcutWholeCount(a->numberOfColors);
    // With colour output off, the tables are neither computed nor changed.
    if (a->outputColor) colours = calculateColourSet(*a, *rect);
    beginColourPass(colours);
    const bool done = woodcutRect(*a, *rect, maskBySelection);
    // Called before the result is looked at, so failed runs reach it as well.
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
    if (!done) return false;
    // An empty colour set leaves no count to take: the record keeps its own,
    // which stays in range.
    if (colours >= 1) a->numberOfColors = float(colours);
    return true;
}

bool WoodcutEffect::woodcutRect(WoodcutArguments& a, const Rect& rect, bool obeySelection) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Nothing to draw counts as success, here and when both outputs are off, so execute goes on to
    // its normal end.
    if (w <= 0 || h <= 0) return true;
    const bool colour = a.outputColor, black = a.outputBlack;
    if (!colour && !black) return true;
    // The colour copy, the black cut, and the soften and highpass scratch;
    // the target keeps its pixels until the row pass.
    LineArtDatabases work;
    if (!work.make(4, a.width, a.height)) return false;
    RIP::IPictureDatabase* colourCopy = work[0];
    RIP::IPictureDatabase* cut = work[1];
    RIP::IPictureDatabase* scratch = work[2];
    RIP::IPictureDatabase* saved = work[3];
    // Must equal the number of progress.next() calls on a full run: two for colour, four plus two
    // per erosion pass for black, one after the rows. Both outputs with three passes make 2 + 10 +
    // 1 = 13.
    const int stages = (colour ? 2 : 0) + (black ? 2 * mErosionPasses + 4 : 0) + 1;
    LineArtStages progress(WoodcutTitle(kWoodcutTitle), stages, a);
    Rect r = rect;
    if (colour) {
        if (!copy_IPictureDatabase(a.database, colourCopy, &r, &fracproc_callback, false) || !progress.next())
            return false;
        Imaging::CPixelDatabase softener;
        const Imaging::FilterPicture picture{a.width, a.height, a.patternMode};
        const Imaging::FilterStatus status =
            softener.Soften(picture, colourCopy, scratch, rect, a.colorEdge, progress.progress(), true);
        if (status != Imaging::FilterStatus::done || !progress.next()) return false;
    }
    if (black) {
        // Heaviness slides a band of fixed width 0.25 upwards: 0 gives 0.275 to 0.525, 0.5 gives
        // 0.375 to 0.625, and 1 gives 0.475 to 0.725.
        const float low = float(double(a.heaviness) * 0.2 + 0.275);
        const float high = low + 0.25f;
        if (!copy_IPictureDatabase(a.database, cut, &r, &fracproc_callback, false) || !progress.next()) return false;
        convert_to_luminance(cut, &r, &fracproc_callback);
        if (!progress.next()) return false;
        Imaging::CFloatDatabase engine;
        if (engine.Highpass(cut, scratch, saved, rect, a.blackEdge, 1.0f, progress.progress()) !=
                Imaging::FilterStatus::done ||
            !progress.next())
            return false;
        // Each pass softens the cut and then sends it through the low to high band, working on the
        // result of the pass before. With zero passes the highpass result goes straight to the
        // conversion.
        for (int pass = 0; pass < mErosionPasses; ++pass) {
            if (engine.Soften(cut, scratch, rect, a.erosionEdge, progress.progress()) != Imaging::FilterStatus::done ||
                !progress.next())
                return false;
            transfer_database(cut, &r, low, high, &fracproc_callback);
            if (!progress.next()) return false;
        }
        // The row pass reads the cut as pixel words, so this conversion has to come after the last
        // float step.
        convert_to_pixel(cut, &r, 0.5f, &fracproc_callback);
        if (!progress.next()) return false;
    }
    std::vector<uint32_t> side(static_cast<size_t>(w)), result(static_cast<size_t>(w)),
        untouched(static_cast<size_t>(w));
    for (int y = rect.top; y < rect.bottom; ++y) {
        // Read before this row is written back: it supplies the original mask bytes and the pixels
        // handed to restore_frisket_mask.
        if (!tile_store::get_row(a.database, y, rect.left, w, untouched.data())) return false;
        if (colour) {
            if (!tile_store::get_row(colourCopy, y, rect.left, w, side.data())) return false;
            separateScanline(side.data(), w, a.matchColors, a.fillColors);
        }
        if (black && !tile_store::get_row(cut, y, rect.left, w, result.data())) return false;
        for (int x = 0; x < w; ++x) {
            uint32_t& out = result[size_t(x)];
            // With both outputs the cut multiplies the colour; with one, that layer is used alone.
            // In the black-only case `out` already holds the cut's row.
            out = colour ? (black ? WoodcutMultiply(out, side[size_t(x)]) : side[size_t(x)]) : out;
            out &= kWoodcutColourBits;
        }
        // Comes before the mask bytes are put back, so whatever this call leaves in the top byte
        // is replaced by the loop below.
        if (obeySelection)
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(y), rect.left, short(w), result.data(),
                                 untouched.data(), Picture::kFrisketColourBlend);
        // Every pixel keeps its mask byte: the canvas its selection, a layer
        // its transparency.
        for (int x = 0; x < w; ++x)
            result[size_t(x)] = (result[size_t(x)] & kWoodcutColourBits) | (untouched[size_t(x)] & kWoodcutMaskBits);
        if (!tile_store::put_row(a.database, y, rect.left, w, result.data())) return false;
        // A true answer stops the run with the rows so far already written; the false result tells
        // the caller that the target is incomplete.
        if (progress.rows(y - rect.top + 1, h)) return false;
    }
    return progress.next();
}

// Relies on execute having run first, since that fills the tables and sets the count of colours
// used. Both tables are copied whole, but rec_woodcut writes only the first n_colors of each.
bool WoodcutEffect::record(IEffectArguments* args) {
    const auto* a = WoodcutArguments::of(args);
    if (a == nullptr || !woodcut_arguments_valid(*a)) return false;
    WoodcutValues v;
    v.black_edge = a->blackEdge;
    v.erosion_edge = a->erosionEdge;
    v.heaviness = a->heaviness;
    v.color_edge = a->colorEdge;
    v.erosion_time = int16_t(std::trunc(a->erosionTime));
    v.n_colors = int16_t(WoodcutWholeCount(a->numberOfColors));
    v.output_black = a->outputBlack ? 1 : 0;
    v.output_color = a->outputColor ? 1 : 0;
    // The tables as they stand, so that a replay uses the colours of this run.
    v.color_source = kWoodcutTablesAsTheyStand;
    std::copy(std::begin(a->matchColors), std::end(a->matchColors), v.match_colors);
    std::copy(std::begin(a->fillColors), std::end(a->fillColors), v.fill_colors);
    rec_woodcut(v);
    return true;
}

namespace {

// The played "woodcut" line runs the effect once through the manager.
class WoodcutLineDoor : public IWoodcutScript {
public:
    ScriptedEffectRun play(const WoodcutValues& line) override {
        WoodcutArguments args;
        args.blackEdge = line.black_edge;
        args.erosionEdge = line.erosion_edge;
        args.heaviness = line.heaviness;
        args.colorEdge = line.color_edge;
        args.erosionTime = line.erosion_time;
        args.numberOfColors = line.n_colors;
        // The number goes back to text because execute reads the source from text. A recorded 2
        // leaves the line's tables untouched, while 0 or 1 makes a colour run fill them anew.
        args.colorOptions = std::to_wstring(line.color_source);
        args.outputBlack = line.output_black != 0;
        args.outputColor = line.output_color != 0;
        std::copy(std::begin(line.match_colors), std::end(line.match_colors), args.matchColors);
        std::copy(std::begin(line.fill_colors), std::end(line.fill_colors), args.fillColors);
        // Any false from the manager is reported as refused, whatever its cause.
        return EffectsManager::getInstance()->scriptEffect(kWoodcutName, &args, kWoodcutToken)
                   ? ScriptedEffectRun::applied
                   : ScriptedEffectRun::refused;
    }
};

} // namespace

// PlayWoodcut reaches the effect through WoodcutScript::get(), so this has to run before a line
// can play through this door. The registry is given the address of an object held in
// services.parts.
void attach_woodcut_effect(EffectsServices& services) {
    (void)WoodcutScript::set(&services.parts.held<WoodcutLineDoor>());
}
// Its start-up.
extern const EffectStartUpRow kWoodcutStartUp{
    "woodcut", {"declared-effects"}, &attach_woodcut_effect};

} // namespace Zantiq::Orvella::Effects
