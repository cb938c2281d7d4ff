// Laying mosaic tiles along a stroke: spacing tiles by the mosaic settings,
// cutting each against the grout of the tiles already laid, drawing it
// anti-aliased against the grout colour, the stroke's tiles as one undoable
// step and one script line; erasing tiles under a stroke, the four frame
// tiles of the respect-edges setting, and redrawing any area of a mosaic.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_script.h"
#include "imaging/tile_outline.h"
#include "imaging/tile_outline_render.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

// The settings every laid tile reads, 16.16 each, in the order of the
// attribute records.
struct MosaicSettings {
    int32_t base_tile_width = 10 << 16;
    int32_t base_tile_height = 8 << 16;
    int32_t pressure_min_fraction = 0x8000;
    int32_t grout_width = 2 << 16;
    int32_t random_angle_spread = 0x4000;    // 0.25 radians
    int32_t random_length_tolerance = 0x1000; // 0.0625
    int32_t random_width_tolerance = 0x1000;
    int32_t random_grout_tolerance = 0x5000; // 0.3125
    void values(int32_t out[8]) const;
    // The eight values, in the same order, become the settings.
    void set_values(const int32_t in[8]);
};

class MosaicLaying {
public:
    explicit MosaicLaying(MosaicStore& store) : mStore(store) {}

    MosaicSettings settings;
    bool start_with_triangles = false;
    // The 16.16 random numbers in [0, 1) the spacing draws; the program's
    // stream unless a caller gives its own.
    std::function<int32_t()> random;
    // The colour of the tiles laid; the current main colour unless given.
    std::function<uint32_t()> tile_colour;
    uint32_t current_colour() const;

    // A stroke: its first point, every further point with its pressure
    // (16.16, 0 to 1.0), and its end, which makes the tiles it laid one
    // undoable step and one script line. Nothing at all for a stroke that
    // laid no tile.
    void first_point(Picture::canvas* c, Imaging::TilePoint p);
    void next_point(Picture::canvas* c, Imaging::TilePoint p, int32_t pressure);
    void stroke_end(Picture::canvas* c);

    // Lays one tile spanning a start edge (point, 16.16 unit direction,
    // width) and an end edge; a start width of 0 lays a triangle. False when
    // nothing was laid (degenerate, cut away, too small, no memory).
    bool lay_tile(Picture::canvas* c, Imaging::TilePoint p1, Imaging::TilePoint d1, int32_t w1, Imaging::TilePoint p2,
                  Imaging::TilePoint d2, int32_t w2, bool record);

    // An eraser stroke: each point erases the tile under it (frame tiles
    // stay); the first erased opens the step; the end records the line.
    void erase_point(Picture::canvas* c, int32_t x, int32_t y);
    void erase_end(Picture::canvas* c);

    // The four frame tiles just outside the canvas's edges, laid when the
    // canvas has no tiles yet; turning off takes them out and frees them.
    void turn_on_respect_edge(Picture::canvas* c);
    void turn_off_respect_edge(Picture::canvas* c);
    bool is_edge_tile(const mosaic_tile* t) const;
    // Forgets the frame tiles of a canvas that is going.
    void forget_canvas(const Picture::canvas* c);

    // Draws the area (16.16 bounds: left, top, right, bottom) of the canvas
    // again from its grout colour and tiles.
    void rerender_mosaic_rect(Picture::canvas* c, const int32_t* bounds, bool progress);

    // The tiles laid by the stroke under way.
    const std::vector<mosaic_tile*>& stroke_tiles() const { return mSaved; }

private:
    int32_t draw();
    int32_t randomize(int32_t base, int32_t tolerance);
    int32_t width_at(int32_t pressure) const;
    Imaging::TilePoint turned(Imaging::TilePoint n);
    bool cut(Picture::canvas* c, mosaic_tile* t);
    // Draws the tile into the canvas within `clip` (pixels); false when a
    // buffer could not be had. `touched` is the rectangle rendered.
    bool drawTile(Picture::canvas* c, const mosaic_tile* t, const Rect* clip, Rect& touched, bool& drawn);
    bool readyRenderer(Picture::canvas* c);
    void flushRedraw(Picture::canvas* c);
    void drop(Picture::canvas* c, mosaic_tile* t);

    MosaicStore& mStore;
    Imaging::TileOutlineRenderer mRenderer;

    // The stroke under way.
    int mPhase = 0;
    int32_t mTravelled = 0;
    int32_t mNextEvent = 0;
    Imaging::TilePoint mStartPoint, mStartDirection, mLastPoint;
    int32_t mStartWidth = 0;
    bool mFirstTile = true;
    std::vector<mosaic_tile*> mSaved;
    bool mUpdateVirgin = true;
    int mUpdateCounter = 0;
    Rect mUpdateRect{0, 0, 0, 0};

    // The eraser stroke under way.
    bool mEraseOpened = false;
    std::vector<MosaicTileLocation> mErased;

    // The frame tiles (top, bottom, left, right) and their canvas.
    const Picture::canvas* mEdgeCanvas = nullptr;
    mosaic_tile* mEdges[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The laying of the program's mosaic effect.
MosaicLaying& mosaic_laying();

} // namespace Zantiq::Orvella::Effects
