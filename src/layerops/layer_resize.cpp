// Trim and expand of the current layer.
#include "layerops/layer_resize.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "layerops/layer_tokens.h"
#include "layers/layer_tree.h"
#include "layers/merge_pictures.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "rip/tile.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::LayerOperations {

namespace {

constexpr short kTrimToken = 134;
constexpr short kExpandOperation = 135;
constexpr short kUndoNotOpenedAlert = 249;

// Only image layers: watercolour and liquid-ink layers keep wet data that
// does not follow a change of the planes' size.
::layer* ResizableCurrent(canvas* c) {
    cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr || current->kind != kCruiserImage) return nullptr;
    return dynamic_cast<::layer*>(current);
}

// After the layer changed size: what it covered and covers is redrawn, the
// group around it takes its new bounds, the document is changed.
void AfterLayerResize(canvas* c, ::layer* l) {
    ILayersModel& layers = Neighbour<ILayersModel>::get();
    if (cruiser* g = layers.outermost_enclosing_group(c, l); g && g->kind == kCruiserGroup)
        layers.compute_group_rect(static_cast<cruiser_group*>(g));
    Neighbour<ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
}

// Closes the open step and takes it back again when the change failed, so
// that the layer is as it was and no empty step is left.
bool CloseResizeStep(bool changed) {
    done_with_undo();
    if (!changed) undo(true);
    return changed;
}

int TileCount(int pixels) { return (pixels + kTileSize - 1) / kTileSize; }

// Moves a plane's rows and columns by the margins, bottom row first, so that
// nothing is read after it was written; new rows and columns take the
// plane's fill value.
bool GrowLayerPlane(IPictureDatabase* db, int rows, int columns, const LayerMargins& m, uint32_t* buffer) {
    const int width = columns + m.left + m.right, height = rows + m.top + m.bottom;
    const int down = TileCount(height) - tile_store::tiles_down(db);
    const int across = TileCount(width) - tile_store::tiles_across(db);
    if ((down > 0 || across > 0) && !tile_store::resize(db, 0, 0, std::max(down, 0), std::max(across, 0)))
        return false;
    const uint32_t fill = tile_store::fill_value(db);
    for (int i = rows - 1; i >= 0; --i) {
        std::fill(buffer, buffer + width, fill);
        if (!tile_store::get_row(db, i, 0, columns, buffer + m.left)) return false;
        if (!tile_store::put_row(db, i + m.top, 0, width, buffer)) return false;
    }
    std::fill(buffer, buffer + width, fill);
    for (int i = 0; i < m.top; ++i)
        if (!tile_store::put_row(db, i, 0, width, buffer)) return false;
    for (int i = rows + m.top; i < height; ++i)
        if (!tile_store::put_row(db, i, 0, width, buffer)) return false;
    return true;
}

} // namespace

bool trim_btn_proc() {
    canvas* c = canvas::GetCanvasMainBuffer();
    ::layer* l = ResizableCurrent(c);
    if (l == nullptr || !l->pixel_db.valid()) return false;
    // The content's rectangle decides whether there is anything to trim;
    // the layer keeps its bounds until the step is open.
    const Rect kept = l->bounds;
    recompute_mask_bounds(l, false);
    const Rect content = l->bounds;
    l->bounds = kept;
    const Rect whole{l->v, l->h, int16_t(l->v + l->height), int16_t(l->h + l->width)};
    if (content.bottom <= content.top || content.right <= content.left) return false;
    if (content.top == whole.top && content.left == whole.left && content.bottom == whole.bottom &&
        content.right == whole.right && l->frame_h == 0 && l->frame_v == 0)
        return false;
    if (!save_floating_for_undo_inner(c, l, nullptr, false, kTrimToken)) {
        (void)stop_alert(kUndoNotOpenedAlert);
        return false;
    }
    if (!CloseResizeStep(layers::convert_layer_to_floater(l))) return false;
    AfterLayerResize(c, l);
    rec_token(kTrimToken);
    return true;
}

bool proc_trim(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse:
        if (!assure_eol(text)) return false;
        if (channel) put_token(channel, kTrimToken, 0);
        return true;
    case kRequestWrite:
        script_output("trim\n");
        return true;
    case kRequestReplay:
        // A trim that does not apply changes nothing; the playback goes on.
        trim_btn_proc();
        return true;
    default:
        return true;
    }
}

bool expand_layer(canvas* c, const LayerMargins& m) {
    ::layer* l = ResizableCurrent(c);
    if (l == nullptr || !l->pixel_db.valid()) return false;
    if (m.top < 0 || m.left < 0 || m.bottom < 0 || m.right < 0) return false;
    if (m.top == 0 && m.left == 0 && m.bottom == 0 && m.right == 0) return false;
    const int rows = l->height, columns = l->width;
    const int height = rows + m.top + m.bottom, width = columns + m.left + m.right;
    if (height > 32767 || width > 32767 || l->v - m.top < -32768 || l->h - m.left < -32768) return false;
    std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[size_t(width)]);
    if (!buffer) return false;
    if (!save_floating_for_undo_inner(c, l, nullptr, false, kExpandOperation)) {
        (void)stop_alert(kUndoNotOpenedAlert);
        return false;
    }
    bool grown = true;
    for (int i = 0; i < picture::kPlanes && grown; ++i) {
        picture_database* plane = l->plane(i);
        if (plane->valid()) grown = GrowLayerPlane(plane->get(), rows, columns, m, buffer.get());
    }
    if (grown) {
        l->width = int16_t(width);
        l->height = int16_t(height);
        l->h = int16_t(l->h - m.left);
        l->v = int16_t(l->v - m.top);
        // The bounds follow the content, as every step of the layer keeps them.
        recompute_mask_bounds(l, false);
    }
    if (!CloseResizeStep(grown)) return false;
    AfterLayerResize(c, l);
    return true;
}

bool expand_btn_proc() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (ResizableCurrent(c) == nullptr) return false;
    LayerMargins margins;
    if (!LayerMarginsDialog::get().ask(c, margins)) return false;
    return expand_layer(c, margins);
}

} // namespace Zantiq::Orvella::LayerOperations
