// The mosaic effect as undo, the canvas resize and the played lines reach it
// (IMosaicEffect), the owner of the native document's mosaic block, and the
// freeing of a closed document's mosaic.
#include "effects/esoterica/mosaic_effect.h"

#include <string>
#include <vector>

#include "effects/effects.h"
#include "effects/effects_services.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_panels.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_tile_selection.h"
#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Effects {
namespace {

using Imaging::TileOutline;

// Answers the picture side's calls about mosaic tiles and carries the tiles in and out of native
// documents. The service holds the tile store and three parts built on it; it hands most calls to
// these or to free functions, and itself reads or sets a tile's bounds and colour and builds a
// tile from given outlines. The records object handles the mosaic block and passes other types
// along its chain. One lasting object holds both, so the accessors near the end reach the same
// store and stroke state that the registered service uses.
class MosaicEffectService final : public Picture::IMosaicEffect {
public:
    // The order of these four members matters: members are constructed in the order declared, and
    // each later one takes references to those above it.
    MosaicStore store;
    MosaicLaying laying{store};
    MosaicTileSelection selection{laying};
    MosaicTilePanels panels{store, laying, selection};

    bool mosaic_available() override { return true; }
    // Writes left, top, right, bottom in that order. A null tile, or one without an outline, gets
    // the base interface's answer, so the outline is never read through null.
    void tile_bounds(mosaic_tile* t, int32_t* b) override {
        const TileOutline* o = t ? t->outline : nullptr;
        if (o == nullptr) {
            Picture::IMosaicEffect::tile_bounds(t, b);
            return;
        }
        b[0] = o->left;
        b[1] = o->top;
        b[2] = o->right;
        b[3] = o->bottom;
    }
    uint32_t tile_color(mosaic_tile* t) override { return t ? t->colour : 0; }
    void set_tile_color(mosaic_tile* t, uint32_t colour) override {
        if (t) t->colour = colour;
    }
    void free_mosaic_tile(mosaic_tile* t) override { store.free_mosaic_tile(t); }
    void free_mosaic_attributes(mosaic_attributes* a) override { store.free_mosaic_attributes(a); }
    // Builds a tile from copies, so the caller's outlines stay its own. The attribute index comes
    // first because a failure there leaves no tile to give back. The tile is not linked into the
    // canvas's list here; null means that none was made.
    mosaic_tile* alloc_mosaic_tile(Picture::canvas* c, uint32_t colour, const int32_t* attributes, const TileOutline& outline,
                                   const TileOutline& grout) override {
        const int16_t index = store.assign_mosaic_attributes_index(c, attributes);
        if (index < 0) return nullptr;
        mosaic_tile* t = store.alloc_mosaic_tile();
        if (t == nullptr) return nullptr;
        t->colour = colour;
        t->attributes_index = index;
        t->outline = Imaging::copy_tile_boundary(store.outlines(), outline).release();
        t->grout_outline = Imaging::copy_tile_boundary(store.outlines(), grout).release();
        if (t->outline == nullptr || t->grout_outline == nullptr) {
            // One failed copy is enough to refuse the tile, since laying and erasing read its
            // outline and cutting reads its grout.
            store.free_mosaic_tile(t);
            return nullptr;
        }
        return t;
    }
    // The qualified name is needed here and in the calls like it below: unqualified, it would find
    // this member and call itself.
    mosaic_tile* pick_tile(Picture::canvas* c, int32_t x, int32_t y) override { return Effects::pick_tile(c, x, y); }
    bool init_mosaic(Picture::canvas* c) override { return Effects::init_mosaic(c); }
    bool alloc_td(Picture::canvas* c) override { return Effects::alloc_td(c); }
    bool copy_mosaic_lists(Picture::canvas* c, Utility::queue* tiles, Utility::queue* attributes) override {
        return Effects::copy_mosaic_lists(c, tiles, attributes);
    }
    void free_canvas_mosaic(Picture::canvas* c) override {
        // Forget the frame tiles before the tiles are freed, or the laying would keep pointers to
        // freed tiles and could take a later tile at the same address for a frame tile.
        laying.forget_canvas(c);
        Effects::free_canvas_mosaic(c);
    }
    void rerender_mosaic_rect(Picture::canvas* c, int32_t* area, bool full) override {
        laying.rerender_mosaic_rect(c, area, full);
    }
    bool is_edge_tile(mosaic_tile* t) override { return laying.is_edge_tile(t); }
    void set_respect_edge(Picture::canvas* c, bool on) override {
        if (on)
            laying.turn_on_respect_edge(c);
        else
            laying.turn_off_respect_edge(c);
    }
    bool render_tiles_into_friskets(Picture::canvas* c) override { return panels.render_tiles_into_channel(c); }
    void resize_mosaic_tiles(Picture::canvas* c, int old_height, int old_width, int new_height, int new_width) override {
        Effects::resize_mosaic_tiles(c, old_height, old_width, new_height, new_width);
    }
};

// The mosaic block ("MOSA") of native documents; other records go on to the
// owners registered before.
class MosaicRecords final : public FileIO::ChainedNativeDocumentRecords {
public:
    bool pack(Picture::canvas& c, uint32_t type, std::vector<uint8_t>& record) override {
        if (type != FileIO::kMosaicType) return next().pack(c, type, record);
        if (pack_mosaic_tiles(&c, record)) return true;
        // The document is saved without its tiles; they stay in the open
        // document, and the user is told so.
        (void)caution_alert(1, kMosaicNotSavedAlert, TKvoStringUTF8(), 0);
        return false;
    }
    // Runs the noted form and drops its text, so both ways of loading treat the block alike.
    bool unpack(Picture::canvas& c, uint32_t type, const std::vector<uint8_t>& record) override {
        std::string note;
        return unpack_noted(c, type, record, note);
    }
    bool unpack_noted(Picture::canvas& c, uint32_t type, const std::vector<uint8_t>& record, std::string& note) override {
        if (type != FileIO::kMosaicType) return next().unpack_noted(c, type, record, note);
        std::string damage;
        // The damage text reaches the caller's note only on failure; after a good load the note is
        // left as it was.
        if (unpack_mosaic_tiles(&c, record, &damage)) return true;
        note = damage;
        return false;
    }
};

struct MosaicAttached {
    MosaicEffectService effect;
    MosaicRecords records;
};

// Kept by the effects' lasting object, never destroyed: documents closed
// while static objects are torn down still free their tiles into the pool.
MosaicAttached& MosaicParts() {
    return effects_services().parts.held<MosaicAttached>();
}

} // namespace

MosaicStore& mosaic_store() { return MosaicParts().effect.store; }
MosaicLaying& mosaic_laying() { return MosaicParts().effect.laying; }
MosaicTileSelection& mosaic_tile_selection() { return MosaicParts().effect.selection; }
MosaicTilePanels& mosaic_tile_panels() { return MosaicParts().effect.panels; }

void attach_mosaic_effect(EffectsServices& services) {
    MosaicAttached& attached = services.parts.held<MosaicAttached>();
    // Setting is skipped when this effect is already the registered one.
    if (&Registered<Picture::IMosaicEffect>::get() != &attached.effect)
        Registered<Picture::IMosaicEffect>::set(&attached.effect);
    join_chain(attached.records, &FileIO::ChainedNativeDocumentRecords::before);
}
// Its start-up.
extern const EffectStartUpRow kMosaicEffectStartUp{
    "mosaic-effect", {"declared-effects"}, &attach_mosaic_effect};

} // namespace Zantiq::Orvella::Effects
