/*
 * Merges layers into the canvas's own pixels and takes layers out of the document, with or without
 * undo. Dropping gathers the items, saves the canvas area they cover, imprints each one row by row
 * and then unlinks it. An unlinked layer belongs to the undo entry if there is one and is disposed
 * of otherwise. The floating-selection imprints use the same row loop but leave the layer in
 * place. Killing a layer removes it without painting. The script handlers at the end replay the
 * kill and the imprint on the main canvas.
 */
#include "selection/drop_layers.h"

#include <vector>

#include "layers/layer_tree.h"
#include "layers/row_composite.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "rip/orvella_rip.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "selection/selection_scripts.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Selection {

namespace {

// Taken from the script line rows, so these numbers cannot drift from the ones the vocabulary
// uses.
constexpr short kKillToken = kFloatKillScriptLine.token,
                kDropSelectionToken = kDropSelectionScriptLine.token;

// The canvas area a layer covers, in canvas coordinates; false when none.
bool CoveredArea(const Picture::canvas* c, const Picture::cruiser* item, Rect& out) {
    const Rect whole{0, 0, c->height, c->width};
    return SectRect(&item->bounds, &whole, &out);
}

// Row by row over the covered area: `combine(canvas row, layer row, count)`.
// With `masked`, the layer's mask in use hides it as it does in the composite.
template <class Combine>
bool OverCoveredRows(Picture::canvas* c, Picture::picture* p, bool masked, Combine combine) {
    Rect area;
    // Lying off the canvas is success here, unlike in Imprint, so a drop can still remove such a
    // layer.
    if (!CoveredArea(c, p, area)) return true; // nothing of it lies on the canvas
    if (!p->pixel_db.valid()) return false;
    const int width = area.right - area.left;
    std::vector<uint32_t> src(static_cast<size_t>(width)), dst(static_cast<size_t>(width)),
        scratch(static_cast<size_t>(width));
    for (int y = area.top; y < area.bottom; ++y) {
        // Converts canvas coordinates to the layer's own. A layer with h at -10 has its visible
        // part starting at canvas column 0, which is its column 0 - (-10) = 10.
        const int row = y - p->v, column = area.left - p->h;
        if (!tile_store::get_row(p->pixel_db.get(), row, column, width, src.data())) return false;
        // Wet paint is merged into the row before the mask is applied, so the mask hides it
        // together with the dry pixels.
        Layers::apply_picture_wet_paint(p, row, column, width, src.data(), scratch.data());
        if (masked) Layers::apply_layer_mask(p, p, row, column, width, src.data());
        if (!tile_store::get_row(c->pixel_db.get(), y, area.left, width, dst.data())) return false;
        // Gives the canvas position of the row's first pixel, and has to be set anew for each row
        // before combining.
        RIP::IRIP::SetCombineCoordinates(area.left, y);
        combine(dst.data(), src.data(), width);
        if (!tile_store::put_row(c->pixel_db.get(), y, area.left, width, dst.data())) return false;
    }
    return true;
}

bool CompositeLayer(Picture::canvas* c, Picture::picture* p) {
    const bool view_mask = p->view_mask;
    // The mask view is switched off only while the combine is set up, so that the layer's paint
    // and not its mask view is merged. The layer's own setting is back before the rows are
    // processed.
    p->view_mask = false;
    Layers::float_combine_setup(p, false, false);
    p->view_mask = view_mask;
    return OverCoveredRows(c, p, true, [](uint32_t* dst, uint32_t* src, int n) {
        RIP::IRIP::GetFloatCombineProc()(dst, src, short(n));
    });
}

// Takes a layer out of the tree; with an entry, the entry keeps it with the
// place it goes back after.
void RemoveLayer(Picture::canvas* c, Picture::cruiser* item, Picture::undo_stack_entry* entry) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The selection is cleared first, so the canvas does not go on pointing at a layer that is
    // about to be unlinked or disposed of.
    if (c->selected_cruiser == item) model.set_floating_picture(c, nullptr, true, true);
    if (entry) {
        // The place is noted before unlinking and is true only for that moment. If A, B and C are
        // removed in turn, each notes the list head, so they must go back in the order C, B, A to
        // stand as before.
        auto* node = new Picture::undo_moved_layer{{nullptr, nullptr}, item, item->link.prev};
        insqueue(entry->moved_layers.prev, &node->link);
        Utility::remqueue(&item->link);
        insqueue(entry->saved_layers.prev, &item->link);
        return;
    }
    Utility::remqueue(&item->link);
    item->link.next = item->link.prev = nullptr;
    dispose_cruiser(item);
}

// The selected layers bottom-most first (a selected group with its members).
std::vector<Picture::cruiser*> SelectedBottomFirst(Picture::canvas* c, bool all) {
    // Collected into a vector first because dropping unlinks the items, which would break a walk
    // along the queue. Only the canvas's direct children are looked at; group members follow
    // through imprint_item.
    std::vector<Picture::cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (all || item->selected) out.push_back(item);
    }
    return out;
}

// The area to save for undo, clipped to the canvas. Bounds of {10, 10, 20, 20} and {15, 5, 30, 12}
// give {10, 5, 30, 20}. It is an empty rectangle when there are no items or none touches the
// canvas.
Rect UnionOfBounds(Picture::canvas* c, const std::vector<Picture::cruiser*>& items) {
    Rect r{0, 0, 0, 0};
    bool first = true;
    for (Picture::cruiser* item : items) {
        if (first) r = item->bounds;
        else UnionRect(&r, &item->bounds, &r);
        first = false;
    }
    const Rect whole{0, 0, c->height, c->width};
    if (!SectRect(&r, &whole, &r)) r = Rect{0, 0, 0, 0};
    return r;
}

bool DropItems(Picture::canvas* c, const std::vector<Picture::cruiser*>& items, bool undo, short code, bool skip_hidden) {
    Picture::undo_stack_entry* entry = nullptr;
    const bool suspended = temp_suspend_broadcasting();
    if (undo) {
        // Undo is prepared before anything is changed, so a failure here leaves the document as it
        // was. Broadcasting has to be resumed on this way out too.
        if (!init_other_undo(c, Picture::undo_op::layers_dropped, code, false)) {
            stop_alert(249);
            temp_resume_broadcasting(suspended);
            return false;
        }
        entry = newest_undo_entry(c);
        if (entry) {
            // The selection is noted before deselect_floater runs, and the canvas area is saved
            // before the first layer is painted into it.
            entry->predecessor = c->selected_cruiser;
            Rect area = UnionOfBounds(c, items);
            if (area.bottom > area.top) background_undo_save(c, &area, false);
        }
    }
    Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
    bool all_dropped = true;
    for (Picture::cruiser* item : items) {
        const bool hidden = (item->flags & Picture::kCruiserHidden) != 0;
        // With skip_hidden a hidden layer is removed without being painted, as drop_all wants.
        // drop_layers passes false, so a selected hidden layer is imprinted like the others.
        if (!(skip_hidden && hidden) && !imprint_item(c, item)) {
            // The layer stays in the document: nothing of it is lost.
            all_dropped = false;
            continue;
        }
        c->changes = true;
        RemoveLayer(c, item, entry);
    }
    if (undo) Picture::done_with_undo();
    // The panel and the view show the canvas without the dropped layers.
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.layers_changed(c);
    model.flo_reset(true);
    // The canvas holds the dropped paint now, whichever picture is current.
    Registered<Picture::IUndoServices>::get().thumbnails_dirty(c);
    temp_resume_broadcasting(suspended);
    Registered<Picture::IUndoServices>::get().menu_update();
    if (!all_dropped) stop_alert(11);
    return all_dropped;
}

// Merges the selected layer but leaves it in the tree, and takes no undo itself. It returns false
// when no picture is selected or the layer misses the canvas.
bool Imprint(Picture::canvas* c, bool composite) {
    if (c == nullptr) return false;
    auto* p = dynamic_cast<Picture::picture*>(c->selected_cruiser);
    Rect area;
    if (p == nullptr || !CoveredArea(c, p, area)) return false;
    if (composite) return CompositeLayer(c, p);
    return OverCoveredRows(c, p, false, [](uint32_t* dst, uint32_t* src, int n) {
        // Copies the low 24 bits and keeps the canvas's top byte: 0x80112233 under 0xFF445566
        // becomes 0x80445566.
        for (int i = 0; i < n; ++i) dst[i] = (dst[i] & 0xFF000000u) | (src[i] & 0x00FFFFFFu);
    });
}

} // namespace

bool imprint_item(Picture::canvas* c, Picture::cruiser* item) {
    if (c == nullptr || item == nullptr) return false;
    if (item->kind == Picture::kCruiserGroup) {
        bool all = true;
        auto* group = static_cast<Picture::cruiser_group*>(item);
        // The call stands before `&& all`, so a member that fails does not stop the rest from
        // being imprinted.
        for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
            all = imprint_item(c, Picture::cruiser::FromLink(q)) && all;
        return all;
    }
    // Shapes and text are rasterised by their own areas, not built here.
    auto* p = dynamic_cast<Picture::picture*>(item);
    if (p == nullptr) return false;
    if (!CompositeLayer(c, p)) return false;
    // A floating selection inside an image layer lies over it.
    bool all = true;
    for (Utility::queue* q = p->children.next; q != &p->children; q = q->next)
        all = imprint_item(c, Picture::cruiser::FromLink(q)) && all;
    return all;
}

bool drop_layers(Picture::canvas* c, bool undo) {
    if (c == nullptr) return false;
    // Having nothing selected counts as success and makes no undo entry.
    const std::vector<Picture::cruiser*> items = SelectedBottomFirst(c, false);
    if (items.empty()) return true;
    return DropItems(c, items, undo, 89, false);
}

bool drop_all(Picture::canvas* c, bool undo) {
    if (c == nullptr) return false;
    const std::vector<Picture::cruiser*> items = SelectedBottomFirst(c, true);
    if (items.empty()) return true;
    return DropItems(c, items, undo, 100, true);
}

bool imprint_floating_selection(Picture::canvas* c) { return Imprint(c, false); }

bool imprint_floating_selection_mask(Picture::canvas* c) { return Imprint(c, true); }

bool kill_floating_selection(Picture::canvas* c, Picture::cruiser* item, bool undo) {
    // A null link marks an item already out of the list, which is how this function leaves the
    // ones it removes. An open group is refused as well.
    if (c == nullptr || item == nullptr || item->link.next == nullptr) return false;
    if (item->kind == Picture::kCruiserGroup && item->is_open) return false;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Found while the item is still linked, because its group's rectangle has to be computed again
    // once the item is gone.
    Picture::cruiser* outermost = model.outermost_enclosing_group(c, item);
    if (undo) {
        if (!init_other_undo(c, Picture::undo_op::layer_removed, kKillToken, false)) return false;
        Picture::undo_stack_entry* e = newest_undo_entry(c);
        if (e == nullptr) return false;
        // The neighbour must be noted before remqueue, or the place to return to would be lost.
        // From here on the undo entry holds the layer.
        e->place = item->link.prev;
        e->layer_ = item;
    }
    if (c->selected_cruiser == item) model.set_floating_picture(c, nullptr, true, true);
    Utility::remqueue(&item->link);
    item->link.next = item->link.prev = nullptr;
    if (auto* group = dynamic_cast<Picture::cruiser_group*>(outermost); group && group->kind == Picture::kCruiserGroup)
        model.compute_group_rect(group);
    c->floating_flag1 = c->floating_flag2 = false;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &item->bounds);
    model.redo_flo_list();
    c->changes = true;
    if (undo) {
        Picture::done_with_undo();
        rec_token(kKillToken);
    } else {
        // Disposed of last, since the redraw above still reads the item's bounds. With undo the
        // entry keeps it instead.
        dispose_cruiser(item);
    }
    return true;
}

const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kKillLine =
    Zantiq::Orvella::Script::BareLine(kKillToken, "delete_floating_selection");

bool proc_float_kill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kKillLine, [](const Zantiq::Orvella::Script::NoValues&) {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        // The selected item may be null; kill_floating_selection then returns false and the line
        // is reported as failed.
        return c != nullptr && kill_floating_selection(c, c->selected_cruiser, true);
    }, request, channel, header, text);
}

namespace {

// "drop_floating_selection [masked]": the floating selection imprinted into
// its layer, through the canvas mask when masked. The script list shows
// nothing of it.
struct DropSelectionLine {
    int16_t masked = 0;
};
Zantiq::Orvella::Script::TokenDescriptor<DropSelectionLine> drop_selection_line() {
    Zantiq::Orvella::Script::TokenDescriptor<DropSelectionLine> d{
        kDropSelectionToken,
        "drop_floating_selection",
        {Zantiq::Orvella::Script::FlagWord("masked", &DropSelectionLine::masked)}};
    d.unlisted = true;
    return d;
}
const auto kDropSelectionLine = drop_selection_line();

// A failed imprint is reported to the player, not passed over.
bool ReplayDropSelection(const DropSelectionLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The masked form goes through the layer's mask and combine method, while the plain form
    // copies colour only. A null canvas makes both return false.
    return line.masked ? imprint_floating_selection_mask(c) : imprint_floating_selection(c);
}

} // namespace

bool proc_drop_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kDropSelectionLine, ReplayDropSelection, request, channel, header,
                                                text);
}

} // namespace Zantiq::Orvella::Selection
