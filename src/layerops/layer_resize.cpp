// Trim and expand of the current layer, and the resize of a picture's planes
// by signed margins that the layer form and the document form share.
#include "layerops/layer_resize.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "layerops/layer_tokens.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_masks.h"
#include "resources/alerts.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "layerops/layer_commands.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

// The trim's script token doubles as the operation number of its undo step; expand has a number of
// its own and no script token here.
constexpr short kTrimToken = kTrimScriptLine.token;
constexpr short kExpandOperation = 135;
constexpr short kUndoNotOpenedAlert = 249;

// Only image layers: watercolour and liquid-ink layers keep wet data that
// does not follow a change of the planes' size.
Picture::layer* ResizableCurrent(Picture::canvas* c) {
    // Null answers no canvas, no current layer and a layer of another kind alike, groups included,
    // so callers need one test only.
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr || current->kind != Picture::kCruiserImage) return nullptr;
    return dynamic_cast<Picture::layer*>(current);
}

// After the layer changed size: what it covered (`before`) and covers is
// redrawn, the group around it takes its new bounds, the document is changed.
void AfterLayerResize(Picture::canvas* c, Picture::layer* l, Rect before) {
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    // The enclosing item may be of another kind than a group; only a real group has its rectangle
    // worked out again.
    if (Picture::cruiser* g = layers.outermost_enclosing_group(c, l); g && g->kind == Picture::kCruiserGroup)
        layers.compute_group_rect(static_cast<Picture::cruiser_group*>(g));
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    selections.inval_floating_selection(c, l, nullptr);
    selections.inval_floating_selection(c, l, &before);
    c->changes = true;
}

// Closes the open step and takes it back again when the change failed, so
// that the layer is as it was and no empty step is left.
bool CloseResizeStep(bool changed) {
    Picture::done_with_undo();
    if (!changed) Picture::undo(true);
    return changed;
}

// The planes a resize makes anew, with the record field that keeps each.
struct ResizedPlane {
    // Pointers to members, so that one loop can treat the planes alike: `live` is the field in the
    // picture, `kept` the field in the undo record that exchanges with it.
    Picture::picture_database Picture::picture::*live;
    Picture::picture_database Picture::picture_data_swap::*kept;
};
// Preparing, committing, dropping and the memory estimate all walk this table. A plane missing
// from it would keep its old size while the picture's width and height change.
constexpr ResizedPlane kResizedPlanes[] = {
    {&Picture::picture::pixel_db, &Picture::picture_data_swap::pixels_db},
    {&Picture::picture::depth_db, &Picture::picture_data_swap::depth_db},
    {&Picture::picture::water_db, &Picture::picture_data_swap::plane2_db},
    {&Picture::picture::wet_db, &Picture::picture_data_swap::wet_db},
};

// Where the rows and columns both sizes share lie in the old and the new
// picture, and how many there are.
struct Overlap {
    int fromRow, fromColumn, toRow, toColumn, rows, columns;
};
// A negative margin skips rows or columns of the old picture, a positive one shifts the copy
// inside the new one. For 100 by 80 with top -10, left 5, bottom 0 and right -20, the copy reads
// from row 10, column 0 and writes to row 0, column 5, 70 rows of 80 columns; the new picture is
// 85 by 70.
Overlap OverlapOf(int width, int height, const LayerMargins& m) {
    return Overlap{std::max(-int(m.top), 0),
                   std::max(-int(m.left), 0),
                   std::max(int(m.top), 0),
                   std::max(int(m.left), 0),
                   height + std::min(int(m.top), 0) + std::min(int(m.bottom), 0),
                   width + std::min(int(m.left), 0) + std::min(int(m.right), 0)};
}

// Copies the shared rows of a plane (or, with `mask`, of a mask's values).
bool CopyOverlap(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Overlap& o, bool mask) {
    // Sizes can be valid and still share nothing: height 100 with top -150 and bottom 100 gives a
    // new height of 50 but -50 shared rows. That is no failure; the new plane just keeps its fill.
    if (o.rows < 1 || o.columns < 1) return true;
    std::vector<unsigned int> row;
    try {
        // Running out of memory here becomes an ordinary false, so the caller can drop the
        // half-made record instead of an exception passing it by.
        row.resize(size_t(o.columns));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < o.rows; ++y) {
        // A mask packs four values into a word, so a left margin such as 5 would shift values
        // across word borders. The mask calls address single values and can copy at such an
        // offset; the row calls move whole words.
        if (mask) {
            if (from->pb_get_mask(short(o.fromRow + y), short(o.fromColumn), short(o.columns), row.data(), 3,
                                  false) != RIP::PixelStatus::done ||
                to->pb_put_mask(short(o.toRow + y), short(o.toColumn), short(o.columns), row.data(), 3, false) !=
                    RIP::PixelStatus::done)
                return false;
        } else if (!tile_store::get_row(from, o.fromRow + y, o.fromColumn, o.columns, row.data()) ||
                   !tile_store::put_row(to, o.toRow + y, o.toColumn, o.columns, row.data())) {
            return false;
        }
    }
    return true;
}

// The record starts without planes. The prepare functions put the new planes in it, and the commit
// exchanges them for the old ones. Null when memory is short.
Picture::picture_data_swap* NewRecord(Picture::picture* p) {
    auto* record = new (std::nothrow) Picture::picture_data_swap();
    if (record == nullptr) return nullptr;
    initqueue(&record->friskets);
    initqueue(&record->mosaic_tiles);
    initqueue(&record->mosaic_attributes);
    record->is_canvas = dynamic_cast<Picture::canvas*>(p) != nullptr;
    record->picture_ = p;
    return record;
}

// A record that failed half way: only what it made is freed (the picture's
// own planes were never handed to it).
void DropPrepared(Picture::picture_data_swap* record) {
    // Walks the whole table, also the planes that preparation never reached.
    for (const ResizedPlane& plane : kResizedPlanes) (record->*plane.kept).dispose();
    record->picture_ = nullptr;
    dispose_picture_data_swaps(record);
}

} // namespace

// A group can be trimmed as soon as one member, at any depth, can; an empty group cannot. True
// only means that a trim applies: a layer that already fits its content passes here and is left
// unchanged by trim_item.
bool can_trim(const Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserImage) {
        const auto* l = dynamic_cast<const Picture::layer*>(item);
        return l != nullptr && !l->is_floating;
    }
    const auto* group = item->kind == Picture::kCruiserGroup ? dynamic_cast<const Picture::cruiser_group*>(item) : nullptr;
    if (group == nullptr) return false;
    // The children form a ring through the group's own list head, so the walk ends when it is back
    // at the head.
    for (const Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next)
        if (can_trim(Picture::cruiser::FromLink(const_cast<Utility::queue*>(q)))) return true;
    return false;
}

// The test comes before the undo step is opened, so a trim that does not apply never touches the
// undo list.
bool trim_btn_proc() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (!can_trim(current)) return false;
    if (!init_other_undo(c, Picture::undo_op::canvas_size, kTrimToken, false)) {
        (void)stop_alert(kUndoNotOpenedAlert);
        return false;
    }
    // The entry just opened receives the records of the old planes. When nothing was trimmed, the
    // step is taken back and no token is recorded.
    if (!CloseResizeStep(trim_proc(c, current, newest_undo_entry(c)))) return false;
    rec_token(kTrimToken);
    return true;
}

const Script::TokenDescriptor<Script::NoValues> kTrimLine = Script::BareLine(kTrimToken, "trim");

// Playback takes the same path as the button: it works on the current layer of the main canvas and
// opens its own undo step.
bool proc_trim(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kTrimLine, [](const Script::NoValues&) {
        // A trim that does not apply changes nothing; the playback goes on.
        trim_btn_proc();
        return true;
    }, request, channel, header, text);
}

// Both sizes are written even when the answer is false. The upper limit is what the 16-bit width
// and height fields hold, and the casts to short further on rely on this test. Width 100 with left
// -60 and right -40 gives 0 and is refused.
bool resized_size(int width, int height, const LayerMargins& m, int& newWidth, int& newHeight) {
    newWidth = width + m.left + m.right;
    newHeight = height + m.top + m.bottom;
    return newWidth >= 1 && newHeight >= 1 && newWidth <= 32767 && newHeight <= 32767;
}

// Builds the new planes beside the old ones and leaves the picture as it is, so a failure costs
// nothing but the record. The caller owns the result until it is filed or dropped.
Picture::picture_data_swap* prepare_resized_picture(Picture::picture* p, const LayerMargins& m, const uint32_t* pixel_fill,
                                           Picture::undo_stack_entry* entry) {
    int width = 0, height = 0;
    if (p == nullptr || !resized_size(p->width, p->height, m, width, height)) return nullptr;
    Picture::picture_data_swap* record = NewRecord(p);
    if (record == nullptr) return nullptr;
    const Overlap overlap = OverlapOf(p->width, p->height, m);
    bool made = true;
    if (entry) entry->creating = true;
    for (const ResizedPlane& plane : kResizedPlanes) {
        Picture::picture_database& live = p->*plane.live;
        // A plane the picture does not have stays invalid in the record too, which tells the
        // commit to leave it alone.
        if (!live.valid()) continue;
        Picture::picture_database& fresh = record->*plane.kept;
        RIP::IPictureDatabase* model = live.get();
        // Only the pixel plane takes the caller's fill; the others, and the pixels without a fill,
        // are modelled on the live plane.
        if (pixel_fill != nullptr && plane.live == &Picture::picture::pixel_db)
            Picture::picture_database::new_database(fresh, p, short(width), short(height), *pixel_fill, model->DataType(),
                                           live.enabled, model->ValueMin(), model->ValueMax());
        else
            Picture::picture_database::new_database(fresh, p, short(width), short(height), live);
        made = fresh.valid() && CopyOverlap(model, fresh.get(), overlap, false);
        if (!made) break;
    }
    // Cleared before the failure test, so that neither way out leaves the entry marked as
    // creating.
    if (entry) entry->creating = false;
    if (!made) {
        DropPrepared(record);
        return nullptr;
    }
    // Copied only after all planes succeeded, so a record dropped half way never carries a copy of
    // the wet state.
    if (p->digital_wet != nullptr && p->wet_db.valid())
        record->wet = Registered<Picture::IMediaState>::get().copy_digital_wet(p->digital_wet);
    return record;
}

// The new size comes from the owner's width and height, so this must run before the owner itself
// is resized. A non-null `mask` in the record is what later marks it as a mask's record.
Picture::picture_data_swap* prepare_resized_mask(Picture::picture* owner, void* mask, const LayerMargins& m,
                                        Picture::undo_stack_entry* entry) {
    int width = 0, height = 0;
    if (owner == nullptr || !resized_size(owner->width, owner->height, m, width, height)) return nullptr;
    Picture::picture_database* db = Registered<Picture::IChannels>::get().mask_database(mask);
    if (db == nullptr || !db->valid()) return nullptr;
    Picture::picture_data_swap* record = NewRecord(owner);
    if (record == nullptr) return nullptr;
    // NewRecord sets this for a canvas; a mask's record is never the canvas's own, even when a
    // canvas owns the mask.
    record->is_canvas = false;
    record->mask = mask;
    if (entry) entry->creating = true;
    // Four 8-bit values a word.
    Picture::picture_database::new_database(record->pixels_db, owner, short((width + 3) / 4), short(height),
                                   tile_store::fill_value(db->get()), RIP::tile_data_pixels, false, 0.0, 0.0);
    if (entry) entry->creating = false;
    if (!record->pixels_db.valid() ||
        !CopyOverlap(db->get(), record->pixels_db.get(), OverlapOf(owner->width, owner->height, m), true)) {
        record->mask = nullptr;
        DropPrepared(record);
        return nullptr;
    }
    return record;
}

// Exchanges the prepared planes with the live ones; afterwards the record holds the old planes,
// ready for undo. Bounds and origin are saved as they are at this moment, so the caller may move
// the picture only after this call.
void commit_resized_picture(Picture::picture_data_swap* record, const LayerMargins& m) {
    Picture::picture* p = record->picture_;
    record->dh = m.left;
    record->dv = m.top;
    record->saved_bounds = p->bounds;
    record->saved_origin_h = p->h;
    record->saved_origin_v = p->v;
    if (record->mask != nullptr) {
        // The owner's size changes with its own record; a mask's record
        // keeps the new size, as undo of a mask exchanges the database only.
        record->saved_height = int16_t(p->height + m.top + m.bottom);
        record->saved_width = int16_t(p->width + m.left + m.right);
        swap_mask_record(record);
        return;
    }
    // Just the planes that were made anew are exchanged; swapping an invalid one in would lose a
    // live plane's place.
    for (const ResizedPlane& plane : kResizedPlanes)
        if ((record->*plane.kept).valid()) std::swap(p->*plane.live, record->*plane.kept);
    // The old size goes into the record before the picture takes the new one; the new size was
    // checked by resized_size during preparation.
    record->saved_height = p->height;
    record->saved_width = p->width;
    p->height = int16_t(p->height + m.top + m.bottom);
    p->width = int16_t(p->width + m.left + m.right);
}

// Estimates the new planes and channel masks at full size, before any is made. Without a tile
// manager there is no limit to compare with and the answer is true.
bool resize_fits_memory(const Picture::picture* p, int width, int height) {
    const RIP::ITileManager* store = RIP::ITileManager::existing();
    if (p == nullptr || store == nullptr) return true;
    // Wide arithmetic is needed: at 32767 by 32767 one plane takes 4,294,705,156 bytes, and a
    // second one would overflow 32 bits.
    const unsigned long long pixels = (unsigned long long)width * (unsigned long long)height;
    unsigned long long needed = 0;
    for (const ResizedPlane& plane : kResizedPlanes)
        if ((p->*plane.live).valid()) needed += pixels * 4;
    Picture::IChannels& channels = Registered<Picture::IChannels>::get();
    for (Utility::queue* q = p->user_masks.next; q != nullptr && q != &p->user_masks; q = q->next) {
        Picture::picture_database* db = channels.mask_database(channels.user_mask_from_link(q));
        // Mask rows are rounded up to whole words: a width of 101 takes 26 words, or 104 bytes a
        // row.
        if (db != nullptr && db->valid()) needed += (unsigned long long)((width + 3) / 4) * 4 * height;
    }
    return needed <= store->GetTotalMemForApp();
}

// All or nothing: on true, `out` holds the picture's own record first and then one for each
// channel with a valid database; on false it is empty. The picture is unchanged either way.
bool prepare_resized_with_channels(Picture::picture* p, const LayerMargins& m, const uint32_t* pixel_fill,
                                   Picture::undo_stack_entry* entry, std::vector<Picture::picture_data_swap*>& out,
                                   const std::function<bool()>& allowed) {
    // This forgets earlier records without disposing of them, so the vector must not still own
    // any.
    out.clear();
    int width = 0, height = 0;
    if (p == nullptr || !resized_size(p->width, p->height, m, width, height)) return false;
    if (!resize_fits_memory(p, width, height)) return false;
    // `allowed` is asked before each record; an empty function allows everything, and a refusal
    // counts as a failure to make the record.
    const auto mayMake = [&allowed] { return !allowed || allowed(); };
    Picture::picture_data_swap* own = mayMake() ? prepare_resized_picture(p, m, pixel_fill, entry) : nullptr;
    if (own == nullptr) return false;
    out.push_back(own);
    Picture::IChannels& channels = Registered<Picture::IChannels>::get();
    for (Utility::queue* q = p->user_masks.next; q != nullptr && q != &p->user_masks; q = q->next) {
        user_mask* channel = channels.user_mask_from_link(q);
        Picture::picture_database* db = channel ? channels.mask_database(channel) : nullptr;
        if (db == nullptr || !db->valid()) continue;
        Picture::picture_data_swap* r = mayMake() ? prepare_resized_mask(p, channel, m, entry) : nullptr;
        if (r == nullptr) {
            // One channel left at the old size would no longer match its picture, so a single
            // failure gives up the records already made.
            drop_prepared_records(out);
            return false;
        }
        out.push_back(r);
    }
    return true;
}

// For records not yet committed. After the commit they hold the old planes, and those belong in
// the undo entry through file_resize_records.
void drop_prepared_records(std::vector<Picture::picture_data_swap*>& records) {
    for (Picture::picture_data_swap* r : records) {
        // Prepared records hold only what they made.
        if (r->mask == nullptr) r->picture_ = nullptr;
        dispose_picture_data_swaps(r);
    }
    records.clear();
}

void commit_prepared_records(const std::vector<Picture::picture_data_swap*>& records, const LayerMargins& m) {
    // Runs backwards so that the picture's own record, first in the list, is committed last. Each
    // mask's record works out its new size from the owner's old one: width 100 with left 5 and
    // right 5 gives 110, but would give 120 if the owner had changed already.
    for (auto it = records.rbegin(); it != records.rend(); ++it) commit_resized_picture(*it, m);
}

void file_resize_records(std::vector<Picture::picture_data_swap*>& records, Picture::undo_stack_entry* entry) {
    for (Picture::picture_data_swap* r : records) {
        // The entry takes the records over. Without one the old planes are freed at once and the
        // resize cannot be undone.
        if (entry != nullptr)
            insqueue(entry->data_swaps.prev, &r->link);
        else
            dispose_picture_data_swaps(r);
    }
    records.clear();
}

bool trim_item(Picture::canvas* c, Picture::layer* l, Picture::undo_stack_entry* entry) {
    // A self-extending layer's tile border follows its content already.
    if (l == nullptr || l->kind != Picture::kCruiserImage || l->is_floating || !l->pixel_db.valid()) return false;
    // The content's rectangle on the canvas; the layer keeps its bounds
    // until it is resized.
    const Rect kept = l->bounds;
    // This call writes its result into the layer's bounds, which is why they are set aside before
    // and put back after.
    recompute_mask_bounds(l, false);
    const Rect content = l->bounds;
    l->bounds = kept;
    // A layer without content has nothing to trim to and keeps its size.
    if (content.bottom <= content.top || content.right <= content.left) return false;
    // Distances from the layer's edges to its content. A layer at h 20, v 10, 100 wide and 80
    // high, with content from 30 to 90 across and 15 to 70 down, gives top 5, left 10, bottom 20
    // and right 30; trimmed, it is 60 by 55.
    const int top = content.top - l->v, left = content.left - l->h;
    const int bottom = l->height - (content.bottom - l->v), right = l->width - (content.right - l->h);
    // Content reaching outside the layer's rectangle would turn the trim into an expansion, so it
    // is refused.
    if (top < 0 || left < 0 || bottom < 0 || right < 0) return false;
    // A layer that already fits counts as unchanged, which lets the caller take back an empty
    // step.
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return false;
    const LayerMargins m{short(-top), short(-left), short(-bottom), short(-right)};
    return resize_layer_by_margins(c, l, m, entry);
}

// Works down through nested groups and answers whether anything changed. A member that cannot be
// trimmed does not stop the others.
bool trim_proc(Picture::canvas* c, Picture::cruiser* item, Picture::undo_stack_entry* entry) {
    if (item == nullptr) return false;
    if (item->kind != Picture::kCruiserGroup) return trim_item(c, dynamic_cast<Picture::layer*>(item), entry);
    auto* group = dynamic_cast<Picture::cruiser_group*>(item);
    if (group == nullptr) return false;
    bool changed = false;
    // The call stands left of the `||` on purpose: the other way round, the first changed member
    // would keep the rest from being trimmed.
    for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next)
        changed = trim_proc(c, Picture::cruiser::FromLink(q), entry) || changed;
    // The group's rectangle depends on its members, so it is worked out after them, and inner
    // groups are done before outer ones.
    if (changed) {
        Registered<Picture::ILayersModel>::get().compute_group_rect(group);
        Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
    }
    return changed;
}

// Everything that can fail comes first; from the commit on there is no way back out. Positive
// margins add room and negative ones cut it away.
bool resize_layer_by_margins(Picture::canvas* c, Picture::layer* l, const LayerMargins& m, Picture::undo_stack_entry* entry) {
    int width = 0, height = 0;
    if (l == nullptr || !resized_size(l->width, l->height, m, width, height)) return false;
    // The origin is kept in 16 bits. At h -32700 a left margin of 100 would need -32800, which
    // does not fit.
    if (l->v - m.top < -32768 || l->v - m.top > 32767 || l->h - m.left < -32768 || l->h - m.left > 32767)
        return false;
    std::vector<Picture::picture_data_swap*> records;
    if (!prepare_resized_with_channels(l, m, nullptr, entry, records)) {
        (void)stop_alert(11);
        return false;
    }
    // Taken before anything changes, since the area covered until now must be redrawn as well.
    const Rect before = l->bounds;
    commit_prepared_records(records, m);
    // The content stays where it is on the canvas.
    l->h = int16_t(l->h - m.left);
    l->v = int16_t(l->v - m.top);
    // Needs both the new planes and the new origin, so it cannot move further up.
    recompute_mask_bounds(l, false);
    // A plug-in layer's bounds are its whole rectangle (its plug-in draws
    // all of it); the step keeps the old ones.
    if (l->kind == Picture::kCruiserPlugin)
        l->bounds = Rect{l->v, l->h, int16_t(l->v + l->height), int16_t(l->h + l->width)};
    // Hands the old planes to the undo entry, or frees them when there is none.
    file_resize_records(records, entry);
    AfterLayerResize(c, l, before);
    return true;
}

bool expand_layer(Picture::canvas* c, const LayerMargins& m) {
    Picture::layer* l = ResizableCurrent(c);
    if (l == nullptr || !l->pixel_db.valid()) return false;
    // Expanding only adds room; one negative margin refuses the whole request, and so do four
    // zeros.
    if (m.top < 0 || m.left < 0 || m.bottom < 0 || m.right < 0) return false;
    if (m.top == 0 && m.left == 0 && m.bottom == 0 && m.right == 0) return false;
    // Tested here as well as in the resize, so that a size or origin out of range opens no undo
    // step. Margins are not negative at this point, so the origin can only pass its lower limit.
    int width = 0, height = 0;
    if (!resized_size(l->width, l->height, m, width, height) || l->v - m.top < -32768 || l->h - m.left < -32768)
        return false;
    if (!init_other_undo(c, Picture::undo_op::canvas_size, kExpandOperation, false)) {
        (void)stop_alert(kUndoNotOpenedAlert);
        return false;
    }
    // A resize that fails, for want of memory for instance, has its step taken back here.
    return CloseResizeStep(resize_layer_by_margins(c, l, m, newest_undo_entry(c)));
}

bool expand_btn_proc() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Checked before the dialog opens, so nobody is asked for margins that could not be used.
    // expand_layer looks up the current layer again after the dialog.
    if (ResizableCurrent(c) == nullptr) return false;
    LayerMargins margins;
    if (!LayerMarginsDialog::get().ask(c, margins)) return false;
    return expand_layer(c, margins);
}

} // namespace Zantiq::Orvella::LayerOps
