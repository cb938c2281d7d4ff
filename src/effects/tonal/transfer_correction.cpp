// The tonal corrections' shared row pass over the target and the burning of
// the transfer tables into it.
#include "effects/tonal/transfer_correction.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "imaging/transfer_tables.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "rip/tile.h"
#include "platform/core/main_thread.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// Runs tonal corrections over a target's rows and burns the shared transfer tables into it.
// apply_correction and run_tonal_effect each open an EffectsManager run, execute it and delete it;
// TransferCorrectionEffect::execute gives pass_tonal_rows a map that takes each pixel through the
// tables. The pass maps pixels in place when there is no selection or channel to handle, and
// otherwise reads, maps, blends and writes whole rows. It may return false after some rows have
// changed, and puts none of them back itself.
constexpr short kTonalProgressList = 1;
constexpr short kCorrectionProgressTitle = 10;
constexpr int kTonalBusyCursor = 4;

// A row pass's progress report, open while it lives.
class TonalProgressReport {
public:
    explicit TonalProgressReport(short title) {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kTonalBusyCursor);
        std::wstring text;
        (void)GetIndexString(text, kTonalProgressList, title);
        wk_start(text);
    }
    // Ends the report on every way out of the pass, early returns included. Copying is deleted
    // because a copy's destructor would call wk_done a second time.
    ~TonalProgressReport() { wk_done(); }
    TonalProgressReport(const TonalProgressReport&) = delete;
    TonalProgressReport& operator=(const TonalProgressReport&) = delete;
};

bool TonalRowOut(RIP::IPictureDatabase* db, bool channel, int y, int left, int width, const uint32_t* row) {
    if (!channel) return tile_store::put_row(db, y, left, width, row);
    return put_mask_span(db, short(y), short(left), short(width), row, 0);
}

} // namespace

// ---------------------------------------------------------------- the row pass

bool read_tonal_row(RIP::IPictureDatabase* db, bool channel, int y, int left, int width, uint32_t* row) {
    if (!channel) return tile_store::get_row(db, y, left, width, row);
    // Cleared first, so any bits the span read leaves alone are 0 and not left over from the row
    // before.
    std::fill(row, row + width, 0u);
    return get_mask_span(db, short(y), short(left), short(width), row, 0);
}

// Returns true only when every row was mapped and written and no stop was asked for. An empty map,
// an empty rectangle or a missing database gives false with `cancelled` left false, which tells a
// failure from a stop.
bool pass_tonal_rows(IEffectArguments& a, const Rect& r, bool maskBySelection, const TonalRowMap& map,
                     const TonalPassProgress& progress, bool* cancelled) {
    if (cancelled != nullptr) *cancelled = false;
    RIP::IPictureDatabase* db = a.targetDatabase();
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (db == nullptr || !map || width <= 0 || height <= 0) return false;
    std::optional<TonalProgressReport> report;
    if (progress.title != 0) report.emplace(progress.title);
    const auto stopped = [&](int y) {
        if (!progress.cancellable) return false;
        // Progress is counted in 65536ths: row 50 of 200 reports 16384. The product is made in 64
        // bits because it passes the signed 32-bit range from row 32768 on. Without a report, only
        // the arguments' cancel object is asked.
        const bool stop = (report && wk_fraction(int(int64_t(y - r.top) * 65536 / height), true)) ||
                          (a.cancel != nullptr && a.cancel->requested());
        if (stop && cancelled != nullptr) *cancelled = true;
        return stop;
    };
    if (!a.isMask && !maskBySelection) {
        // With no selection to blend through, the pixels are mapped where
        // they lie, band of tiles by band, tile by tile (each tile's rows one
        // after the other in memory), with no copy of the rows.
        const auto change = [&map](unsigned int* words, int, int count) { map(words, count); };
        for (int top = r.top; top < r.bottom;) {
            // The band ends at the next tile edge or the rectangle's bottom, whichever is first.
            // With tiles of 64, say, rows 100 to 300 would split at 128, 192 and 256. The columns
            // are cut the same way, so each piece stays within one tile.
            const int bottom = std::min<int>(r.bottom, (top / RIP::kTileSize + 1) * RIP::kTileSize);
            for (int left = r.left; left < r.right;) {
                const int right = std::min<int>(r.right, (left / RIP::kTileSize + 1) * RIP::kTileSize);
                for (int y = top; y < bottom; ++y)
                    if (!tile_store::change_row(db, y, left, right - left, change)) return false;
                left = right;
            }
            // Each row of the band asks about a stop, as a row passed alone does.
            for (; top < bottom; ++top)
                if (stopped(top)) return false;
        }
        return true;
    }
    std::vector<uint32_t> row(static_cast<size_t>(width)), prior;
    if (maskBySelection) prior.resize(row.size());
    for (int y = r.top; y < r.bottom; ++y) {
        if (!read_tonal_row(db, a.isMask, y, r.left, width, row.data())) return false;
        // The map overwrites the row in place, and the blend needs the pixels as they were, so the
        // copy has to come before it.
        if (maskBySelection) prior = row;
        map(row.data(), width);
        if (maskBySelection)
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(y), r.left, short(width), row.data(),
                                 prior.data(), Picture::kFrisketColourBlend);
        if (!TonalRowOut(db, a.isMask, y, r.left, width, row.data())) return false;
        // Asked after the write, so a stop on the last row still makes the pass return false
        // although all rows are written.
        if (stopped(y)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the tables burnt in

bool TransferCorrectionEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = TransferCorrectionArgs::of(args);
    if (a == nullptr || rect == nullptr) return false;
    // The map holds a reference to the shared tables, not a copy, so they must stay unchanged
    // while the pass runs.
    const Imaging::TransferTables& tables = Imaging::transfer_tables();
    const TonalPassProgress progress =
        a->showProgress ? TonalPassProgress{kCorrectionProgressTitle, true} : TonalPassProgress{};
    return pass_tonal_rows(
        *a, *rect, maskBySelection, [&tables](uint32_t* row, int n) { Imaging::transfer_pixels(tables, row, row, n); },
        progress, &a->cancelled);
}

CorrectionOutcome apply_correction(short undoCode, bool showProgress) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EffectsManager* manager = EffectsManager::getInstance();
    // A run already open belongs to another caller, and the deleteEffect below would end it.
    if (manager->runOpen()) return CorrectionOutcome::unchanged;
    TransferCorrectionArgs args;
    // An undo code of 0 turns progress off whatever the caller asked for, and with it the title
    // and cancellable flag set in execute.
    args.showProgress = undoCode != 0 && showProgress;
    bool applied = false;
    if (manager->createEffect(kTransferCorrectionName, &args, false, undoCode)) applied = manager->executeEffect(&args);
    manager->deleteEffect();
    if (applied) return CorrectionOutcome::applied;
    // `args` outlives the run, so the flag that execute set through the pass can still be read
    // after deleteEffect.
    return args.cancelled ? CorrectionOutcome::cancelled : CorrectionOutcome::unchanged;
}

void reset_to_unity() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Imaging::transfer_tables().set_unity();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The tables are already at unity here; without a canvas there is just nothing to redraw.
    if (c == nullptr) return;
    (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
    // A copy is passed, so the canvas's own effect_rect stays as it is whatever the call does with
    // its rectangle.
    Rect area = c->effect_rect;
    Picture::inval_picture_rect(c, &area);
}

bool run_pixel_effect(const char* name, IEffectArguments& args, short code, bool onChannel) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const Picture::cruiser* item = c->selected_cruiser;
    // The two comparisons take in every mask type from mask_channel to mask_layer_mask, so they
    // depend on the order of those enumerators.
    const bool channel = onChannel && c->current_mask != nullptr && c->current_mask->type >= mask_channel &&
                         c->current_mask->type <= mask_layer_mask;
    // With no channel as target, a selected item other than the canvas must be an image and not a
    // reference layer. No selection, or the canvas itself, passes.
    if (!channel && item != nullptr && item != c &&
        (item->kind != Picture::kCruiserImage || CanvasEdit::is_reference_layer(item)))
        return false;
    return run_tonal_effect(name, args, code);
}

bool run_tonal_effect(const char* name, IEffectArguments& args, short code) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EffectsManager* manager = EffectsManager::getInstance();
    if (manager->runOpen()) return false;
    bool applied = false;
    if (manager->createEffect(name, &args, false, code)) {
        applied = manager->executeEffect(&args);
        // Only an applied effect is recorded, while its run is still open; a failed recording does
        // not change the result.
        if (applied) (void)manager->recordEffect(&args);
    }
    manager->deleteEffect();
    return applied;
}

} // namespace Zantiq::Orvella::Effects
