// Undo of the mosaic effect, reached through IMosaicEffect until effects are
// built: the records that its operations append, the exchange of laid, erased
// and recoloured tiles, of the grout colour and of the pixels of an initialised
// mosaic, and freeing what the records hold.
#include "picture/undo_mosaic.h"

#include <new>
#include <utility>

#include "picture/canvas.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"
#include "platform/core/registered.h"
#include "resources/common_routines.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

// A laid or erased tile: `position` is the link after which the tile stands
// again when it goes back into the list, null while it is in the list.
struct undo_mosaic_tile_node {
    Utility::queue link;
    mosaic_tile* tile;
    Utility::queue* position;
};

// A recoloured tile with the colour it has on the other side of the exchange.
struct undo_mosaic_colour_node {
    Utility::queue link;
    mosaic_tile* tile;
    uint32_t colour;
};

void AppendMosaicNode(Utility::queue* list, Utility::queue* node) {
    if (!undo_list_ready(*list)) initqueue(list);
    insqueue(list->prev, node);
}

undo_mosaic_tile_node* AppendMosaicTile(mosaic_tile* tile) {
    undo_stack_entry* entry = tile ? newest_undo_entry(canvas::GetCanvasMainBuffer()) : nullptr;
    if (entry == nullptr) return nullptr;
    auto* node = new (std::nothrow) undo_mosaic_tile_node{{nullptr, nullptr}, tile, nullptr};
    if (node) AppendMosaicNode(&entry->mosaic_tiles, &node->link);
    return node;
}

// The union of the bounds of the tiles handled, the first one's taken as it is.
class MosaicArea {
public:
    void add(mosaic_tile* tile) {
        int32_t b[4];
        Registered<IMosaicEffect>::get().tile_bounds(tile, b);
        if (!mAny) {
            for (int i = 0; i < 4; ++i) mBounds[i] = b[i];
            mAny = true;
        } else {
            add_bounds_to_bounds(b, mBounds);
        }
    }
    void rerender(canvas* c) {
        if (mAny) Registered<IMosaicEffect>::get().rerender_mosaic_rect(c, mBounds, false);
    }

private:
    int32_t mBounds[4] = {0, 0, 0, 0};
    bool mAny = false;
};

} // namespace

void add_undo_mosaic_laid(mosaic_tile* tile) { AppendMosaicTile(tile); }

void add_undo_mosaic_erased(mosaic_tile* tile) {
    undo_mosaic_tile_node* node = AppendMosaicTile(tile);
    if (node == nullptr) return;
    Utility::queue* link = mosaic_tile_link(tile);
    if (link->next == nullptr) return;
    node->position = link->prev;
    remqueue(link);
    link->next = link->prev = nullptr;
}

void add_undo_mosaic_colour(mosaic_tile* tile) {
    undo_stack_entry* entry = tile ? newest_undo_entry(canvas::GetCanvasMainBuffer()) : nullptr;
    if (entry == nullptr) return;
    const uint32_t colour = Registered<IMosaicEffect>::get().tile_color(tile);
    auto* node = new (std::nothrow) undo_mosaic_colour_node{{nullptr, nullptr}, tile, colour};
    if (node) AppendMosaicNode(&entry->mosaic_colours, &node->link);
}

namespace {

// Tiles laid: the laid tiles leave the list, first to last, each noting its place.
void TakeLaidTilesOut(undo_stack_entry& e, const undo_step&) {
    MosaicArea area;
    if (undo_list_ready(e.mosaic_tiles))
        for (Utility::queue* q = e.mosaic_tiles.next; q != &e.mosaic_tiles; q = q->next) {
            auto* node = reinterpret_cast<undo_mosaic_tile_node*>(q);
            Utility::queue* link = mosaic_tile_link(node->tile);
            if (link->next == nullptr) continue;
            node->position = link->prev;
            remqueue(link);
            link->next = link->prev = nullptr;
            area.add(node->tile);
        }
    e.op = undo_op::mosaic_tiles_erased;
    area.rerender(e.canvas_);
}

// Tiles erased: back in reverse order, so that every noted place exists again.
void PutErasedTilesBack(undo_stack_entry& e, const undo_step&) {
    MosaicArea area;
    if (undo_list_ready(e.mosaic_tiles))
        for (Utility::queue* q = e.mosaic_tiles.prev; q != &e.mosaic_tiles; q = q->prev) {
            auto* node = reinterpret_cast<undo_mosaic_tile_node*>(q);
            if (node->position == nullptr) continue;
            insqueue(node->position, mosaic_tile_link(node->tile));
            node->position = nullptr;
            area.add(node->tile);
        }
    e.op = undo_op::mosaic_tiles_laid;
    area.rerender(e.canvas_);
}

// Tiles coloured: undo walks the records from the newest, redo from the oldest, so
// that a tile recoloured twice ends with the right one of its colours.
void ExchangeTileColours(undo_stack_entry& e, const undo_step& step) {
    if (!undo_list_ready(e.mosaic_colours)) return;
    IMosaicEffect& mosaic = Registered<IMosaicEffect>::get();
    MosaicArea area;
    auto exchange = [&](Utility::queue* q) {
        auto* node = reinterpret_cast<undo_mosaic_colour_node*>(q);
        const uint32_t now = mosaic.tile_color(node->tile);
        mosaic.set_tile_color(node->tile, node->colour);
        node->colour = now;
        area.add(node->tile);
    };
    Utility::queue* const head = &e.mosaic_colours;
    if (step.undoing)
        for (Utility::queue* q = head->prev; q != head; q = q->prev)
            exchange(q);
    else
        for (Utility::queue* q = head->next; q != head; q = q->next)
            exchange(q);
    area.rerender(e.canvas_);
}

// Kind 28: the grout colour (the canvas's paper colour), re-rendered whole.
void ExchangeGroutColour(undo_stack_entry& e, const undo_step&) {
    canvas* c = e.canvas_;
    const uint32_t grout = c->paper_color;
    c->paper_color = uint32_t(e.saved_int);
    e.saved_int = int32_t(grout);
    int32_t whole[4] = {0, 0, int32_t(c->width) * 65536, int32_t(c->height) * 65536};
    Registered<IMosaicEffect>::get().rerender_mosaic_rect(c, whole, true);
}

// While it is mosaic_tiles_erased the entry owns the erased tiles, which are out of the document.
void DisposeErasedTiles(undo_stack_entry& e) {
    if (!undo_list_ready(e.mosaic_tiles)) return;
    IMosaicEffect& mosaic = Registered<IMosaicEffect>::get();
    for (Utility::queue* q = e.mosaic_tiles.next; q != &e.mosaic_tiles; q = q->next) {
        auto* node = reinterpret_cast<undo_mosaic_tile_node*>(q);
        if (node->tile) mosaic.free_mosaic_tile(node->tile);
        node->tile = nullptr;
    }
}

} // namespace

void undo_stack_entry::FreeMosaicNodes() {
    if (undo_list_ready(mosaic_tiles))
        while (!emptyqueue(&mosaic_tiles)) {
            auto* node = reinterpret_cast<undo_mosaic_tile_node*>(mosaic_tiles.next);
            remqueue(&node->link);
            delete node;
        }
    if (undo_list_ready(mosaic_colours))
        while (!emptyqueue(&mosaic_colours)) {
            auto* node = reinterpret_cast<undo_mosaic_colour_node*>(mosaic_colours.next);
            remqueue(&node->link);
            delete node;
        }
}

void free_mosaic_lists(Utility::queue* tiles, Utility::queue* attributes) {
    IMosaicEffect& mosaic = Registered<IMosaicEffect>::get();
    if (tiles && undo_list_ready(*tiles))
        while (!emptyqueue(tiles)) {
            Utility::queue* first = tiles->next;
            remqueue(first);
            first->next = first->prev = nullptr;
            mosaic.free_mosaic_tile(mosaic_tile_of(first));
        }
    if (attributes && undo_list_ready(*attributes))
        while (!emptyqueue(attributes)) {
            Utility::queue* first = attributes->next;
            remqueue(first);
            first->next = first->prev = nullptr;
            mosaic.free_mosaic_attributes(reinterpret_cast<mosaic_attributes*>(first));
        }
}

void register_mosaic_undo_kinds(undo_kind_table& kinds) {
    const undo_refresh pixels = undo_refresh::canvas_pixels;
    kinds.set(undo_op::mosaic_tiles_laid, {"mosaic tiles laid", pixels, TakeLaidTilesOut});
    kinds.set(undo_op::mosaic_tiles_erased,
              {"mosaic tiles erased", pixels, PutErasedTilesBack, DisposeErasedTiles});
    kinds.set(undo_op::mosaic_tiles_coloured,
              {"mosaic tiles coloured", pixels, ExchangeTileColours});
    kinds.set(undo_op::mosaic_initialised, {"mosaic initialised", pixels, undo_pixel_exchange});
    kinds.set(undo_op::mosaic_grout_colour, {"mosaic grout colour", pixels, ExchangeGroutColour});
}

} // namespace Zantiq::Orvella::Picture
