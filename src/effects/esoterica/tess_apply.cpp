// Applying a tessellation through the mosaic effect's interface.
#include "effects/esoterica/tess_apply.h"

#include <algorithm>
#include <vector>

#include "brush/engine/engine_context.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_script.h"
#include "effects/esoterica/tess_cells.h"
#include "imaging/tile_outline.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_codes.h"
#include "picture/undo_mosaic.h"
#include "platform/core/registered.h"
#include "resample/bilinear.h"
#include "resample/pixel_loads.h"
#include "resources/alerts.h"
#include "tools/dropper_tool.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Effects::Tessellation {

namespace {

// A colour point's pixel coordinate, truncated; points beyond the 16-bit
// range (a triangle's centroid near the enclosing corners) are held to it.
short tess_pixel_coordinate(double v) {
    // The clamp comes before the cast because converting a double outside the short range is
    // undefined: 40000.0 gives 32767, and -0.7 truncates to 0.
    return static_cast<short>(std::clamp(v, -32768.0, 32767.0));
}

// Lays one tile per shape; stops at the first that cannot be had. The laid
// tiles join the canvas's list, their records go to `laid`.
void tess_lay_shapes(Picture::canvas* c, const std::vector<TessShape>& shapes, const TessTileColour& colour,
                     int32_t grout_width, std::vector<mosaic_tile*>& made,
                     std::vector<MosaicTileRecord>& laid, TessApplied& result) {
    Picture::IMosaicEffect& mosaic = Registered<Picture::IMosaicEffect>::get();
    Imaging::TileOutlinePool pool;
    for (const TessShape& s : shapes) {
        TessTileGeometry g;
        TessTileOutcome outcome = tess_tile_geometry(pool, s, grout_width, c->width, c->height, g);
        if (outcome == TessTileOutcome::kDropped) continue;
        // Stays null both when the outlines ran out of memory and when the mosaic gives no tile,
        // so the two failures share the exit below.
        mosaic_tile* tile = nullptr;
        MosaicTileRecord record;
        if (outcome == TessTileOutcome::kKept) {
            record.colour = colour(s.colour_point);
            for (int i = 0; i < 8; ++i)
                record.attributes[i] = kTessTileAttributes[i];
            tile = mosaic.alloc_mosaic_tile(c, record.colour, record.attributes, *g.outline,
                                            *g.grout_outline);
        }
        // Tiles laid before this point stay on the canvas and in both lists, so tess_apply still
        // hands them to the script and the undo step.
        if (!tile) {
            result.ran_out = true;
            (void)stop_alert(kOutOfMemoryAlert);
            return;
        }
        insqueue(c->mosaic_tiles.prev, Picture::mosaic_tile_link(tile));
        made.push_back(tile);
        // The outlines are moved out after the tile was made from them; moved earlier, the
        // allocation would read emptied outlines.
        record.outline = std::move(*g.outline);
        record.grout = std::move(*g.grout_outline);
        laid.push_back(std::move(record));
    }
}

} // namespace

TessCloneSampler tess_clone_sampler() {
    // The pointer is captured once, so the sampler keeps reading this picture if clone_source
    // changes later, and the picture must outlive the sampler.
    Picture::picture* source = Picture::clone_source;
    if (!source) return {};
    return [source](int32_t x, int32_t y) { return pb_get_tmap(source, x, y) & 0x00FFFFFFu; };
}

TessTileColour tess_tile_colour(bool cloneColour) {
    Picture::picture* source = Picture::clone_source;
    if (source && cloneColour)
        return [source](TessPoint at) {
            return load_pixel(source, tess_pixel_coordinate(at.x), tess_pixel_coordinate(at.y)) &
                   0x00FFFFFFu;
        };
    // Read once here, so all tiles coloured through the returned function get the same colour even
    // if the current colour changes meanwhile.
    const uint32_t current = Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu;
    return [current](TessPoint) { return current; };
}

// Each return after startMetaUndo passes through finalizeMetaUndo, with false when the mosaic did
// not start and true once the old tiles were handled and the new ones laid.
TessApplied tess_apply(TessellationPanel& panel, Picture::canvas* c, const TessTileColour& colour,
                       int32_t grout_width) {
    TessApplied result;
    TessSubdivision* sub = panel.subdivision();
    if (!c || !sub || panel.point_count() == 0) return result;
    Picture::IMosaicEffect& mosaic = Registered<Picture::IMosaicEffect>::get();
    Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};

    // The canvas as it was, the tiles taken out and the tiles laid undo as
    // one step.
    c->startMetaUndo(kTessApplyUndoName, 0);
    if (!init_other_undo(c, Picture::undo_op::mosaic_initialised, kInitMosaicToken, false)) {
        c->finalizeMetaUndo(false);
        return result;
    }
    // init_mosaic runs only once the background is saved, so the saved pixels are those from
    // before the mosaic.
    if (!background_undo_save(c, &whole, false) || !mosaic.init_mosaic(c)) {
        // The step opened by init_other_undo is closed before the group around it is finalized.
        Picture::done_with_undo();
        c->finalizeMetaUndo(false);
        panel.init_data(c->width, c->height);
        (void)stop_alert(kTessMosaicFailedAlert);
        return result;
    }
    // The mosaic's start records its own line.
    Picture::done_with_undo();

    // The erase step is opened at the first tile, so a canvas without tiles gets no empty step.
    bool opened = false;
    while (!emptyqueue(&c->mosaic_tiles)) {
        if (!opened && !init_other_undo(c, Picture::undo_op::mosaic_tiles_erased, kEraseTilesToken, false))
            break;
        opened = true;
        // The head is taken on each round, so progress depends on the undo call unlinking it; a
        // tile left linked would be met again without end, hence the break below.
        Utility::queue* first = c->mosaic_tiles.next;
        Picture::add_undo_mosaic_erased(Picture::mosaic_tile_of(first));
        // A tile the step could not take stays where it is.
        if (first->next != nullptr) break;
    }
    if (opened) Picture::done_with_undo();
    mosaic.set_respect_edge(c, false);
    (void)fill_picture_rect(c, &whole, c->paper_color, false, false);
    c->changes = true;
    inval_picture_rect(c, &whole);
    // Recorded before the laid tiles, so a replay resets the mosaic first and then lays them.
    rec_reset_mosaic();

    std::vector<mosaic_tile*> made;
    std::vector<MosaicTileRecord> laid;
    tess_lay_shapes(c, tess_shapes(*sub, panel.tile_kind()), colour, grout_width, made, laid,
                    result);
    if (!laid.empty()) {
        rec_lay_tiles(laid);
        if (init_other_undo(c, Picture::undo_op::mosaic_tiles_laid, kLayTilesToken, false)) {
            for (mosaic_tile* tile : made)
                Picture::add_undo_mosaic_laid(tile);
            Picture::done_with_undo();
        }
    }
    // Edges in 16.16 with the width before the height, unlike the Rect above: a 640 by 480 canvas
    // gives 41943040 and 31457280.
    int32_t area[4] = {0, 0, int32_t(c->width) * 65536, int32_t(c->height) * 65536};
    mosaic.rerender_mosaic_rect(c, area, true);
    c->finalizeMetaUndo(true);

    // Set even when ran_out cut the laying short, because the old mosaic has already been replaced
    // by then.
    result.applied = true;
    result.tiles = static_cast<int>(made.size());
    // This builds a new subdivision and frees the one `sub` points to, so it has to come after the
    // shapes were taken.
    panel.init_data(c->width, c->height);
    return result;
}

} // namespace Zantiq::Orvella::Effects::Tessellation

namespace Zantiq::Orvella::Effects::Tessellation {

TessApplied tess_apply_in_program(TessellationPanel& panel, Picture::canvas* c, bool cloneColour) {
    return tess_apply(panel, c, tess_tile_colour(cloneColour), mosaic_laying().settings.grout_width);
}

} // namespace Zantiq::Orvella::Effects::Tessellation
