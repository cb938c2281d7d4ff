// Fade: the last operation's undo step gives the pixels as they were before
// it; each tile it saved is faded towards them under a fade step of its own.
#include "effects/tonal/fade_command.h"

#include <algorithm>
#include <vector>

#include "commands/menu_refresh.h"
#include "imaging/fade_rows.h"
#include "picture/canvas.h"
#include "picture/database_handle.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/tile.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kFadeProgressList = 1, kFadeProgressTitle = 99;
constexpr int kFadeBusyCursor = 4;

} // namespace

bool find_fade_source(Picture::canvas* doc, FadeSource& out) {
    if (doc == nullptr) return false;
    Picture::undo_stack_entry* entry = doc->get_latest_commited_undo();
    // Only a step that saved pixels, outside mask mode and with its saved tiles still live, can
    // serve as the "before" image.
    if (entry == nullptr || entry->op != Picture::undo_op::pixels || entry->mask_mode || entry->target == nullptr ||
        !entry->undo_db.valid() || !tile_store::live(entry->undo_db.get()))
        return false;
    Picture::picture* p = entry->target;
    // When the step's target is the canvas itself, onLayer stays null; the later functions read
    // that null as "canvas" when they choose the mask rule, the kind of undo step and the redraw
    // offset.
    if (p != doc) {
        // Only an image layer's pixels fade; wet and dynamic layers keep theirs elsewhere.
        auto* l = dynamic_cast<Picture::layer*>(p);
        if (l == nullptr || static_cast<Picture::cruiser*>(l)->kind != Picture::kCruiserImage) return false;
        out.onLayer = l;
    }
    if (!p->pixel_db.valid()) return false;
    out.target = p;
    out.saved = entry->undo_db;
    return true;
}

namespace {

// The cells the step saved inside the picture, rows outer.
struct FadeCell {
    int column, row;
};

// Returns the saved cells and, through bounds, the smallest rectangle of the target that encloses
// them. With no saved cell the list is empty and bounds is {0, 0, 0, 0}.
std::vector<FadeCell> FadeSavedCells(RIP::IPictureDatabase* saved, const Picture::picture* p, Rect& bounds) {
    std::vector<FadeCell> cells;
    // The division rounds up so that a partly filled last tile counts: if tiles were 128 wide, a
    // width of 300 would give (300 + 127) / 128 = 3. The smaller of the two grids is used, so no
    // cell lies outside either the saved tiles or the picture.
    const int across = std::min(tile_store::tiles_across(saved), (p->width + RIP::kTileSize - 1) / RIP::kTileSize);
    const int down = std::min(tile_store::tiles_down(saved), (p->height + RIP::kTileSize - 1) / RIP::kTileSize);
    bounds = Rect{0, 0, 0, 0};
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c) {
            if (!tile_store::cell_saved(saved, c, r)) continue;
            // Cells on the right and bottom edges are cut to the picture, so bounds never reaches
            // past it.
            const Rect cell{int16_t(r * RIP::kTileSize), int16_t(c * RIP::kTileSize),
                            int16_t(std::min<int>((r + 1) * RIP::kTileSize, p->height)),
                            int16_t(std::min<int>((c + 1) * RIP::kTileSize, p->width))};
            // The first cell seeds bounds; starting from the zero rectangle would hold top and
            // left at 0 wherever the cells lie.
            if (cells.empty()) bounds = cell;
            bounds.top = std::min(bounds.top, cell.top);
            bounds.left = std::min(bounds.left, cell.left);
            bounds.bottom = std::max(bounds.bottom, cell.bottom);
            bounds.right = std::max(bounds.right, cell.right);
            cells.push_back({c, r});
        }
    return cells;
}

// The fade's progress report, open while it lives.
class FadeProgress {
public:
    FadeProgress() {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kFadeBusyCursor);
        std::wstring title;
        (void)GetIndexString(title, kFadeProgressList, kFadeProgressTitle);
        wk_start(title);
    }
    ~FadeProgress() { wk_done(); }
    FadeProgress(const FadeProgress&) = delete;
    FadeProgress& operator=(const FadeProgress&) = delete;
};

// Fades one cell's rows; false when a row could not be had.
bool FadeCellRows(const FadeSource& source, const FadeCell& cell, uint16_t weight, std::vector<uint32_t>& now,
                  std::vector<uint32_t>& before) {
    RIP::IPictureDatabase* live = source.target->pixel_db.get();
    const int left = cell.column * RIP::kTileSize;
    // At most kTileSize, which is the length of both row buffers the caller supplies.
    const int count = std::min(RIP::kTileSize, source.target->width - left);
    const int top = cell.row * RIP::kTileSize;
    const int bottom = std::min(top + RIP::kTileSize, int(source.target->height));
    // On the canvas the mask byte is kept; on a layer it fades with the colour, and an inverted
    // mask has a rule of its own.
    const auto rule = source.onLayer == nullptr      ? Imaging::FadeRule::kKeepMask
                      : source.onLayer->mask_inverted ? Imaging::FadeRule::kFadeMaskInverted
                                                      : Imaging::FadeRule::kFadeMask;
    for (int y = top; y < bottom; ++y) {
        // Rows are written back one by one, so a failure here leaves earlier rows already faded;
        // the caller has to undo the step.
        if (!tile_store::get_row(source.saved.get(), y, left, count, before.data()) ||
            !tile_store::get_row(live, y, left, count, now.data()))
            return false;
        Imaging::fade_row(now.data(), before.data(), count, weight, rule);
        if (!tile_store::put_row(live, y, left, count, now.data())) return false;
    }
    return true;
}

void RedrawFaded(Picture::canvas* doc, const FadeSource& source, const Rect& bounds) {
    Rect area = bounds;
    if (Picture::layer* l = source.onLayer) {
        // Fading a layer alters its mask bytes too, so the bounds derived from them are worked out
        // again.
        recompute_mask_bounds(l, false);
        l->cache_dirty = true;
        // Moves bounds from layer to document coordinates: a layer at v 10, h 40 turns {0, 0, 128,
        // 128} into {10, 40, 138, 168}.
        area = Rect{int16_t(bounds.top + l->v), int16_t(bounds.left + l->h), int16_t(bounds.bottom + l->v),
                    int16_t(bounds.right + l->h)};
        // A separate copy goes to the call below through a non-const pointer, so area is still
        // intact for the redraw that follows.
        Rect floating = area;
        Registered<Picture::ISelections>::get().inval_floating_selection(doc, static_cast<Picture::cruiser*>(l),
                                                                &floating);
    }
    Picture::inval_picture_rect(doc, &area);
}

} // namespace

FadeResult fade_last_operation(Picture::canvas* doc, double fraction) {
    ORVELLA_ASSERT_MAIN_THREAD();
    FadeSource source;
    // The source has to be found before the fade opens its own undo step, which would otherwise
    // become the newest one.
    if (!find_fade_source(doc, source)) return FadeResult::kNothingToFade;
    Rect bounds;
    const std::vector<FadeCell> cells = FadeSavedCells(source.saved.get(), source.target, bounds);
    if (cells.empty()) {
        // A step that saved no tiles changed no pixels: there is nothing to move back.
        doc->changes = true;
        menu_update();
        // Reported as faded without an undo step being opened, so a played line counts as applied.
        return FadeResult::kFaded;
    }
    // The fade's own step saves what the cells hold now.
    const bool opened = source.onLayer != nullptr
                            ? save_floating_for_undo_inner(doc, static_cast<Picture::cruiser*>(source.onLayer), &bounds,
                                                           false, kFadeToken)
                            : save_for_undo_inner(doc, &bounds, false, kFadeToken);
    if (!opened) return FadeResult::kFailed;
    const uint16_t weight = Imaging::fade_weight(fraction);
    std::vector<uint32_t> now(static_cast<size_t>(RIP::kTileSize)), before(static_cast<size_t>(RIP::kTileSize));
    FadeResult result = FadeResult::kFaded;
    {
        // Scoped to this block so that the progress report closes, even after a break, before the
        // undo step is finished or taken back.
        const FadeProgress progress;
        const size_t total = cells.size();
        for (size_t done = 0; done < total; ++done) {
            if (!FadeCellRows(source, cells[done], weight, now, before)) {
                result = FadeResult::kFailed;
                break;
            }
            // Progress is given in 65536ths: four cells report 16384, 32768, 49152 and 65536. It
            // is asked after the last cell as well, so a stop at that point still cancels the
            // whole fade.
            if (wk_fraction(int((done + 1) * 65536 / total), true)) {
                result = FadeResult::kCancelled;
                break;
            }
        }
    }
    // The step is closed first on every outcome, since the undo below takes back a finished step.
    Picture::done_with_undo();
    // A fade stopped part way is taken back whole.
    if (result != FadeResult::kFaded) Picture::undo(true, true);
    // Redrawn after a cancel or a failure too, because cells may have been changed and then
    // restored.
    RedrawFaded(doc, source, bounds);
    if (result == FadeResult::kFaded) doc->changes = true;
    menu_update();
    return result;
}

} // namespace Zantiq::Orvella::Effects
