#include "script/temporal_buddy.h"

#include <algorithm>
#include <vector>

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/combine_setup.h"
#include "rip/orvella_rip.h"
#include "rip/tile.h"
#include "script/recorded_stroke.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// The transparent pixel the buddy starts with.
constexpr unsigned int kBuddyClear = 0xFF000000u;

// Composites the buddy's rows onto the target over the pixel rectangle
// (target coordinates) tile by tile, saving each target tile for undo first
// when asked. False when a row could not be read or written.
bool buddyMergeRect(picture* target, layer* buddy, Rect r, bool save) {
    RIP::IPictureDatabase* tdb = target->pixel_db.get();
    RIP::IPictureDatabase* bdb = buddy->pixel_db.get();
    RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc();
    if (tdb == nullptr || bdb == nullptr || proc == nullptr) return false;
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, target->height);
    r.right = std::min<int16_t>(r.right, target->width);
    if (r.bottom <= r.top || r.right <= r.left) return true;
    bool ok = true;
    std::vector<unsigned int> trow(RIP::kTileSize), brow(RIP::kTileSize);
    for (int row = r.top / RIP::kTileSize; row <= (r.bottom - 1) / RIP::kTileSize; ++row) {
        for (int col = r.left / RIP::kTileSize; col <= (r.right - 1) / RIP::kTileSize; ++col) {
            if (save && touch_tile(tdb, short(col), short(row), true, nullptr) != 0) ok = false;
            const int x0 = std::max<int>(col * RIP::kTileSize, r.left);
            const int x1 = std::min<int>((col + 1) * RIP::kTileSize, r.right);
            const int y0 = std::max<int>(row * RIP::kTileSize, r.top);
            const int y1 = std::min<int>((row + 1) * RIP::kTileSize, r.bottom);
            for (int y = y0; y < y1; ++y) {
                const int n = x1 - x0;
                if (!tile_store::get_row(tdb, y, x0, n, trow.data()) || !tile_store::get_row(bdb, y, x0, n, brow.data())) {
                    ok = false;
                    continue;
                }
                proc(trow.data(), brow.data(), short(n));
                if (!tile_store::put_row(tdb, y, x0, n, trow.data())) ok = false;
            }
        }
    }
    return ok;
}

} // namespace

void CTemporalBuddy::remove(Brush::stroke_context& stroke) {
    if (buddy_ != nullptr && buddy_->link.next != nullptr) {
        Utility::remqueue(&buddy_->link);
        buddy_->link.next = buddy_->link.prev = nullptr;
        if (target_ != nullptr) target_->flags &= ~uint32_t(kCruiserCompanion);
    }
    if (canvas_ != nullptr && target_ != nullptr) {
        canvas_->selected_cruiser = target_ == canvas_ ? nullptr : target_;
        set_drawing_buffer(stroke);
    }
    if (buddy_ != nullptr) dispose_picture(buddy_);
    buddy_ = nullptr;
    target_ = nullptr;
    canvas_ = nullptr;
}

void CTemporalBuddy::ResetBuddy(Brush::stroke_context& stroke) {
    remove(stroke);
}

void CTemporalBuddy::InitBuddy(Brush::stroke_context& stroke) {
    remove(stroke);
    canvas* c = canvas::GetCanvasMainBuffer();
    if (!attributes.use || c == nullptr) return;
    picture* target = get_drawing_buffer();
    if (target == nullptr) return;
    layer* b = make_picture_scrap(target->height, target->width, kBuddyClear, false);
    if (b == nullptr) return;
    // Its pixels and tiles coincide with the target's.
    b->h = target == c ? 0 : target->h;
    b->v = target == c ? 0 : target->v;
    b->flags |= kCruiserPrivate;
    b->composite_method = attributes.merge_mode;
    b->depth_method = 0;
    b->opacity = uint16_t(std::clamp(attributes.opacity, 0.0f, 1.0f) * 65535.0f);
    buddy_ = b;
    target_ = target;
    canvas_ = c;
    // The buddy is the target's stroke companion: it lies directly above the
    // target in the layer list (at the bottom of the canvas's own list for the
    // canvas), so the window and the composited rows show the stroke merged
    // into the target while it is painted.
    target->flags |= kCruiserCompanion;
    insqueue(target == c ? &c->children : &target->link, &b->link);
    c->selected_cruiser = b;
}

bool CTemporalBuddy::merge(const stroke_driver_state& state, bool with_undo) {
    // The per-thread composite tables are made on first use.
    if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
    RIP::IRIP::float_combine_setup(buddy_->opacity, false, buddy_->composite_method, true, false, false, false,
                              target_ != canvas_, false);
    Rect r = state.stroke_extents;
    if (state.stroke_extents_virgin) return true;
    const bool ok = buddyMergeRect(target_, buddy_, r, with_undo);
    if (target_ != canvas_) {
        Rect grown{int16_t(r.top + target_->v), int16_t(r.left + target_->h), int16_t(r.bottom + target_->v),
                   int16_t(r.right + target_->h)};
        const bool empty = target_->bounds.bottom <= target_->bounds.top || target_->bounds.right <= target_->bounds.left;
        target_->bounds = empty ? grown
                                : Rect{std::min(target_->bounds.top, grown.top), std::min(target_->bounds.left, grown.left),
                                       std::max(target_->bounds.bottom, grown.bottom),
                                       std::max(target_->bounds.right, grown.right)};
    }
    return ok;
}

void CTemporalBuddy::FinalizeBuddy(Brush::stroke_context& stroke,
                                   const stroke_driver_state& state) {
    if (buddy_ == nullptr) return;
    canvas* c = canvas_;
    if (c == nullptr || target_ == nullptr) {
        remove(stroke);
        return;
    }
    // The stroke's entry saved the buddy's tiles, which go with the buddy:
    // it is closed, taken out and replaced by one for the target. A
    // multi-stroke run's entry is the run's own and stays.
    if (main_drawing_undo && !recorded_stroke().multi_stroke_run) {
        done_with_undo();
        main_drawing_undo = false;
        if (undo_stack_entry* old = c->get_latest_active_undo()) {
            Utility::remqueue(&old->link);
            dispose_undo_stack_entry(old);
        }
    }
    layer* b = buddy_;
    picture* target = target_;
    c->selected_cruiser = target == c ? nullptr : target;
    set_drawing_buffer(stroke);
    start_undo_for_painting(1);
    buddy_ = b;
    target_ = target;
    if (!merge(state, main_drawing_undo)) undo_errors_in_operation += 1;
    remove(stroke);
}

void CTemporalBuddy::FinalizeBuddyNoUndo(Brush::stroke_context& stroke,
                                         const stroke_driver_state& state) {
    if (buddy_ == nullptr) return;
    if (canvas_ != nullptr && target_ != nullptr) {
        canvas_->selected_cruiser = target_ == canvas_ ? nullptr : target_;
        set_drawing_buffer(stroke);
        merge(state, false);
    }
    remove(stroke);
}
