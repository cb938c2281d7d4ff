// The canvas size operation's entry, its document and group forms, and the
// guard that gives back the current layer afterwards.
#include "canvasedit/canvas_size.h"

#include <algorithm>
#include <vector>

#include "commands/update_dispatch.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "script/session.h"
#include "selection/selection_marquee.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr short kOutOfMemoryAlert = 11;
constexpr short kUndoNotOpenedAlert = 249;
constexpr short kFixedSizeLayerAlert = 574;
constexpr short kDocInfoCategory = 361; // "Info Docinfo"

int g_records_left = -1;

// One more record may be made (the test hook's count, when set).
bool RecordAllowed() {
    if (g_records_left < 0) return true;
    if (g_records_left == 0) return false;
    --g_records_left;
    return true;
}

// Every layer of a list, group members and layers held inside layers included.
template <class Visit> void ForAllLayers(Utility::queue* list, Visit&& visit) {
    for (Utility::queue* q = list->next; q != nullptr && q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        visit(item);
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(item)) ForAllLayers(&group->children, visit);
    }
}

// Deselects the current layer for the operation and makes it current again
// afterwards, when it still stands in the document.
class CAutoSelectCanvasHelper {
public:
    CAutoSelectCanvasHelper() = default;
    CAutoSelectCanvasHelper(const CAutoSelectCanvasHelper&) = delete;
    CAutoSelectCanvasHelper& operator=(const CAutoSelectCanvasHelper&) = delete;
    void DeselectFloater(Picture::canvas* c) {
        if (c == nullptr) return;
        mCanvas = c;
        if (c->selected_cruiser != nullptr) {
            mLayer = c->selected_cruiser;
            Registered<Picture::ILayersModel>::get().set_floating_picture(c, nullptr, true, false);
        }
    }
    ~CAutoSelectCanvasHelper() {
        if (mCanvas == nullptr || mLayer == nullptr) return;
        bool present = false;
        ForAllLayers(&mCanvas->children, [&](Picture::cruiser* item) { present = present || item == mLayer; });
        if (present)
            Registered<Picture::ILayersModel>::get().set_floating_picture(mCanvas, mLayer, true, false);
    }

private:
    Picture::canvas* mCanvas = nullptr;
    Picture::cruiser* mLayer = nullptr;
};

bool IsLayerFormKind(int kind) {
    return kind == Picture::kCruiserImage || kind == Picture::kCruiserWaterColor || kind == Picture::kCruiserLiquidInk;
}

// Each member takes the amounts relative to its own size; other kinds are
// left alone; the group's bounds follow its members.
bool ResizeGroup(Picture::canvas* c, Picture::cruiser_group* group, const Margins& m, Picture::undo_stack_entry* entry) {
    bool changed = false;
    for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserGroup)
            changed = ResizeGroup(c, static_cast<Picture::cruiser_group*>(item), m, entry) || changed;
        else if (IsLayerFormKind(item->kind))
            if (auto* l = dynamic_cast<Picture::layer*>(item))
                changed = LayerOps::resize_layer_by_margins(c, l, m, entry) || changed;
    }
    Registered<Picture::ILayersModel>::get().compute_group_rect(group);
    return changed;
}

// A crop deletes the top-level layers that lie wholly outside the new
// canvas; their records join the crop's own undo entry, so that the crop
// stays one step.
void RemoveLayersOutside(Picture::canvas* c) {
    std::vector<Picture::cruiser*> outside;
    for (Utility::queue* q = c->children.next; q != nullptr && q != &c->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        // The content's bounds: a layer's planes reach past the canvas edge
        // by the border its tile grid keeps.
        const Rect r = item->bounds;
        if (r.left >= r.right || r.top >= r.bottom) continue; // nothing to place
        if (r.right <= 0 || r.bottom <= 0 || r.left >= c->width || r.top >= c->height) outside.push_back(item);
    }
    if (outside.empty()) return;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    for (Picture::cruiser* item : outside) {
        layers.removeFromLayerView(item);
        add_undo_delete(item, nullptr);
        layers.DisposeWrapperForCruiser(item);
    }
    layers.layers_changed(c);
}

// A crop deletes the path selections that lie wholly outside the new
// canvas. The canvas's record keeps them all as they stand after the move,
// so that undo brings them back in the same step.
void RemovePathSelectionsOutside(Picture::canvas* c, Picture::picture_data_swap* own) {
    Selection::IPathSelections& paths = Selection::PathSelections::get();
    if (own->friskets.next == nullptr) initqueue(&own->friskets);
    paths.copy_frisket_queue(&c->frisket_queue, &own->friskets);
    if (paths.remove_friskets_outside(&c->frisket_queue, Rect{0, 0, c->height, c->width}) > 0) {
        own->keeps_friskets = true;
    } else if (!emptyqueue(&own->friskets)) {
        paths.free_frisket_queue(&own->friskets);
    }
}

void RecordCanvasSize(const Margins& m) {
    const bool crop = is_crop(m);
    const token_header h{uint16_t(crop ? kCropToken : kCanvasSizeToken), 0, 16};
    const int16_t values[4] = {int16_t(crop ? -m.top : m.top), int16_t(crop ? -m.left : m.left),
                               int16_t(crop ? -m.bottom : m.bottom), int16_t(crop ? -m.right : m.right)};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(values), 8, 1);
}

} // namespace

bool is_crop(const Margins& m) { return m.top <= 0 && m.left <= 0 && m.bottom <= 0 && m.right <= 0; }

void fail_records_after(int count) { g_records_left = count; }

bool do_canvas_size_on_background(Picture::canvas* c, const Margins& m, Picture::undo_stack_entry* entry) {
    int width = 0, height = 0;
    if (c == nullptr || !LayerOps::resized_size(c->width, c->height, m, width, height)) return false;
    // A document is never larger than a new one may be.
    if (width > Picture::kMaxDocumentSide || height > Picture::kMaxDocumentSide) return false;
    // Every new plane and channel is made before anything is swapped, so a
    // failure leaves the document as it was.
    std::vector<Picture::picture_data_swap*> records;
    const uint32_t fill = c->paper_color | 0xFF000000u;
    if (!LayerOps::prepare_resized_with_channels(c, m, &fill, entry, records, &RecordAllowed)) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    Picture::picture_data_swap* own = records.front();
    LayerOps::commit_prepared_records(records, m);
    c->bounds = Rect{0, 0, int16_t(height), int16_t(width)};
    // The grids: the record keeps them as they were, the document pads them.
    own->has_golden_grid = c->golden_grid_enabled;
    if (own->has_golden_grid) own->golden_grid = c->golden_grid;
    own->has_layout_grid = c->layout_grid_enabled;
    if (own->has_layout_grid) own->layout_grid = c->layout_grid;
    c->PadGoldenGrid(m.top, m.left, m.bottom, m.right);
    c->PadLayoutGrid(m.top, m.left, m.bottom, m.right);
    translate_picture_contents(c, m.left, m.top, true, false, false);
    if (Document::EditArea* area = c->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().canvas_size_picture_translate(area, c, m.left, m.top,
                                                                          true, false, false);
    if (is_crop(m)) {
        if (entry != nullptr) RemoveLayersOutside(c);
        if (c->frisket_queue.next == nullptr || emptyqueue(&c->frisket_queue)) {
            Registered<Picture::ISelections>::get().dirty_selection(nullptr);
        } else {
            if (entry != nullptr) RemovePathSelectionsOutside(c, own);
            Registered<Picture::IMasks>::get().change_friskets(c);
        }
    }
    LayerOps::file_resize_records(records, entry);
    c->changes = true;
    ForAllLayers(&c->children, [](Picture::cruiser* item) {
        if (auto* l = dynamic_cast<Picture::layer*>(item)) normalize_layer_border(l);
        // The plug-in layers keep their size; their plug-ins learn that the
        // document around them changed.
        if (item->kind == Picture::kCruiserPlugin)
            if (auto* plugin_layer = dynamic_cast<Picture::cruiser_plugin*>(item))
                Registered<Picture::IPluginHost>::get().pf_resize(plugin_layer, 0, 0, 0, 0);
    });
    return true;
}

bool canvas_size_of(Picture::canvas* c, bool amounts_given, Margins m, bool deselect_layer) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return false;
    CAutoSelectCanvasHelper guard;
    if (deselect_layer && c->selected_cruiser != nullptr) guard.DeselectFloater(c);
    Picture::cruiser* target = c->selected_cruiser;
    auto* plugin_layer = target != nullptr && target->kind == Picture::kCruiserPlugin ? dynamic_cast<Picture::cruiser_plugin*>(target)
                                                                           : nullptr;
    if (target != nullptr && target->kind != Picture::kCruiserGroup && !IsLayerFormKind(target->kind) && plugin_layer == nullptr)
        return false;
    if (target == nullptr && c->is_frame_stack) return false;
    // A plug-in layer of a fixed size keeps it.
    if (plugin_layer != nullptr && (plugin_layer->plugin_flags & Picture::kPluginFixedSize) != 0) {
        (void)stop_alert(kFixedSizeLayerAlert);
        return false;
    }
    if (!amounts_given && !LayerOps::LayerMarginsDialog::get().ask(c, m)) return false;
    const bool crop = is_crop(m);
    if (!init_other_undo(c, Picture::undo_op::canvas_size, crop ? kCropToken : kCanvasSizeToken, false)) {
        (void)stop_alert(kUndoNotOpenedAlert);
        return false;
    }
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    bool changed = false;
    if (target == nullptr)
        changed = do_canvas_size_on_background(c, m, entry);
    else if (target->kind == Picture::kCruiserGroup)
        changed = ResizeGroup(c, static_cast<Picture::cruiser_group*>(target), m, entry);
    else if (auto* l = dynamic_cast<Picture::layer*>(target))
        changed = LayerOps::resize_layer_by_margins(c, l, m, entry);
    if (changed && plugin_layer != nullptr) {
        Registered<Picture::IPluginHost>::get().pf_resize(plugin_layer, m.top, m.left, m.bottom, m.right);
        if (Document::EditArea* area = c->GetEditArea()) {
            const Rect& r = plugin_layer->bounds;
            Registered<Picture::IDocumentWindows>::get().invalidate(area, r.left, r.top, r.right - r.left,
                                                           r.bottom - r.top);
        }
    }
    Picture::done_with_undo();
    if (!changed) {
        // A refused size leaves no step behind.
        Picture::undo(true);
        return false;
    }
    Picture::IUndoServices& services = Registered<Picture::IUndoServices>::get();
    services.menu_update();
    RecordCanvasSize(m);
    ::update_void_dispatcher(kDocInfoCategory, false);
    services.navigator_update_dimensions();
    return true;
}

bool canvas_size(bool amounts_given, short top, short left, short bottom, short right, bool deselect_layer) {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (area == nullptr) return false;
    return canvas_size_of(area->GetCanvas(), amounts_given, Margins{top, left, bottom, right}, deselect_layer);
}

} // namespace Zantiq::Orvella::CanvasEdit
