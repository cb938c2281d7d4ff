// Picking and moving layers on the canvas, and the picking options.
#include "layerops/layer_picking.h"

#include <algorithm>
#include <cstdlib>

#include "layerops/duplicate_operations.h"
#include "layerops/layer_tokens.h"
#include "layerops/layers_panel_state.h"
#include "layerops/panel_mirroring.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layers/merge_pictures.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/float_move.h"
#include "selection/float_selection.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

// Finds the layer under a point, selects it, and drags the selected layers, with on/off options
// that scripts can record and play. The hit tests walk the layers from the top down past hidden
// and locked ones. LayerDrag::press uses them to choose what to drag, move only tracks and shows
// an offset, and release applies that offset to the layers in one step; a text shadow is the
// exception and moves at once. A press has to come before move and release, and end puts the drag
// back to idle. Layer transparency can also be loaded as the selection.
constexpr short kAutoSelectParameter = kAutoSelectLayerScriptLine.parameter,
                kPreserveParameter = kPreserveTransparencyScriptLine.parameter,
                kPickUpParameter = kPickUpUnderlyingColorScriptLine.parameter;
constexpr int kBreakAway = 5;

// The right and bottom edges lie outside, so an empty rectangle contains no point.
bool Inside(const Rect& r, Point pt) {
    return pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right;
}

// A pixel layer is hit where its pixel is not fully transparent, or
// anywhere in its bounds when its transparency does not mask it.
bool PixelLayerHit(Picture::layer* l, Point pt) {
    // A layer with zero opacity is not hit at all, even where its whole bounds would otherwise
    // count.
    if (l->opacity == 0) return false;
    // The bounds were already tested by WalkCandidates, so no pixel needs reading here.
    if (l->view_mask || !l->mask_protect) return true;
    unsigned int pixel = 0;
    const int x = pt.h - l->h, y = pt.v - l->v;
    if (x < 0 || y < 0 || x >= l->width || y >= l->height ||
        !tile_store::get_row(l->pixel_db.get(), y, x, 1, &pixel))
        return false;
    // The top byte is the transparency, 255 being fully transparent. A byte of 255 is a miss; with
    // mask_inverted set it turns into 0 and is a hit, while 0 turns into 255 and is a miss.
    int t = int(pixel >> 24);
    if (l->mask_inverted) t = 255 - t;
    return t != 255;
}

// 0 no hit, 1 a hit, 2 a text shadow hit.
int Hit(Picture::cruiser* item, Point pt, bool in_closed) {
    switch (item->kind) {
    case Picture::kCruiserShape:
        return VectorHits::get().shape_hit(static_cast<Picture::shape*>(item), pt) ? 1 : 0;
    case Picture::kCruiserText:
        // The text test gives the 0, 1 or 2 code itself, so its answer passes through unchanged.
        return VectorHits::get().text_hit(static_cast<Picture::text_cruiser*>(item), pt, in_closed);
    default:
        if (auto* l = dynamic_cast<Picture::layer*>(item)) return PixelLayerHit(l, pt) ? 1 : 0;
        return 0;
    }
}

// Walks the canvas's layers from the top down (groups left out) and hands
// each one that may be hit at the point to the callback; false stops.
template <class F>
void WalkCandidates(Picture::canvas* c, Point pt, F&& callback) {
    Layers::CruiserIterator walk(&c->children, false, false);
    while (Picture::cruiser* item = walk.prev_item()) {
        // A group is not a candidate itself. Its members are visited, and a closed group reaches
        // the callback as the second argument.
        if (item->kind == Picture::kCruiserGroup || (item->flags & Picture::kCruiserHidden) || !Inside(item->bounds, pt)) continue;
        Picture::cruiser_group* closed = walk.find_enclosing_closed_group(nullptr);
        // Inside a closed group the group's lock decides and the member's own is not looked at,
        // because press drags the group as a whole. A locked candidate is passed over, so the
        // layer beneath it can be hit.
        const uint32_t lock = closed ? closed->flags : item->flags;
        if (lock & Picture::kCruiserLocked) continue;
        if (!callback(item, closed, walk.in_closed_group())) return;
    }
}

} // namespace

// ---------------------------------------------------------------- options

void PickingOptions::set_auto_select(bool on, bool record) {
    *mAutoSelect = on;
    if (record) rec_short_parameter_change(kAutoSelectParameter, on);
}

void PickingOptions::set_preserve_transparency(bool on, bool record) {
    *mPreserve = on;
    // The order of the two recorded lines matters: playing the preserve line turns pick-up off, so
    // the pick-up line has to follow it. Pick-up is recorded here only when it is on.
    if (!record) return;
    rec_short_parameter_change(kPreserveParameter, on);
    if (pick_up_underlying()) rec_short_parameter_change(kPickUpParameter, 1);
}

void PickingOptions::set_pick_up_underlying(bool on, bool record) {
    *mPickUp = on;
    if (record) rec_short_parameter_change(kPickUpParameter, on);
}

void PickingOptions::record_state(session_channel* channel) const {
    rec_short_parameter_change_direct(channel, kPreserveParameter, short(preserve_transparency()));
    // An off value needs no line of its own, because playing the preserve line before it already
    // turns pick-up off.
    if (*mPickUp != 0) rec_short_parameter_change_direct(channel, kPickUpParameter, short(*mPickUp));
}

void PickingOptions::Bind(uint8_t* auto_select, uint8_t* preserve, uint8_t* pick_up) {
    // A null pointer falls back to the object's own byte. Only the pointers change: the current
    // values are not carried over to the new bytes, and bound bytes must outlive their use here.
    mAutoSelect = auto_select ? auto_select : &mOwn[0];
    mPreserve = preserve ? preserve : &mOwn[1];
    mPickUp = pick_up ? pick_up : &mOwn[2];
}

namespace {

// The options' check boxes; the script list shows each under its setting's
// number. A played value goes through the setter, which records it again.
const auto kAutoSelectLine = Script::CheckBoxLine(kAutoSelectParameter, "auto_select_layer", kAutoSelectParameter);
const auto kPreserveLine = Script::CheckBoxLine(kPreserveParameter, "preserve_transparency", kPreserveParameter);
const auto kPickUpLine = Script::CheckBoxLine(kPickUpParameter, "pick_up_underlying_color", kPickUpParameter);

bool PlayAutoSelect(const Script::CheckBoxValue& v) {
    Picking().set_auto_select(v.on != 0);
    return true;
}
bool PlayPreserve(const Script::CheckBoxValue& v) {
    // Pick-up is cleared first and without recording. Were it still on, the setter below would
    // record a pick-up line that the played script did not contain.
    Picking().set_pick_up_underlying(false, false);
    Picking().set_preserve_transparency(v.on != 0);
    return true;
}
bool PlayPickUp(const Script::CheckBoxValue& v) {
    Picking().set_pick_up_underlying(v.on != 0);
    return true;
}

bool proc_auto_select_layer(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kAutoSelectLine, PlayAutoSelect, r, c, h, t);
}
bool proc_preserve_transparency(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kPreserveLine, PlayPreserve, r, c, h, t);
}
bool proc_pick_up_underlying_color(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kPickUpLine, PlayPickUp, r, c, h, t);
}

} // namespace

void PickingOptions::register_parameters() {
    attach_script_handler("proc_auto_select_layer", proc_auto_select_layer);
    attach_script_handler("proc_preserve_transparency", proc_preserve_transparency);
    attach_script_handler("proc_pick_up_underlying_color", proc_pick_up_underlying_color);
}

PickingOptions& Picking() { return LayersPanelOfProgram().picking.get(); }

// ---------------------------------------------------------------- hit tests

Picture::cruiser* floater_hit_test(Picture::canvas* c, Point pt, bool* shadow, Picture::cruiser_group** closed) {
    // Both outputs are cleared before the early returns, so the caller can read them whatever the
    // outcome.
    if (shadow) *shadow = false;
    if (closed) *closed = nullptr;
    if (c == nullptr) return nullptr;
    // With auto-select off, the current layer of a document canvas is the answer wherever the
    // point lies, even outside its bounds or when it is locked. That is why press tests the lock
    // again.
    if (c->document_canvas && c->selected_cruiser && !Picking().auto_select()) {
        Picture::cruiser* current = c->selected_cruiser;
        if (current->kind == Picture::kCruiserText && shadow)
            *shadow = VectorHits::get().text_hit(static_cast<Picture::text_cruiser*>(current), pt, false) == 2;
        return current;
    }
    Picture::cruiser* found = nullptr;
    WalkCandidates(c, pt, [&](Picture::cruiser* item, Picture::cruiser_group* group, bool in_closed) {
        const int hit = Hit(item, pt, in_closed);
        // Returning true sends the walk on to the next layer down; the first hit returns false and
        // ends it.
        if (hit == 0) return true;
        found = item;
        if (shadow) *shadow = hit == 2;
        if (closed) *closed = group;
        return false;
    });
    return found;
}

std::vector<std::string> floaters_under_location(Picture::canvas* c, Point pt) {
    std::vector<std::string> names;
    if (c == nullptr) return names;
    WalkCandidates(c, pt, [&](Picture::cruiser* item, Picture::cruiser_group*, bool in_closed) {
        // The walk does not stop at a hit, so the names come out from the top layer down.
        if (Hit(item, pt, in_closed) != 0) names.emplace_back(item->name.GetUTF8());
        return true;
    });
    // The canvas closes the list, so a canvas that is not null gives at least one name.
    names.emplace_back(c->name.GetUTF8());
    return names;
}

Picture::cruiser* find_floater_with_name(const std::string& name) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    Layers::CruiserIterator walk(&c->children, false, false);
    while (Picture::cruiser* item = walk.prev_item()) {
        if (item->kind == Picture::kCruiserGroup || (item->flags & Picture::kCruiserHidden)) continue;
        Picture::cruiser_group* closed = walk.find_enclosing_closed_group(nullptr);
        // The same lock rule as in WalkCandidates: a closed group's flag stands in for the
        // member's.
        if ((closed ? closed->flags : item->flags) & Picture::kCruiserLocked) continue;
        // When several layers share the name, the topmost eligible one wins.
        if (name == item->name.GetUTF8()) return item;
    }
    return nullptr;
}

bool in_a_selection(Picture::canvas* c, Point pt, bool* rectangle) {
    bool is_rect = false;
    if (rectangle) *rectangle = false;
    if (!Selection::is_selection(c, &is_rect)) return false;
    if (rectangle) *rectangle = is_rect;
    if (is_rect) return Inside(c->selection_rect, pt);
    if (pt.h < 0 || pt.v < 0 || pt.h >= c->width || pt.v >= c->height) return false;
    // Mask values run opposite to the usual sense: low means selected. A value of 127 is inside
    // and 128 outside, and a row that cannot be read counts as outside.
    uint8_t mask = 255;
    return Selection::get_mask_row(c, pt.v, pt.h, 1, &mask) && mask < 128;
}

void select_floater(Picture::canvas* c, Picture::cruiser* item, bool toggle, bool record) {
    if (c == nullptr) return;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    if (item == nullptr) {
        model.deselect_floater(c, false);
        Layers::deselect_all_floating_selections(c);
        model.set_floating_picture(c, nullptr, true, true);
        if (record) rec_token_and_flags(30, 0); // deselect
    } else if (toggle && item->selected) {
        // The flag is cleared before the search below, so that the layer does not come up as its
        // own replacement.
        item->selected = false;
        Picture::cruiser* next = nullptr;
        Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* other) {
            // The first layer still selected becomes the current one. If none is left, next stays
            // null and the canvas has no current layer.
            if (next == nullptr) next = other;
        });
        model.set_floating_picture(c, next, false, true);
    } else {
        if (auto* l = dynamic_cast<Picture::layer*>(item)) {
            c->floating_flag2 = l->mask_protect;
            c->floating_flag1 = l->mask_inverted;
        }
        // Choosing a layer that is already selected keeps the others selected, which lets a press
        // on one of several selected layers drag them all.
        if (!toggle && !item->selected) Layers::deselect_all_floating_selections(c);
        model.set_floating_picture(c, item, false, true);
        item->selected = true;
    }
    // A deselection has recorded its own token above, so only a real layer is recorded here.
    if (record && item) LayerSelectionRecorder::get().record_layer_selection(c, false);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
}

// ---------------------------------------------------------------- layer transparency as the selection

mask_entry* get_floater_layer_mask(Picture::canvas* c) {
    return c ? LayerMaskMaker::get().layer_mask_channel(c) : nullptr;
}

namespace {

// Whether a layer's layer mask is the canvas's current channel: the display
// may say so, or the canvas's current channel is its layer-mask channel and
// the layer is the current one.
bool LayerMaskSelected(Picture::canvas* c, Picture::cruiser* item) {
    if (item == nullptr || item->mask == nullptr) return false;
    if (Registered<Picture::ICanvasDisplay>::get().layer_mask_is_current(c, item)) return true;
    // The null test keeps a canvas without a current channel from matching a layer mask channel
    // that is also null.
    return item == c->selected_cruiser && c->current_mask != nullptr && c->current_mask == get_floater_layer_mask(c);
}

} // namespace

bool select_layer_or_group_transparency(Picture::canvas* c, Picture::cruiser* item, short mode) {
    // Modes 0 to 3 are accepted.
    if (c == nullptr || mode < 0 || mode >= 4) return false;
    const std::vector<Picture::cruiser*> selected = c->GetSelectedLayers();
    std::vector<Picture::cruiser*> list;
    // With two or more layers selected, the whole selection is used and the item passed in does
    // not matter.
    if (selected.size() >= 2 || (item && item->kind == Picture::kCruiserGroup)) {
        list = selected;
    } else if (LayerMaskSelected(c, item)) {
        return LayerMaskMaker::get().load_mask_to_selection(c, item, mode);
    } else if (item == c) {
        // The canvas itself: nothing to merge.
    } else if (auto* l = dynamic_cast<Picture::layer*>(item); l && item->kind != Picture::kCruiserShape && item->kind != Picture::kCruiserText) {
        // A pixel layer's transparency can be loaded as it is. Shapes and text are left for the
        // list below, which turns them into pixels first.
        return Selection::select_layer_transparency(c, l, mode, true);
    } else if (item) {
        list.push_back(item);
    }
    std::vector<Picture::picture*> pictures, temporaries;
    bool made = false;
    if (Layers::rasterize_layers_list(list, pictures, temporaries))
        if (Picture::layer* merged = Layers::merge_alpha_channels(c, pictures)) {
            made = Selection::select_layer_transparency(c, merged, mode, true);
            // The merged layer serves only to make the selection and is disposed of even when that
            // fails.
            dispose_picture(merged);
        }
    // The temporaries are freed whether or not the rasterizing succeeded. The entries of pictures
    // are not disposed of here.
    for (Picture::picture* p : temporaries) dispose_picture(p);
    return made;
}

// ---------------------------------------------------------------- the drag

namespace {

Rect SelectedBounds(Picture::canvas* c) {
    // The union starts from an empty rectangle, which is also the result when nothing is selected.
    Rect all{0, 0, 0, 0};
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { all = UnitedNonEmptyRects(all, item->bounds); });
    return all;
}

Rect Moved(const Rect& r, int dh, int dv) {
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

} // namespace

LayerDrag::~LayerDrag() {
    // The view is withdrawn only while it is still this drag, so another one set since stays in
    // place.
    if (&Picture::LayerDragView::get() == this) Picture::LayerDragView::set(nullptr);
}

void LayerDrag::close_open_groups(Picture::canvas* c) {
    // Groups closed earlier are opened before the lists are filled anew; otherwise their open
    // state would be lost.
    restore_group_states();
    mSelectedAtPress = c->GetSelectedLayers();
    for (Picture::cruiser* item : mSelectedAtPress) {
        // Climbs from the selected layer through each enclosing group until it reaches the canvas.
        // A group that holds two selected layers is closed and listed once.
        for (Picture::cruiser* at = item;;) {
            Picture::cruiser_group* group = Layers::find_tightest_enclosing_group(c, at);
            if (group == nullptr || group == static_cast<Picture::cruiser_group*>(c)) break;
            if (group->selected && group->is_open &&
                std::find(mClosedGroups.begin(), mClosedGroups.end(), group) == mClosedGroups.end()) {
                mClosedGroups.push_back(group);
                group->is_open = false;
                Layers::compute_group_rect(group);
            }
            at = group;
        }
    }
}

void LayerDrag::restore_group_states() {
    // All groups are opened before any rectangle is computed. The rectangles are then redone from
    // the innermost group outwards, starting from the layers selected at the press, since the
    // selection may have changed after it.
    for (Picture::cruiser_group* group : mClosedGroups) group->is_open = true;
    if (mCanvas != nullptr && !mClosedGroups.empty())
        for (Picture::cruiser* item : mSelectedAtPress)
            for (Picture::cruiser* at = item;;) {
                Picture::cruiser_group* group = Layers::find_tightest_enclosing_group(mCanvas, at);
                if (group == nullptr || group == static_cast<Picture::cruiser_group*>(mCanvas)) break;
                Layers::compute_group_rect(group);
                at = group;
            }
    // Empty lists make a repeated call do nothing, which end, move and press rely on.
    mClosedGroups.clear();
    mSelectedAtPress.clear();
}

void LayerDrag::end() {
    Registered<Picture::IPluginHost>::get().set_drag_delta(0, 0);
    // Must run before mBrokeAway is reset. Both the last place shown and the original one are
    // redrawn, since the layers may have been drawn at either.
    if (mCanvas != nullptr && mBrokeAway) mCanvas->Invalidate(UnitedNonEmptyRects(mShown, mOriginal));
    restore_group_states();
    mActive = false;
    mBrokeAway = false;
    mMoving.clear();
    mShadow = nullptr;
    mDeltaH = mDeltaV = 0;
}

bool LayerDrag::press(Picture::canvas* c, Point pt, bool option) {
    // The previous drag ends while mCanvas still names its own canvas, because reopening its
    // groups needs it.
    end();
    mCanvas = c;
    mAnchor = mPrevious = pt;
    mOriginal = mShown = Rect{0, 0, 0, 0};
    if (c == nullptr) return false;
    close_open_groups(c);
    bool rectangle = false;
    // The selection is floated only when the press falls inside it. The floated layer is then the
    // canvas's current one, and no hit test is made.
    const bool floated = in_a_selection(c, pt, &rectangle) && Selection::float_selection(c, option, true) != nullptr;
    Picture::cruiser_group* closed = nullptr;
    bool shadow = false;
    Picture::cruiser* hit = floated ? c->selected_cruiser : floater_hit_test(c, pt, &shadow, &closed);
    // A layer in a closed group stands for the group, so the group is selected and dragged. The
    // hit itself still decides about text below.
    Picture::cruiser* dragging = closed ? closed : hit;
    if (dragging == nullptr) {
        select_floater(c, nullptr, false, true);
        // No drag follows a press on nothing, so the groups need not wait for the release.
        restore_group_states();
        return false;
    }
    // A locked layer ends the drag; its groups open again at the release.
    if (dragging->flags & Picture::kCruiserLocked) return false;
    if (!floated) select_floater(c, dragging, false, true);
    // The hit is not null here: a closed group is only ever filled in together with one.
    if (!floated && hit->kind == Picture::kCruiserText) {
        auto* text = static_cast<Picture::text_cruiser*>(hit);
        if (shadow) {
            // The shadow's offset is the text's setting: it is kept for undo
            // now, in a step of its own.
            if (init_operations_undo(kTextParametersUndo, c)) {
                TextShadows::get().add_undo_text_parameters(text);
                Picture::done_with_undo();
            }
            mShadow = text;
        }
        TextShadows::get().show_settings_for(text, shadow);
    }
    // The copy is made after the selection, so that it includes the pressed layer. A floated
    // selection has already been given the option flag. The bounds and the list of moving layers
    // come afterwards and so follow the selection the duplication leaves.
    if (option && !floated) duplicate_selected_floater();
    mOriginal = mShown = SelectedBounds(c);
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
        mMoving.push_back(item);
        // Members are listed beside their container because is_dragging looks up single layers. A
        // member that is selected too may appear twice, which does not change that answer.
        if (Layers::is_container(item))
            Layers::for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(item),
                                                     [&](Picture::cruiser* member) { mMoving.push_back(member); });
    });
    mActive = true;
    return true;
}

void LayerDrag::move(Point pt) {
    if (!mActive) {
        // Reached after a press that started no drag, such as one on a locked layer, whose groups
        // are still closed.
        restore_group_states();
        return;
    }
    // From the press point, (4, -4) still counts as a click and (5, 0) starts the drag. Once it
    // has started the test is skipped, so the layers can be brought back to where they began.
    if (!mBrokeAway && std::abs(pt.h - mAnchor.h) < kBreakAway && std::abs(pt.v - mAnchor.v) < kBreakAway) return;
    mBrokeAway = true;
    // The pointer is held to the canvas: at a width of 100, a position of 130 becomes 99. The
    // inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    const int h = std::clamp<int>(pt.h, 0, std::max(0, mCanvas->width - 1));
    const int v = std::clamp<int>(pt.v, 0, std::max(0, mCanvas->height - 1));
    if (mShadow != nullptr) {
        // Only the shadow moves, by the step since the last point; the
        // layer stays where it is, so the drag's offset stays zero.
        const int16_t step_h = int16_t(h - mPrevious.h), step_v = int16_t(v - mPrevious.v);
        // The held position is remembered, so the next step starts from there. From a press at 20,
        // positions 30 and 28 give steps of 10 and -2.
        mPrevious = Point{int16_t(v), int16_t(h)};
        if (step_h == 0 && step_v == 0) return;
        const Rect now = UnitedNonEmptyRects(Moved(mShown, step_h, step_v),
                                     TextShadows::get().move_shadow_offset(mShadow, step_h, step_v));
        TextShadows::get().show_settings_for(mShadow, true);
        mCanvas->Invalidate(UnitedNonEmptyRects(mShown, now));
        mShown = now;
        return;
    }
    // The offset is measured from the press point each time and applied to mOriginal, not added to
    // the last one: from 20, positions 30 and 28 give 10 and then 8.
    mDeltaH = int16_t(h - mAnchor.h);
    mDeltaV = int16_t(v - mAnchor.v);
    // Lenses among the dragged layers show what lies beneath their new place.
    Registered<Picture::IPluginHost>::get().set_drag_delta(mDeltaH, mDeltaV);
    // The display draws the dragged layers at the new offset: the places
    // they were and now are are drawn again.
    const Rect now = Moved(mOriginal, mDeltaH, mDeltaV);
    mCanvas->Invalidate(UnitedNonEmptyRects(mShown, now));
    mShown = now;
}

bool LayerDrag::release() {
    // The offset and the active state are copied first, because the lines below and end reset
    // them.
    const int16_t dh = mDeltaH, dv = mDeltaV;
    const bool was_active = mActive;
    // The layers are drawn where they stand again before they move.
    mDeltaH = mDeltaV = 0;
    Registered<Picture::IPluginHost>::get().set_drag_delta(0, 0);
    mMoving.clear();
    // A click or a return to the starting place has a zero offset and moves nothing. A shadow drag
    // also gives false here, since its change was made during move.
    const bool moved = was_active && (dh != 0 || dv != 0) && Selection::move_selected_layers(mCanvas, dh, dv);
    // Only a move that took place is recorded, with the same offset that was applied.
    if (moved) Selection::rec_float_delta_move(dh, dv);
    // The groups open again after the move, so their rectangles are computed from the new places.
    end();
    return moved;
}

bool LayerDrag::release_onto(Picture::canvas* target) {
    // The layers are copied to the other canvas and the drag's offset is not applied to the
    // originals. Dropping onto the same canvas copies nothing.
    const bool copied = mActive && target != mCanvas && copy_all_selected_floaters(mCanvas, target) > 0;
    end();
    return copied;
}

bool LayerDrag::is_dragging(Picture::canvas* c, Picture::cruiser* item) {
    // Before the break-away distance is passed a pressed layer does not count as dragged.
    return mActive && mBrokeAway && c == mCanvas && item != nullptr &&
           std::find(mMoving.begin(), mMoving.end(), item) != mMoving.end();
}

// Point holds the vertical value first, hence the order of the two offsets.
Point LayerDrag::drag_delta() { return mActive ? Point{mDeltaV, mDeltaH} : Point{0, 0}; }

} // namespace Zantiq::Orvella::LayerOps
