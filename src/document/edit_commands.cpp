/*
 * Carries out editing commands on a canvas: deleting what is selected, clearing to the paper
 * colour, and switching tracing paper, impasto and the single-document view. Most of the work is
 * delegated to the registered EditCommandHost, while the functions here decide what a command
 * applies to and in which order the steps run. Deletion picks one target, be it floating layers,
 * an edited mask, a layer's pixels or the canvas itself, then marks the canvas changed and closes
 * the undo entry. Tracing paper is stored in the canvas's clone preferences and copied to its edit
 * area, whose bands read it there. The single-document view is a data source whose listener
 * switches the current window.
 */
#include "document/edit_commands.h"

#include <chrono>
#include <thread>

#include "databinding/typed_data_source.h"
#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/guide_overlay.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "script/session.h"

namespace Zantiq::Orvella::Document {

namespace {

short gSelectionMode = 2;
short gWandSelectionMode = 2;

// Brings the current window in line with the single-document view.
class SingleDocumentViewListener : public DataBinding::IDataListener {
public:
    void onSourceChanged(const DataBinding::IDataSource*) override {
        EditArea* area = EditArea::GetCurrent();
        DocWindow* window = area ? area->getWindow() : nullptr;
        if (window == nullptr) return;
        window->OnActivate(true);
        // The wanted state is compared with the window's actual one, so a notification that
        // changes nothing only activates the window. The area is hidden during the switch and
        // shown again afterwards.
        const bool single = single_document_view_source().getValue();
        if (single == window->isFullScreenMode()) return;
        area->setVisible(false);
        if (single)
            window->window_into_full_screen(false);
        else
            window->window_out_of_full_screen(false);
        area->setVisible(true);
    }
};

// Broadcasting stays suspended while the Delete command runs; every way out
// resumes it and brings the menus up to date.
class SuspendedBroadcasting {
public:
    SuspendedBroadcasting() : mPrevious(temp_suspend_broadcasting()) {}
    ~SuspendedBroadcasting() {
        // Broadcasting resumes before the menus are updated, and the state found at construction
        // is handed back. Copying is deleted because a second destructor would resume twice.
        temp_resume_broadcasting(mPrevious);
        EditCommandHost::get().menuUpdate();
    }
    SuspendedBroadcasting(const SuspendedBroadcasting&) = delete;
    SuspendedBroadcasting& operator=(const SuspendedBroadcasting&) = delete;

private:
    bool mPrevious;
};

bool isPixelLayerKind(int kind) { return kind == 0 || kind == 4 || kind == 5; }

// The selected floating layers go, in one operations entry.
bool deleteFloaters(Picture::canvas* c) {
    IEditCommandHost& host = EditCommandHost::get();
    // The list is taken before any layer is killed, so the loops below do not walk a collection
    // that killFloater is changing.
    const std::vector<Picture::cruiser*> doomed = host.selectedFloatingLayers(c);
    if (doomed.empty()) return false;
    for (Picture::cruiser* f : doomed) {
        Rect r = f->bounds;
        Picture::inval_picture_rect(c, &r);
    }
    // The undo entry must exist before the first layer goes; if it cannot be made, the layers are
    // all still in place.
    if (!init_operations_undo(kDeleteCode, c)) return false;
    for (Picture::cruiser* f : doomed) host.killFloater(c, f);
    host.resetFloatingPicture(c);
    Picture::done_with_undo();
    c->changes = true;
    host.layersChanged(c);
    return true;
}

// After pixels of the selection were deleted.
void finishSelectionDelete(Picture::canvas* c, Rect bounds) {
    // The bounds are in canvas coordinates, even when the pixels deleted belonged to a layer with
    // its own origin.
    IEditCommandHost& host = EditCommandHost::get();
    host.dropSelection(c);
    Picture::inval_picture_rect(c, &bounds);
    c->changes = true;
    Picture::done_with_undo();
    host.layersChanged(c);
}

// Fills the selected part of a picture: the rectangle itself, or through
// the selection when it has another shape.
bool fillSelected(Picture::canvas* c, Picture::picture* target, Rect r, bool rectangle, uint32_t colour, bool whole) {
    if (rectangle) return fill_picture_rect(target, &r, colour, whole, true);
    return EditCommandHost::get().fillThroughSelection(c, target, r, colour, whole);
}

} // namespace

bool IEditCommandHost::createImpasto(Picture::canvas* c) {
    return Registered<Picture::IMediaState>::get().create_impasto(c);
}

void IEditCommandHost::recordImpastoToggle(bool on) {
    Registered<Picture::IMediaState>::get().record_impasto_toggle(on);
}

void IEditCommandHost::delayTicks(int ticks) {
    // A tick is a sixtieth of a second: 30 ticks sleep 500 ms and 1 tick sleeps 16 ms, rounded
    // down. The calling thread is blocked, and zero or negative counts return at once.
    if (ticks > 0) std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(ticks) * 1000 / 60));
}

// Returns true only when something was deleted. The targets are tried in a fixed order, and the
// first that applies ends the command.
bool do_pixel_delete(Picture::canvas* c, bool floatersOnly, bool oldScript) {
    if (c == nullptr) return false;
    IEditCommandHost& host = EditCommandHost::get();
    const SuspendedBroadcasting suspended;
    Rect bounds{0, 0, 0, 0};
    bool rectangle = false;
    const bool selected = host.selection(c, &bounds, &rectangle);
    host.finishWatercolor();

    // An old script's delete removes floating layers whenever the canvas has some, even if a pixel
    // selection exists too.
    if (floatersOnly || (oldScript && host.hasFloatingLayers(c)))
        return host.hasFloatingLayers(c) && deleteFloaters(c);

    if (!selected) {
        if (!host.anythingSelected(c)) return false;
        return deleteFloaters(c);
    }

    // Kinds 2 to 4 are cleared in canvas coordinates; kind 1 belongs to the selected layer and is
    // handled below with the layer's offset taken off.
    const int maskKind = host.editedMaskKind(c);
    if (maskKind >= 2 && maskKind <= 4) {
        // A channel or mask is edited: its selected part is cleared.
        if (!host.clearSelectedMask(c, maskKind, bounds, 41)) return false;
        host.dropSelection(c);
        Picture::inval_picture_rect(c, &bounds);
        c->changes = true;
        Picture::done_with_undo();
        return true;
    }

    Picture::cruiser* target = c->selected_cruiser;
    if (target != nullptr) {
        const int kind = Registered<Picture::ILayersModel>::get().GetCruiserType(target);
        auto* l = dynamic_cast<Picture::layer*>(target);
        if (!isPixelLayerKind(kind) || l == nullptr) {
            // Not a layer of pixels: only floating layers can go.
            if (!host.anythingSelected(c)) return false;
            return deleteFloaters(c);
        }
        // The selection in the layer's own coordinates.
        Rect r{int16_t(bounds.top - l->v), int16_t(bounds.left - l->h), int16_t(bounds.bottom - l->v),
               int16_t(bounds.right - l->h)};
        // For a layer at v 100, h 50, a selection starting at top 120, left 80 becomes top 20,
        // left 30 in r. The undo save, the fills and the mask clearing for the layer all take r.
        if (maskKind == 1) {
            if (!host.clearSelectedMask(c, 1, r, 41)) return false;
            host.recomputeMaskBounds(l);
        } else {
            if (!save_floating_for_undo(c, l, &r, kDeleteCode)) return false;
            // With transparency preserved the area is painted in the paper colour and the mask
            // bounds are left as they are; otherwise they are recomputed after the fill.
            if (host.preserveTransparency()) {
                fillSelected(c, l, r, rectangle, c->paper_color, false);
            } else {
                fillSelected(c, l, r, rectangle, 0xff000000u, true);
                host.recomputeMaskBounds(l);
            }
        }
        finishSelectionDelete(c, bounds);
        return true;
    }

    // Work is done on a copy, so the selection's own bounds are still there for the redraw.
    Rect r = bounds;
    if (!save_for_undo(c, &r, kDeleteCode)) return false;
    fillSelected(c, c, r, rectangle, c->paper_color, false);
    finishSelectionDelete(c, bounds);
    return true;
}

void rec_backspace(bool button) { rec_token_and_flags(kDeleteToken, button ? 1 : 0); }

void rec_delay(short seconds) { rec_short_parameter_change(kDelayParameter, seconds); }

// Fills the whole canvas whatever was selected before, and leaves no selection behind. Unlike
// do_pixel_delete it opens no undo entry itself.
void canvas_clear(Picture::canvas* c) {
    if (c == nullptr) return;
    IEditCommandHost& host = EditCommandHost::get();
    host.selectAll(c);
    // Wet paint is dried before the fill, so that whatever drying leaves on the canvas is covered
    // too.
    if (c->digital_wet != nullptr) Registered<Picture::IMediaState>::get().dry_all_digital_wet(c);
    Rect whole{0, 0, c->height, c->width};
    Picture::fill_picture_rect(c, &whole, c->paper_color, false, true);
    host.dropSelection(c);
    Picture::inval_picture_rect(c, &whole);
    c->changes = true;
}

void IEditCommandHost::invalidateAllBuffers() {
    for (Picture::canvas* c : open_documents())
        if (c != nullptr) c->Invalidate();
}

bool toggle_tracing_paper(bool set, bool value) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    IEditCommandHost& host = EditCommandHost::get();
    if (c == nullptr || !host.canUseTracingPaper(c)) return false;
    // Without set the passed value is ignored and the stored preference is flipped.
    if (!set) value = !c->clone_prefs.tracing_paper;
    // The clone source is brought up to date first, because its pointer is handed to the edit area
    // further down.
    if (c->clone_picture != nullptr) host.updateEmbeddedCloneSource(c);
    host.updateMenuCategory(84);
    host.boolDispatcher(470, value);
    if (value) {
        // Tracing paper and the grid's tracing don't show together.
        Picture::grid_tracing = false;
        host.updateMenuCategory(91);
        host.updateMenuCategory(92);
    }
    host.invalidateAllBuffers();
    c->clone_prefs.tracing_paper = value;
    // The edit area's bands trace the clone source with its weight.
    if (EditArea* area = EditArea::GetFromWindow(c->window)) {
        // With no clone picture tracingSource is null, and isTracing() stays false even though
        // tracingOn is set.
        area->tracingOn = value;
        area->tracingSource = c->clone_picture;
        area->tracingOpacity = c->clone_prefs.tracing_weight;
    }
    // The host gets the complement of the weight: 0.3 is passed as 0.7.
    host.tracingPaperShown(value, 1.0f - c->clone_prefs.tracing_weight);
    return true;
}

bool is_tracing_paper_on() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr && EditCommandHost::get().canUseTracingPaper(c) && c->clone_prefs.tracing_paper;
}

void toggle_impasto() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    IEditCommandHost& host = EditCommandHost::get();
    const bool existed = c->impasto != nullptr;
    // The impasto data is made on the first toggle. If that fails the enabled flag is not flipped
    // and nothing is recorded.
    if (!existed && (!host.createImpasto(c) || c->impasto == nullptr)) return;
    c->impasto_enabled = !c->impasto_enabled;
    host.impastoLightingChanged(c);
    host.recordImpastoToggle(c->impasto_enabled);
    if (existed) {
        Rect whole{0, 0, c->height, c->width};
        Picture::inval_picture_rect(c, &whole);
    }
    host.updateMenuCategory(10);
}

short GetSelectionMode() { return gSelectionMode; }

// Each change is also sent to the dispatcher, even when the mode is the same; the wand's mode is
// kept separately and only stored.
void SetSelectionMode(short mode) {
    gSelectionMode = mode;
    DocumentHost::get().dispatcherValue(kSelectionModeDispatcher, mode);
}

short GetWandSelectionMode() { return gWandSelectionMode; }
void SetWandSelectionMode(short mode) { gWandSelectionMode = mode; }

// The source and its listener come into being on the first call, so nothing reacts to the view
// state before then. The source is never deleted, which keeps the returned reference valid.
DataBinding::DataSource<bool>& single_document_view_source() {
    static SingleDocumentViewListener listener;
    static DataBinding::DataSource<bool>* source = [] {
        auto* s = new DataBinding::DataSource<bool>("in-single-document-view", false, false);
        s->registerForChangeNotifications(&listener, false);
        return s;
    }();
    return *source;
}

void toggle_sinle_document_view() {
    DataBinding::DataSource<bool>& s = single_document_view_source();
    s.setValue(!s.getValue(), nullptr);
}

} // namespace Zantiq::Orvella::Document
