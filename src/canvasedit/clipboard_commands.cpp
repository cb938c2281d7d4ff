// Cut, copy, copy merged, clear, paste and paste into a new document, and
// the enabled state of Cut, Copy and Paste.
#include "canvasedit/clipboard_commands.h"

#include <algorithm>
#include <vector>

#include "canvasedit/clipboard_holder.h"
#include "commands/command_table.h"
#include "commands/menu_categories.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_rules.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "layerops/layer_operation.h"
#include "layerops/list_operations.h"
#include "layers/duplicate_layers.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/undo_layers.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/session.h"
#include "selection/drop_layers.h"
#include "selection/selection_fill.h"
#include "selection/selection_state.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "tools/text_tool_services.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// The tools with which Clear deletes the last point of the path being drawn
// (the pen, the quick curve, the lasso).
bool ClearsPenPoints(int tool) { return tool == 11 || tool == 12 || tool == 6; }

constexpr short kLayerNotMadeAlert = 249, kDocumentNotMadeAlert = 64;
constexpr short kNewDocumentNameList = 1, kNewDocumentNameIndex = 6;
// The high byte of a pixel counts transparency: 0 is opaque and 0xFF is fully transparent. On the
// canvas itself the same byte is the selection mask, where 0 is fully selected and 0xFF is outside
// the selection.
constexpr uint32_t kTransparent = 0xFF000000u;
constexpr int kTextTool = 15, kPointerTool = 2;

Picture::canvas* ActiveDocument() { return Picture::canvas::GetCanvasMainBuffer(); }

// Token recording is held off while a command works, so the operations it
// calls record nothing of their own.
class SuspendRecording {
public:
    // The state from before is kept and handed back at the end, so a suspension inside another one
    // does not switch recording on too early.
    SuspendRecording() : mPrevious(temp_suspend_broadcasting()) {}
    ~SuspendRecording() { temp_resume_broadcasting(mPrevious); }
    // Copying is forbidden because a second object would restore the recording state a second
    // time, when its own scope ended.
    SuspendRecording(const SuspendRecording&) = delete;
    SuspendRecording& operator=(const SuspendRecording&) = delete;

private:
    bool mPrevious;
};

// What the selection gives a command: whether there is one, whether it is a
// plain rectangle, its bounds on the canvas and the current layer (null:
// the canvas is the target).
struct Target {
    bool has_selection = false;
    // Read together with has_selection: without a selection the flag says nothing about the shape
    // of rect.
    bool rectangle = false;
    Rect rect{0, 0, 0, 0};
    Picture::cruiser* layer_item = nullptr;
};

// The rectangle is in canvas coordinates whichever source it comes from. A selection goes before
// the current layer, and the whole canvas serves when there is neither. The values are copied, so
// a command can still use rect after it has dropped the selection.
Target TargetOf(Picture::canvas* c) {
    Target t;
    t.has_selection = Selection::is_selection(c, &t.rectangle);
    t.layer_item = c->selected_cruiser;
    if (t.has_selection)
        t.rect = t.rectangle ? c->selection_rect : c->selection_bounds;
    else if (t.layer_item != nullptr)
        t.rect = t.layer_item->bounds;
    else
        t.rect = Selection::whole_canvas(c);
    return t;
}

bool IsPixelKind(int kind) { return kind == Picture::kCruiserImage || kind == Picture::kCruiserWaterColor || kind == Picture::kCruiserLiquidInk; }

// The rectangle in the layer's own coordinates.
Rect InLayer(const Rect& r, const Picture::cruiser* l) {
    // A layer at h = 100, v = 50 turns the canvas rectangle left 120, top 60 into left 20, top 10.
    // The result is not clipped: it can be negative or reach past the layer's size.
    return Rect{int16_t(r.top - l->v), int16_t(r.left - l->h), int16_t(r.bottom - l->v), int16_t(r.right - l->h)};
}

void ShowMessage(const char* key) {
    // Without a registered presenter the message is dropped, and the caller goes on to return its
    // failure all the same.
    if (auto* presenter = Resources::AlertPresenter()) (void)presenter->showKeyedMessage(key, 1, "OK", "", "");
}

// The clip carries the document's resolution and units so that paste_into_new_picture can give
// them to the document it makes.
void CopyDocumentUnits(Picture::layer* clip, const Picture::canvas* c) {
    clip->resolution = c->resolution;
    clip->units_extra = c->units_extra;
    clip->width_units = c->width_units;
    clip->height_units = c->height_units;
    clip->resolution_units = c->resolution_units;
}

// Puts a new clip in the holder and offers it.
void Install(Picture::cruiser* clip, const Picture::canvas* source) {
    scrap_holder& holder = get_scrap_holder();
    // The old clip goes here, so a command calls Install after its new clip is complete. A copy
    // that fails earlier leaves the previous clip in the holder.
    holder.clear();
    holder.clip = clip;
    holder.source = source;
    // The colour settings are kept with the clip at copy time; paste_into_new_picture reads them
    // from the holder and does not need the source document.
    if (source) holder.backup_color_settings(source->cm_document);
    clipboard().finalize_copy();
}

// The selected pixels of the canvas or of an image layer as a new image
// layer; null when nothing is selected there (message shown) or the clip
// could not be made (alert shown).
Picture::layer* CopyPixels(Picture::canvas* c, const Target& t) {
    // With a current layer the cast gives null for an item that is not a pixel layer, and the
    // function then ends without a message. Without a layer the canvas's own pixels are the
    // source.
    Picture::picture* source = t.layer_item ? static_cast<Picture::picture*>(dynamic_cast<Picture::layer*>(t.layer_item)) : c;
    if (source == nullptr) return nullptr;
    const Rect r = t.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) {
        ShowMessage("Nothing to copy message");
        return nullptr;
    }
    std::vector<unsigned int> row(static_cast<size_t>(w)), mask(static_cast<size_t>(w));
    Picture::layer* clip = Picture::make_picture_scrap(short(h), short(w), kTransparent, true);
    if (clip == nullptr) {
        (void)stop_alert(kLayerNotMadeAlert);
        return nullptr;
    }
    clip->kind = Picture::kCruiserImage;
    // The clip remembers its place on the canvas in bounds, h and v. Its own pixels start at row
    // 0, column 0, while paste in place reads the old position from bounds.
    clip->bounds = r;
    clip->h = r.left;
    clip->v = r.top;
    bool empty = true, ok = true;
    for (int i = 0; ok && i < h; ++i) {
        // Rows are asked for in the source's own coordinates, so its offset is taken off the
        // canvas position. The selection can reach past a layer's edges, and the position asked
        // for can then lie outside the layer's pixels.
        ok = tile_store::get_row_extended(source->pixel_db.get(), r.top + i - source->v, r.left - source->h, w,
                                          row.data());
        // On a layer the canvas's selection mask cuts the layer's pixels:
        // what lies outside the selection becomes transparent.
        if (ok && source != c) {
            // Canvas pixels need no such step because their high byte already is the selection
            // mask. For a layer the mask row is read from the canvas at the undisplaced canvas
            // position.
            ok = tile_store::get_row_extended(c->pixel_db.get(), r.top + i, r.left, w, mask.data());
            for (int x = 0; ok && x < w; ++x) {
                // The more transparent of the two values wins. A layer pixel at 0x20 under a mask
                // of 0x80 becomes 0x80, and one outside the selection (0xFF) becomes fully
                // transparent. The colour bits stay.
                const unsigned int m = std::max(row[size_t(x)] >> 24, mask[size_t(x)] >> 24);
                row[size_t(x)] = (m << 24) | (row[size_t(x)] & 0x00FFFFFFu);
            }
        }
        // One pixel that is not fully transparent is enough to make the clip count as filled, even
        // one at 0xFE.
        for (int x = 0; ok && x < w; ++x) empty = empty && (row[size_t(x)] >> 24) == 0xFF;
        ok = ok && tile_store::put_row(clip->pixel_db.get(), i, 0, w, row.data());
    }
    if (!ok) {
        // The clip is not yet in the holder here, so this function still has to dispose of it on
        // each failing way out.
        dispose_cruiser(clip);
        (void)stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    CopyDocumentUnits(clip, c);
    auto* from = dynamic_cast<Picture::layer*>(source);
    // Layer opacity and mask inversion travel as settings beside the pixels. A clip taken from the
    // canvas gets full opacity, 0xFFFF, and no inversion.
    clip->opacity = from ? from->opacity : 0xFFFF;
    clip->mask_inverted = from ? from->mask_inverted : false;
    clip->has_mask_selection = source->has_mask_selection;
    // The feather settings start from zero on the clip, whatever the source layer carried.
    clip->feathered = false;
    clip->feather = 0;
    if (empty) {
        dispose_cruiser(clip);
        ShowMessage("Nothing to copy message");
        return nullptr;
    }
    return clip;
}

void MenuRefresh() { ::menu_update(); }

} // namespace

std::string IClipDocumentShell::new_document_name() {
    // The name is the base from the string list, or "Untitled" when the list gives none, then a
    // dash and the running number. With the index at 3 the result is "Untitled-3" and the next
    // call gets 4. Each call uses up a number, even if no document comes of it.
    TKvoStringUTF8 base;
    if (!GetIndexString(base, kNewDocumentNameList, kNewDocumentNameIndex)) base.FromUTF8("Untitled");
    return std::string(base.GetUTF8()) + "-" + std::to_string(Document::untitled_index++);
}

bool IClipDocumentShell::open_document(Picture::canvas* c) { return Document::make_edit_window(c, nullptr, true); }

// The source is made on the first call and lives until the program ends, so callers may keep the
// reference. It starts as disabled until update_cut_copy_paste_state sets it.
DataBinding::DataSource<bool>& cut_enabled() {
    static DataBinding::DataSource<bool> source("enable-cut", false, false);
    return source;
}
DataBinding::DataSource<bool>& copy_enabled() {
    static DataBinding::DataSource<bool> source("enable-copy", false, false);
    return source;
}
DataBinding::DataSource<bool>& paste_enabled() {
    static DataBinding::DataSource<bool> source("enable-paste", false, false);
    return source;
}

void update_cut_copy_paste_state() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const short selected = get_update_cat_value(26), several = get_update_cat_value(16),
                plainLayer = get_update_cat_value(27), many = get_update_cat_value(1),
                document = get_update_cat_value(2), pasteable = get_update_cat_value(77);
    // Copy needs category 26 to be set and both 16 and 1 to be zero. Cut adds a condition on 27:
    // with 26 = 1, 16 = 0, 1 = 0 and 27 = 1, Copy is on and Cut is off.
    const bool copyOn = selected != 0 && several == 0 && many == 0;
    const bool cutOn = copyOn && (plainLayer == 0 || plainLayer == 2);
    // Paste does not depend on the selection or the current layer, so it can be on while Cut and
    // Copy are both off.
    const bool pasteOn = document != 0 && pasteable != 0;
    cut_enabled().setValue(cutOn, nullptr);
    copy_enabled().setValue(copyOn, nullptr);
    paste_enabled().setValue(pasteOn, nullptr);
}

bool copy() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = ActiveDocument();
    if (c == nullptr) return false;
    const Target t = TargetOf(c);
    // With neither a selection nor a layer there is nothing to take, and the command ends without
    // a message.
    if (!t.has_selection && t.layer_item == nullptr) return false;
    Picture::cruiser* clip = nullptr;
    // Pixels are copied when there is a selection and the target is the canvas or an image layer.
    // Another kind of layer is duplicated whole even with a selection, because it may hold more
    // than pixels.
    if (t.layer_item != nullptr && (!t.has_selection || t.layer_item->kind != Picture::kCruiserImage)) {
        // The whole layer with everything it holds, the selection ignored.
        clip = Layers::duplicate_cruiser(nullptr, t.layer_item, nullptr);
        if (clip == nullptr) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
    } else {
        clip = CopyPixels(c, t);
        // CopyPixels reports its own failures, so no second alert is raised here.
        if (clip == nullptr) return false;
    }
    Install(clip, c);
    // When cut() calls this function the token is held back by its SuspendRecording, and the
    // script gets the cut token alone.
    rec_token(kCopyToken);
    return true;
}

bool copy_merged() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = ActiveDocument();
    if (c == nullptr) return false;
    const Target t = TargetOf(c);
    if (!t.has_selection) {
        if (t.layer_item != nullptr) ShowMessage("Cannot copy without selection message");
        return false;
    }
    // The rectangle is clipped to the canvas before anything is allocated, because the rows below
    // are read at canvas positions and the clip takes its size and place from the clipped result.
    Rect r = t.rect;
    r.left = std::max<int16_t>(r.left, 0);
    r.top = std::max<int16_t>(r.top, 0);
    r.right = std::min<int16_t>(r.right, c->width);
    r.bottom = std::min<int16_t>(r.bottom, c->height);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) {
        ShowMessage("Nothing to copy message");
        return false;
    }
    Picture::layer* clip = Picture::make_picture_scrap(short(h), short(w), kTransparent, true);
    if (clip == nullptr) {
        (void)stop_alert(kLayerNotMadeAlert);
        return false;
    }
    clip->kind = Picture::kCruiserImage;
    clip->bounds = r;
    clip->h = r.left;
    clip->v = r.top;
    std::vector<unsigned int> row(static_cast<size_t>(w)), mask(static_cast<size_t>(w));
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    bool anySelected = false, ok = true;
    for (int i = 0; ok && i < h; ++i) {
        // The composite carries colours; the selection becomes the clip's
        // transparency.
        ok = model.pb_get_composited(c, r.top + i, r.left, w, row.data()) &&
             tile_store::get_row(c->pixel_db.get(), r.top + i, r.left, w, mask.data());
        for (int x = 0; ok && x < w; ++x) {
            const unsigned int m = mask[size_t(x)] >> 24;
            // This test is stricter than the one in CopyPixels: a mask byte of 0 is required here,
            // while there anything below 0xFF is enough.
            anySelected = anySelected || m == 0;
            // The composite's own high byte is replaced, not combined. A half-selected pixel with
            // mask 0x80 goes into the clip with transparency 0x80 and the merged colour unchanged.
            row[size_t(x)] = (m << 24) | (row[size_t(x)] & 0x00FFFFFFu);
        }
        ok = ok && tile_store::put_row(clip->pixel_db.get(), i, 0, w, row.data());
    }
    if (!ok) {
        dispose_cruiser(clip);
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    CopyDocumentUnits(clip, c);
    clip->has_mask_selection = c->has_mask_selection;
    // The composite is read as finished colours, so the clip gets full opacity and takes no
    // layer's setting.
    clip->opacity = 0xFFFF;
    if (!anySelected) {
        // A selection that selects no pixel fully gives nothing to copy.
        dispose_cruiser(clip);
        ShowMessage("Nothing to copy message");
        return false;
    }
    Install(clip, c);
    rec_token(kCopyMergedToken);
    return true;
}

bool cut() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = ActiveDocument();
    if (c == nullptr) return false;
    // The flag outlives the block below because the cut token can be recorded after recording has
    // been resumed at the block's end.
    bool done = false;
    {
        SuspendRecording quiet;
        const Target t = TargetOf(c);
        Picture::cruiser* item = t.layer_item;
        const bool wet = item != nullptr && (item->kind == Picture::kCruiserWaterColor || item->kind == Picture::kCruiserLiquidInk);
        if (!t.has_selection && item == nullptr) {
            // nothing to cut
        } else if (wet) {
            // The wet layer stays; what was copied of it is emptied.
            Rect r = InLayer(t.rect, item);
            // The order matters: the copy must be taken while the pixels are still there, and the
            // undo step must hold them before the fill. If either fails the layer is left as it
            // was.
            if (copy() && save_floating_for_undo_inner(c, &r, false, kCutToken)) {
                // Without a selection rect is the layer's bounds and rectangle is false, so both
                // flags are tested: the masked fill is for a selection that is not a plain
                // rectangle.
                if (t.has_selection && !t.rectangle)
                    (void)Selection::fill_picture_rect_mask(c, static_cast<Picture::picture*>(dynamic_cast<Picture::layer*>(item)), r,
                                                            kTransparent, true);
                else
                    (void)fill_picture_rect(dynamic_cast<Picture::layer*>(item), &r, kTransparent, true, true);
                Picture::done_with_undo();
                // The fill changed transparency, so the layer's bounds are worked out again.
                recompute_mask_bounds(dynamic_cast<Picture::layer*>(item), false);
                // The redraw gets the canvas rectangle and not r, which is in the layer's
                // coordinates.
                Rect area = t.rect;
                Registered<Picture::ISelections>::get().inval_floating_selection(c, item, &area);
                c->changes = true;
                done = true;
            }
        } else if (item != nullptr && (!t.has_selection || item->kind != Picture::kCruiserImage)) {
            if (!t.has_selection && item->kind == Picture::kCruiserImage) {
                // A plain image layer is not cut whole.
            } else if (copy()) {
                // The area is invalidated while the item still exists; the next line removes it,
                // and the resets after that drop what the model and the mask list held about it.
                Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
                done = Selection::kill_floating_selection(c, item, true);
                c->changes = true;
                Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
                Registered<Picture::IMasks>::get().mask_list_reset();
                Registered<Picture::ILayersModel>::get().flo_reset(true);
            }
        } else {
            // Pixels of the canvas or of an image layer.
            auto* l = item ? dynamic_cast<Picture::layer*>(item) : nullptr;
            // A selection exists whenever this branch is reached, so t.rect holds the selection's
            // bounds. They are converted for a layer and used as they are for the canvas.
            Picture::picture* target = l ? static_cast<Picture::picture*>(l) : c;
            Rect r = l ? InLayer(t.rect, l) : t.rect;
            const bool preserve = Document::EditCommandHost::get().preserveTransparency();
            // The canvas and a layer have different undo calls, but the order is the same for
            // both: copy, save, fill, then done_with_undo to end the step.
            if (copy() && (l ? save_floating_for_undo_inner(c, &r, false, kCutToken) : save_for_undo(c, &r, kCutToken))) {
                const bool paper = l == nullptr || preserve;
                // The canvas, and a layer whose transparency is preserved, are filled with the
                // paper colour with its high byte cleared: 0xFFF0E0D0 becomes 0x00F0E0D0. Another
                // layer is made transparent instead.
                const uint32_t colour = paper ? (c->paper_color & 0x00FFFFFFu) : kTransparent;
                if (!t.rectangle)
                    (void)Selection::fill_picture_rect_mask(c, target, r, colour, !paper);
                else
                    (void)fill_picture_rect(target, &r, colour, !paper, true);
                Picture::done_with_undo();
                if (l && !paper) recompute_mask_bounds(l, false);
                c->changes = true;
                // The selection is dropped after the fill, since the masked fill needs it. The
                // area to redraw comes from t, which still has the old bounds.
                Registered<Picture::ISelections>::get().do_selection_none(c);
                Rect area = t.rect;
                Registered<Picture::ISelections>::get().inval_floating_selection(c, item, &area);
                done = true;
            }
        }
    }
    MenuRefresh();
    // This runs outside the block so that SuspendRecording has ended; inside it the token would be
    // held back.
    if (done) rec_token(kCutToken);
    update_cut_copy_paste_state();
    return done;
}

void clear(Document::EditArea* area, bool undoable) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = area ? area->GetCanvas() : ActiveDocument();
    if (c == nullptr) return;
    bool recorded = false;
    {
        SuspendRecording quiet;
        Document::IEditCommandHost& host = Document::EditCommandHost::get();
        // Watercolor work is finished before the target is read, so that the selection and layer
        // looked at below are the ones it leaves behind.
        host.finishWatercolor();
        const Target t = TargetOf(c);
        const int channel = host.editedMaskKind(c);
        Picture::cruiser* item = t.layer_item;
        // Shared by two cases: no selection at all, and a selection over a layer that does not
        // hold pixels. Pixels are not touched; for a shape layer the current tool decides which
        // points go.
        const auto clearWithoutSelection = [&] {
            Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
            recorded = true;
            if (item == nullptr || item->kind != Picture::kCruiserShape) return;
            const int tool = Tools::g_Tool().number();
            if (tool == 16 || tool == 34) {
                (void)Shapes::kill_control_points(true);
            } else if (ClearsPenPoints(tool)) {
                // The last point of the path is tried first. When nothing was deleted that way,
                // the control points are removed instead.
                if (!Shapes::delete_last_shapes_point(area ? area : Document::EditArea::GetCurrent()))
                    (void)Shapes::kill_control_points(true);
            } else {
                (void)Document::do_pixel_delete(c, false, false);
            }
        };
        // An edited channel or mask is tested before the selection and takes the whole canvas
        // rectangle, so a selection does not limit which rectangle is passed.
        if (channel != 0) {
            // A channel or layer mask is cleared whole; not recorded.
            (void)host.clearSelectedMask(c, channel, Selection::whole_canvas(c), kClearToken);
        } else if (!t.has_selection) {
            clearWithoutSelection();
        } else if (item == nullptr) {
            Rect r = t.rect;
            // When undoable is false the fill goes ahead without an undo step. When it is true and
            // the step cannot be saved, the pixels stay untouched.
            if (!undoable || save_for_undo(c, &r, kClearToken)) {
                const uint32_t paper = c->paper_color & 0x00FFFFFFu;
                if (!t.rectangle)
                    (void)Selection::fill_picture_rect_mask(c, c, r, paper, false);
                else
                    (void)Picture::fill_picture_rect(c, &r, paper, false, true);
                if (undoable) Picture::done_with_undo();
                Registered<Picture::ISelections>::get().inval_floating_selection(c, c, &r);
                c->changes = true;
            }
        } else if (!IsPixelKind(item->kind)) {
            clearWithoutSelection();
        } else if (auto* l = dynamic_cast<Picture::layer*>(item)) {
            Rect r = InLayer(t.rect, l);
            const bool preserve = host.preserveTransparency();
            if (!undoable || save_floating_for_undo_inner(c, &r, false, kClearToken)) {
                // Without preserved transparency the selected area becomes transparent and the
                // bounds are worked out again. With it the area is painted in the paper colour and
                // the bounds are left alone.
                if (!preserve) {
                    if (!t.rectangle)
                        (void)Selection::fill_picture_rect_mask(c, l, r, kTransparent, true);
                    else
                        (void)clear_selmask_rect(l, r, true);
                    recompute_mask_bounds(l, false);
                } else {
                    // fill_floating_selection is given the canvas rectangle, while the two calls
                    // above take r in the layer's coordinates.
                    Rect area = t.rect;
                    (void)Selection::fill_floating_selection(c, &area, c->paper_color & 0x00FFFFFFu);
                }
                if (undoable) Picture::done_with_undo();
                Rect area = t.rect;
                Registered<Picture::ISelections>::get().inval_floating_selection(c, l, &area);
                c->changes = true;
                recorded = true;
            }
        }
    }
    MenuRefresh();
    if (recorded && undoable) rec_token(kClearToken);
}

// Makes a rectangle of the layer, in the layer's own coordinates, fully transparent and leaves the
// colours: 0x20AABBCC becomes 0xFFAABBCC. The unnamed flag has no effect. False means no layer or
// a row that could not be read or written; rows before that one are already changed.
bool clear_selmask_rect(Picture::layer* l, Rect r, bool) {
    if (l == nullptr) return false;
    r.left = std::max<int16_t>(r.left, 0);
    r.top = std::max<int16_t>(r.top, 0);
    r.right = std::min<int16_t>(r.right, l->width);
    r.bottom = std::min<int16_t>(r.bottom, l->height);
    const int w = r.right - r.left;
    // A rectangle wholly outside the layer counts as success, because there is nothing to clear.
    if (w <= 0 || r.bottom <= r.top) return true;
    std::vector<unsigned int> row(static_cast<size_t>(w));
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(l->pixel_db.get(), y, r.left, w, row.data())) return false;
        for (unsigned int& p : row) p |= kTransparent;
        if (!tile_store::put_row(l->pixel_db.get(), y, r.left, w, row.data())) return false;
    }
    return true;
}

void clip_boxes(int& src_x, int& src_y, int& width, int& height, int& dst_x, int& dst_y, int src_width,
                int src_height, int dst_width, int dst_height) {
    // Clips one axis so that source and destination both stay inside their sizes. With src 0, size
    // 100, dst -30, source size 50 and destination size 200, the first step gives src 30, size 70,
    // dst 0, and the source limit then cuts size to 20.
    const auto axis = [](int& src, int& size, int& dst, int srcSize, int dstSize) {
        if (dst < 0) {
            src -= dst;
            size += dst;
            dst = 0;
        }
        if (dst + size > dstSize) size = dstSize - dst;
        // Moving dst up by as much as size shrinks leaves dst + size unchanged, so the destination
        // limit applied above still holds.
        if (src < 0) {
            dst -= src;
            size += src;
            src = 0;
        }
        if (src + size > srcSize) size = srcSize - src;
        // Boxes that do not meet give a size of 0. The positions may then mean nothing, so a
        // caller should test width and height before using them.
        size = std::max(size, 0);
    };
    axis(src_x, width, dst_x, src_width, dst_width);
    axis(src_y, height, dst_y, src_height, dst_height);
}

bool paste(bool at_position, short left, short top) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Document::EditArea* area = Document::EditArea::GetCurrent();
    Picture::canvas* c = area ? area->GetCanvas() : ActiveDocument();
    if (c == nullptr) return false;
    Picture::cruiser* clip = get_scrap_holder().clip;
    if (clip == nullptr) {
        MenuRefresh();
        return false;
    }
    Picture::cruiser* copy = nullptr;
    Rect target{0, 0, 0, 0};
    {
        SuspendRecording quiet;
        // A group's bounds follow from its members, so they are brought up to date before the size
        // is read from them.
        if (clip->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(clip));
        const int16_t w = int16_t(clip->bounds.right - clip->bounds.left);
        const int16_t h = int16_t(clip->bounds.bottom - clip->bounds.top);
        if (at_position) {
            target = Rect{top, left, int16_t(top + h), int16_t(left + w)};
        } else if (clipboard().paste_in_register && get_scrap_holder().source == c) {
            target = clip->bounds;
        } else {
            // Centred on the view's centre (the document's without a view).
            const int x = area ? (c->picture_centre[0] + 0x8000) >> 16 : c->width / 2;
            // The view's centre is 16.16 fixed point, and adding 0x8000 rounds it to the nearest
            // pixel: 100.5 becomes 101. A clip 51 wide centred on x = 101 then runs from 76 to
            // 127.
            const int y = area ? (c->picture_centre[1] + 0x8000) >> 16 : c->height / 2;
            const int16_t l = int16_t(x - w / 2), t = int16_t(y - h / 2);
            target = Rect{t, l, int16_t(t + h), int16_t(l + w)};
        }
        // A duplicate goes into the document and the holder keeps its clip, so the same clip can
        // be pasted again.
        copy = Layers::duplicate_cruiser(nullptr, clip, &target);
        if (copy == nullptr) {
            MenuRefresh();
            return false;
        }
        // What undo gives back: the paste makes its layer the only one
        // selected.
        Picture::undo_layer_selection selectionBefore = layer_selection_of(c);
        // The earlier layer selection has been stored just above; marking the copy first would put
        // the new state into the undo entry.
        copy->selected = true;
        Layers::name_this_layer(copy, c);
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        LayerOps::CreateLayer insert(c, copy, c->selected_cruiser != nullptr);
        LayerOps::OrvellaLayersDataSource()->PerformOperation(insert);
        // The insert operation's result is read from the list link: a copy that is still unlinked
        // was not taken into the document and has to be disposed of here.
        if (copy->link.next == nullptr) {
            dispose_cruiser(copy);
            MenuRefresh();
            return false;
        }
        // A pasted plug-in layer belongs to the document it was pasted into.
        Registered<Picture::IPluginHost>::get().assign_parent_pic(c, copy);
        model.set_floating_picture(c, copy, true, true);
        if (copy->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(copy));
        // The layer is moved by the difference between the wanted corner and the one it now has.
        // With target.left 200 and bounds.left 180 it goes 20 to the right, and a copy already in
        // place moves by 0.
        model.add_delta_group(copy, short(target.left - copy->bounds.left), short(target.top - copy->bounds.top));
        // Undo takes the pasted layer out again.
        if (init_other_undo(c, Picture::undo_op::layer_added, kPasteToken, false))
            if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) {
                entry->canvas_ = c;
                entry->predecessor = copy;
                // The saved selection is moved into the entry, so selectionBefore must not be read
                // after this.
                entry->other_selection = std::move(selectionBefore);
            }
        Picture::done_with_undo();
        Registered<Picture::ISelections>::get().inval_floating_selection(c, copy, nullptr);
        Registered<Picture::ISelections>::get().do_selection_none(c);
        c->changes = true;
        Registered<Picture::IMasks>::get().mask_list_reset();
        model.flo_reset(true);
    }
    MenuRefresh();
    // The length of 12 is the 8 header bytes plus the 4 bytes of position that follow. Left is
    // stored before top, the reverse of the order in Rect.
    const token_header h{uint16_t(kPasteToken), 0, 12};
    const int16_t place[2] = {target.left, target.top};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(place), 4, 1);
    update_cut_copy_paste_state();
    return true;
}

bool paste_in_place() {
    Clipboard& state = clipboard();
    // The flag is set for this one call and cleared whether or not the paste succeeded, so that
    // the next ordinary paste is centred again.
    state.paste_in_register = true;
    const bool pasted = paste(false, 0, 0);
    state.paste_in_register = false;
    return pasted;
}

bool paste_into_new_picture() {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* clip = dynamic_cast<Picture::layer*>(get_scrap_holder().clip);
    // The cast gives null for an empty holder as well as for a clip that is not a layer, so both
    // end here together with layers that hold no pixels.
    if (clip == nullptr || !IsPixelKind(clip->kind)) return false;
    const int h = clip->bounds.bottom - clip->bounds.top, w = clip->bounds.right - clip->bounds.left;
    if (w <= 0 || h <= 0) return false;
    const std::string name = ClipDocumentShell::get().new_document_name();
    Picture::canvas* doc = Picture::make_picture(short(h), short(w), TKvoStringUTF8(name.c_str()), 0xFFFFFFFFu, true, true);
    if (doc == nullptr) {
        (void)stop_alert(kDocumentNotMadeAlert);
        return false;
    }
    const uint32_t paper = 0x00FFFFFFu;
    doc->paper_color = paper;
    // The clip's pixels are in the colours of the document it came from.
    if (doc->cm_document && get_scrap_holder().color_settings)
        doc->cm_document->copyProfileSettings(*get_scrap_holder().color_settings);
    std::vector<unsigned int> row(static_cast<size_t>(w));
    // The bounds are in canvas coordinates, so the clip's offset is taken off to find its first
    // pixel. A clip made by CopyPixels has equal values and starts at 0, 0; a duplicated layer may
    // start elsewhere.
    const int firstRow = clip->bounds.top - clip->v, firstColumn = clip->bounds.left - clip->h;
    bool ok = true;
    for (int i = 0; ok && i < h; ++i) {
        ok = tile_store::get_row_extended(clip->pixel_db.get(), firstRow + i, firstColumn, w, row.data());
        for (int x = 0; ok && x < w; ++x) {
            // The clip over the paper; its transparency becomes the new
            // document's selection mask.
            const unsigned int p = row[size_t(x)], m = p >> 24, a = 255 - m;
            // Blends one colour channel over the white paper, and 127 rounds to the nearest value.
            // With m = 51, a = 204 and s = 100 the sum is 20400 + 13005 + 127, which gives 131. An
            // opaque pixel keeps s and a fully transparent one becomes paper.
            const auto mix = [&](int shift) {
                const unsigned int s = (p >> shift) & 0xFF, d = (paper >> shift) & 0xFF;
                return ((s * a + d * m + 127) / 255) << shift;
            };
            row[size_t(x)] = (m << 24) | mix(16) | mix(8) | mix(0);
        }
        ok = ok && tile_store::put_row(doc->pixel_db.get(), i, 0, w, row.data());
    }
    if (!ok) {
        Picture::dispose_picture(doc);
        (void)stop_alert(kDocumentNotMadeAlert);
        return false;
    }
    doc->resolution = clip->resolution;
    doc->units_extra = clip->units_extra;
    doc->width_units = clip->width_units;
    doc->height_units = clip->height_units;
    doc->resolution_units = clip->resolution_units;
    // Until the window has been made this function has to dispose of the document itself; after
    // success it leaves it alone.
    if (!ClipDocumentShell::get().open_document(doc)) {
        Picture::dispose_picture(doc);
        (void)stop_alert(kDocumentNotMadeAlert);
        return false;
    }
    doc->has_mask_selection = clip->has_mask_selection;
    // The bounds cover the whole new document, whose pixels are exactly the clip's rectangle. The
    // mask written row by row above says what is selected inside them.
    doc->selection_bounds = Rect{0, 0, int16_t(h), int16_t(w)};
    doc->changes = true;
    MenuRefresh();
    rec_token(kPasteNewToken);
    return true;
}

} // namespace Zantiq::Orvella::CanvasEdit

namespace Zantiq::Orvella::CanvasEdit {

namespace {

using TextClip = Tools::ITextToolServices::Clipboard;

// While the text tool types into a text layer the clipboard commands work
// on its text.
bool TextTakes(TextClip what) { return Tools::TextToolServices::get().TextClipboard(what); }

void CMDCut(const CMDParams&) {
    // The text services are asked first, and the canvas command runs when they did not take the
    // request.
    if (!TextTakes(TextClip::cut)) (void)cut();
}
void CMDCopy(const CMDParams&) {
    if (!TextTakes(TextClip::copy)) (void)copy();
}
void CMDCopyMerged(const CMDParams&) { (void)copy_merged(); }
void CMDClear(const CMDParams&) {
    if (!TextTakes(TextClip::clear)) clear(Document::EditArea::GetCurrent(), true);
}
// Clear also serves a shape without a selection while a tool that edits its
// control points is current: it deletes points then.
bool CMDClearOrShapePointsUpdate(CMDUpdateParams& p) {
    // The ordinary Clear rule is asked first. The rest covers a shape layer without a selection,
    // and its tool list must match the tools handled in clear(), or the menu and the command would
    // disagree.
    if (CMDClearUpdate(p)) return true;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const int tool = Tools::g_Tool().number();
    return CMDGenericUpdate(p) && c != nullptr && !Selection::is_selection(c) && c->selected_cruiser != nullptr &&
           c->selected_cruiser->kind == Picture::kCruiserShape && (tool == 16 || tool == 34 || ClearsPenPoints(tool));
}
// Undo and redo, and the selection operations, set the Cut, Copy and Paste
// switches again through the undo services. Everything else goes on to the
// services registered before (the script recorder), or is done here when
// there were none yet: the recorder keeps these when it comes later.
class ClipboardUndoServices : public Picture::ForwardingUndoServices {
public:
    // Registers these services in front of the ones registered now.
    void attach() {
        Picture::IUndoServices* previous = Registered<Picture::IUndoServices>::set(this);
        // A second attach finds this object already registered. Storing it as its own predecessor
        // would make every forwarded call come back here without end.
        if (previous != this) before = previous;
    }
    void update_cut_copy_paste_state() override {
        next().update_cut_copy_paste_state();
        // The namespace must be named: the plain name would find this member function and call
        // itself. The earlier services run first, so the switches are set last from here.
        CanvasEdit::update_cut_copy_paste_state();
    }
    void rec_token(int token) override {
        // The leading :: in the other branch picks the global function for the same reason, since
        // the plain name is this member.
        if (before)
            before->rec_token(token);
        else
            ::rec_token(short(token));
    }
};

void CMDPaste(const CMDParams&) {
    if (!TextTakes(TextClip::paste)) (void)paste(false, 0, 0);
}
void CMDPasteInPlace(const CMDParams&) { (void)paste_in_place(); }
void CMDPasteInNewImage(const CMDParams&) { (void)paste_into_new_picture(); }

} // namespace

void attach_clipboard_commands() {
    (void)cut_enabled();
    (void)copy_enabled();
    (void)paste_enabled();
    // The object is static because the registry keeps a pointer to it after this function has
    // returned.
    static ClipboardUndoServices undoServices;
    undoServices.attach();
    attach_command("MenuEdit|Cut", &CMDCut, &CMDCutUpdate);
    attach_command("MenuEdit|Copy", &CMDCopy, &CMDCopyUpdate);
    // Copy Merged shares Copy's update rule, so copy_merged itself must handle a current layer
    // without a selection, which it does with a message.
    attach_command("MenuEdit|Copy_Merged", &CMDCopyMerged, &CMDCopyUpdate);
    attach_command("MenuEdit|Clear", &CMDClear, &CMDClearOrShapePointsUpdate);
    attach_command("MenuEdit|Paste", &CMDPaste, &CMDPasteUpdate);
    attach_command("MenuEdit|Paste_In_Place", &CMDPasteInPlace, &CMDPasteUpdate);
    attach_command("MenuEdit|Paste_In_New_Image", &CMDPasteInNewImage, &CMDPasteInNewImageUpdate);
}

} // namespace Zantiq::Orvella::CanvasEdit
