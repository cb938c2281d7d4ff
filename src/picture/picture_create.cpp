// Creation and disposal of documents, scrap pictures and floating layers.
#include "picture/picture_create.h"

#include <algorithm>

#include "picture/display_scratch.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

constexpr int kWaitCursor = 4;
constexpr int kArrowCursor = -1;

// Does nothing when asked is false, so the makers below can call it on each path without testing
// the caller's wait_cursor flag themselves.
void ShowCursor(bool asked, int number) {
    if (asked) Registered<IDocumentWindows>::get().set_cursor(number);
}

// A new colour plane of width by height at `fill` for `owner`.
void NewColourPlane(picture* owner, int height, int width, unsigned int fill) {
    // The database takes width before height, the reverse of the order used by the functions here;
    // both are plain ints, so the compiler would not notice a swap.
    picture_database::new_database(owner->pixel_db, owner, short(width), short(height), fill,
                                   RIP::tile_data_pixels, true, 0.0, 0.0);
}

// Keeps the bounds' top-left corner and derives the other two edges from it: with bounds.top at 10
// and a height of 200, bounds.bottom becomes 210. Height, width and bounds have to change
// together, which is why sizes are set through here.
void SetSize(picture* p, int height, int width) {
    p->height = int16_t(height);
    p->width = int16_t(width);
    p->bounds.bottom = int16_t(p->bounds.top + height);
    p->bounds.right = int16_t(p->bounds.left + width);
}

// The selection channel, named by indexed string 22 of list 400, made current.
void MakeSelectionChannel(canvas* c) {
    // Both callers run init_edges on the canvas before coming here. The new entry is stored in
    // current_mask first and then passed to select_mask.
    TKvoStringUTF8 name;
    GetIndexString(name, 400, 22);
    IMasks& masks = Registered<IMasks>::get();
    mask_entry* entry = masks.new_mask(c, c, 0, name);
    c->current_mask = entry;
    masks.select_mask(c, entry, false);
}

// Size, lists, flags, plane and units shared by scrap and floating layers.
void SetUpScrap(layer* l, int height, int width, unsigned int fill) {
    SetSize(l, height, width);
    // A layer handed in by a caller may still hold frisket entries from earlier use. They are
    // freed before the head is initialised again, since that would drop the links by which they
    // can be reached.
    if (!emptyqueue(&l->frisket_queue))
        Registered<ISelections>::get().free_frisket_queue(&l->frisket_queue);
    initqueue(&l->frisket_queue);
    initqueue(&l->children);
    initqueue(&l->user_masks);
    l->document_canvas = false;
    NewColourPlane(l, height, width, fill);
    // Layers get fixed units here, whereas a new document takes its units from preferred_units.
    l->width_units = 2;
    l->height_units = 2;
    l->resolution_units = 1;
    l->resolution = 72.0f;
}

} // namespace

canvas* make_picture(short height, short width, const TKvoStringUTF8& path, unsigned int fill,
                     bool wait_cursor, bool colour_managed) {
    // The empty database makes the next function build a fresh colour plane at fill.
    picture_database none;
    return make_picture_givendb(height, width, path, none, fill, wait_cursor, colour_managed);
}

canvas* make_picture_givendb(short height, short width, const TKvoStringUTF8& path,
                             picture_database db, unsigned int fill, bool wait_cursor,
                             bool colour_managed) {
    // The size is tested before the cursor changes or anything is allocated, so a refusal leaves
    // nothing to undo. Sides from 1 to 16382 pass; 0 and 16383 give null.
    if (height < 1 || height > kMaxDocumentSide || width < 1 || width > kMaxDocumentSide)
        return nullptr;
    ShowCursor(wait_cursor, kWaitCursor);
    canvas* c = new canvas(colour_managed);
    c->window = nullptr;
    SetSize(c, height, width);
    c->channel_counter = 1;
    // A supplied database is taken as it is. Fill then has no effect, and the database's size is
    // not compared with height and width, so the caller must pass values that match it.
    if (db.get() != nullptr) {
        c->pixel_db = db;
    } else {
        NewColourPlane(c, height, width, fill);
    }

    c->window_rect = Rect{100, 100, 300, 300};
    c->document_canvas = true;
    // Zoom is 16.16 fixed point, so 0x10000 is a scale of one.
    c->zoom = 0x10000;
    c->rotation = 0;
    // This is 200.0 in 16.16, the middle of the window rectangle set above, which runs from 100 to
    // 300 both ways.
    c->window_centre[0] = c->window_centre[1] = 200 * 65536;
    // Multiplying by 32768 halves the side and converts it to 16.16 in one step: a width of 640
    // gives 20971520, which is 320.0. The largest permitted side, 16382, still fits in 32 bits.
    c->picture_centre[0] = int32_t(width) * 32768;
    c->picture_centre[1] = int32_t(height) * 32768;
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    std::copy(identity, identity + 4, c->rotation_matrix);
    {
        // The transforms start from the centres, zoom and matrix just stored in the canvas, so the
        // two descriptions of the view agree. Those fields must therefore be set before this
        // block.
        int P[2] = {c->picture_centre[0], c->picture_centre[1]};
        int W[2] = {c->window_centre[0], c->window_centre[1]};
        int M[4] = {identity[0], identity[1], identity[2], identity[3]};
        c->transforms.Init(P, W, 0x10000, M);
    }

    // The name is copied from file_name, so the path has to be set first.
    c->setFullPathPOSIX(path);
    c->name = c->file_name;
    c->selected = true;
    c->set_selected_cruiser(nullptr);

    c->doc_header1 = 256;
    c->doc_header2 = 7;
    c->doc_flag = false;
    c->is_frame_stack = false;
    c->floating_flag1 = c->floating_flag2 = false;
    c->frame_values[0] = c->frame_values[1] = 0;
    c->resolution = 72.0f;
    const int16_t units = Registered<IDocumentWindows>::get().preferred_units();
    c->width_units = units;
    c->height_units = units;
    c->resolution_units = 1;

    // Both records come zeroed from the memory manager, not from new, so they have to be released
    // the memory manager's way.
    c->ruler = reinterpret_cast<ruler_record*>(NewPtrClear(sizeof(ruler_record)));
    c->guides = reinterpret_cast<guide_record*>(NewPtrClear(sizeof(guide_record)));
    // One failed allocation is enough to give up. The half-built canvas is disposed of as a whole
    // and the arrow is put back before null is returned.
    if (c->ruler == nullptr || c->guides == nullptr) {
        dispose_cruiser(c);
        ShowCursor(wait_cursor, kArrowCursor);
        return nullptr;
    }
    c->ruler->unit = 2;
    // The guide lists are initialised explicitly, because zeroed memory is not relied on to be an
    // empty queue.
    initqueue(&c->guides->horizontal);
    initqueue(&c->guides->vertical);

    // These pointers are cleared before init_edges and the selection channel; revert_picture
    // rebuilds a canvas in the same order.
    c->marquee_state_ptr = nullptr;
    c->channel_view_ptr = nullptr;
    Registered<IMasks>::get().init_edges(c);
    MakeSelectionChannel(c);
    c->thumbnails = Registered<IDocumentParts>::get().CreateThumbnailContainer();
    c->selection_backup = nullptr;

    display_scratch::ensure();
    // The symmetry planes start centred on the picture.
    c->symmetry.ResetData(height, width);
    return c;
}

// The upper limit is that of the short type, not kMaxDocumentSide. The new layer belongs to the
// caller, who can give it back through dispose_picture_scrap.
layer* make_picture_scrap(short height, short width, unsigned int fill, bool wait_cursor) {
    if (height < 1 || width < 1) return nullptr;
    ShowCursor(wait_cursor, kWaitCursor);
    layer* l = new layer();
    SetUpScrap(l, height, width, fill);
    ShowCursor(wait_cursor, kArrowCursor);
    return l;
}

// Sets up a layer the caller already has and returns that same pointer, so a non-null result here
// is not a new object to dispose of.
layer* make_picture_scrap(layer* target, short height, short width, unsigned int fill,
                          bool wait_cursor) {
    if (height < 1 || width < 1) return nullptr;
    ShowCursor(wait_cursor, kWaitCursor);
    if (target == nullptr) {
        ShowCursor(wait_cursor, kArrowCursor);
        return nullptr;
    }
    SetUpScrap(target, height, width, fill);
    ShowCursor(wait_cursor, kArrowCursor);
    return target;
}

// Works in one of three ways. Without a canvas the layer simply takes the rectangle's size and is
// not marked floating. With a canvas, the frame is either the rectangle as given, with the
// caller's offsets, or one grown to cover both the rectangle and the canvas plus a border.
layer* make_floating_picture(canvas* c, Rect* r, unsigned int fill, bool use_given_frame,
                             int offset_h, int offset_v, bool wait_cursor) {
    if (r == nullptr) return nullptr;
    // Frame and offsets computed in int: a grown rectangle may pass 16 bits.
    int top = r->top, left = r->left, bottom = r->bottom, right = r->right;
    int offH = 0, offV = 0;
    if (c != nullptr && !use_given_frame) {
        // For a rectangle from (10, 20) to (110, 220), top and left first, on a canvas 600 high
        // and 800 wide with bounds at the origin, the frame runs from -50 to 650 down and from -50
        // to 850 across, so the layer is 700 by 900.
        top = std::min(r->top - kFloatingBorder, c->bounds.top - kFloatingBorder);
        left = std::min(r->left - kFloatingBorder, c->bounds.left - kFloatingBorder);
        bottom = std::max(r->bottom + kFloatingBorder, c->bounds.bottom + kFloatingBorder);
        right = std::max(r->right + kFloatingBorder, c->bounds.right + kFloatingBorder);
        offH = offV = kFloatingBorder;
    } else if (c != nullptr) {
        offH = offset_h;
        offV = offset_v;
    }
    const int height = bottom - top, width = right - left;
    // SetSize narrows to 16 bits, so a frame too large for that is refused here, before a layer
    // exists.
    if (height < 1 || width < 1 || height > 32767 || width > 32767) return nullptr;

    layer* l = new layer();
    ShowCursor(wait_cursor, kWaitCursor);
    SetUpScrap(l, height, width, fill);
    ShowCursor(wait_cursor, kArrowCursor);
    if (c != nullptr) {
        // A rectangle starting left of or above the origin counts as starting at 0. With left at
        // 20 and the default border of 50, frame_h is 70.
        l->frame_h = int16_t(std::max<int>(r->left, 0) + offH);
        l->frame_v = int16_t(std::max<int>(r->top, 0) + offV);
        l->is_floating = true;
        // The size fields now cover whole tiles, and the tile counts can only be asked for once
        // the plane exists. The bounds keep the size computed from the frame, so the two may
        // differ.
        l->height = int16_t(tile_store::tiles_down(l->pixel_db.get()) * RIP::kTileSize);
        l->width = int16_t(tile_store::tiles_across(l->pixel_db.get()) * RIP::kTileSize);
    }
    return l;
}

canvas* revert_picture(short height, short width, bool reset) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    // Both histories are emptied on each call that finds a canvas, even when neither reset nor a
    // new size is asked for.
    dispose_undo_queue(&c->undo_queue, false);
    dispose_undo_queue(&c->redo_queue, true);
    // Worked out before SetSize overwrites the old size, because three later steps depend on it.
    const bool resized = width != c->width || height != c->height;
    IMasks& masks = Registered<IMasks>::get();
    ISelections& selections = Registered<ISelections>::get();
    if (reset || resized) {
        c->has_path_selection = false;
        if (!emptyqueue(&c->frisket_queue)) selections.free_frisket_queue(&c->frisket_queue);
        initqueue(&c->frisket_queue);
        // The floating picture and the selected cruiser are let go before the loop below disposes
        // of the children, so neither is left referring to a layer that is gone.
        Registered<ILayersModel>::get().set_floating_picture(c, nullptr, true, true);
        c->set_selected_cruiser(nullptr);
        // The head is read again on each pass because the first child is unlinked every time. Each
        // item leaves the list, and has its link cleared, before it is disposed of.
        while (!emptyqueue(&c->children)) {
            Utility::queue* first = c->children.next;
            remqueue(first);
            cruiser* item = cruiser::FromLink(first);
            item->link.next = item->link.prev = nullptr;
            dispose_cruiser(item);
        }
        masks.dispose_mask_params(c);
        masks.cleanup_edges(c);
        selections.do_selection_none(c);
        masks.cleanup_edges(c);
    }
    if (resized) {
        if (height < 1 || height > kMaxDocumentSide || width < 1 || width > kMaxDocumentSide) {
            stop_alert(73);
            return nullptr;
        }
        Registered<IDocumentWindows>::get().set_cursor(kWaitCursor);
        RIP::IPictureDatabase* db = c->pixel_db.get();
        // The tiles needed, rounded up, less the tiles present: a height one pixel over a tile
        // boundary needs one more row. A smaller picture gives a negative count, which asks for
        // rows to be taken away.
        const int rows = (height + RIP::kTileSize - 1) / RIP::kTileSize - tile_store::tiles_down(db);
        const int columns = (width + RIP::kTileSize - 1) / RIP::kTileSize - tile_store::tiles_across(db);
        // When the tile counts stay the same the store is left alone, and only the size fields
        // change below.
        if ((rows != 0 || columns != 0) && !tile_store::resize(db, 0, 0, rows, columns)) {
            Registered<IDocumentWindows>::get().set_cursor(kArrowCursor);
            stop_alert(73);
            return nullptr;
        }
        if (c->depth_db.valid()) {
            c->depth_db.dispose();
            Registered<IMediaState>::get().create_impasto_db(c);
        }
        SetSize(c, height, width);
        Registered<IDocumentWindows>::get().zoom_window(c->zoom, c->GetEditArea());
    }
    if (reset || resized) {
        // The channel state restarts as in a new document: counter at 1, empty lists, cleared
        // pointers, then the edges and finally the selection channel.
        c->channel_counter = 1;
        initqueue(&c->channels);
        initqueue(&c->user_masks);
        c->marquee_state_ptr = nullptr;
        c->channel_view_ptr = nullptr;
        masks.init_edges(c);
        MakeSelectionChannel(c);
    }
    return c;
}

// Null is accepted, so the result of a maker that failed can be passed straight in.
void dispose_picture(picture* p) {
    if (p) p->Dispose();
}

void dispose_picture_scrap(picture* p) { dispose_picture(p); }

// Each call deals with the one database it is given, so an exchange between two pictures takes two
// calls.
void database_new_picture(picture_database db, picture*) { tile_store::repoint_tiles(db.get()); }

} // namespace Zantiq::Orvella::Picture
