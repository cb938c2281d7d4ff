// What a document's window keeps between frames: at 100 % the composite of its layers as the
// window shows it, tile by tile, for the colours and for the paint heights, so that a frame
// samples one picture instead of every layer; zoomed out, for each window rectangle, the frame,
// the composite below a layer being dragged, that layer's and those above's sampled runs and the
// impasto pass's normals.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "picture/rasterize_tile.h"

namespace Zantiq::Orvella::Picture {

class picture;

class display_pyramid {
public:
    // A kept tile is 240 x 240 words of the composite.
    enum plane : int { colour = 0, heights = 1 };

    // What a tile is made from: a picture whose pixel (0, 0) lies at canvas (h, v).
    struct source {
        picture* p;
        int h, v;
    };

    // Starts a frame of a canvas width x height made from `sources` (the canvas first, its
    // layers after) whose order and attributes as each plane reads them hash to `stacks` (by
    // plane). A tile made for another stack, or from cells that changed since, is made again
    // when a frame asks for it.
    void begin_frame(int width, int height, std::vector<source> sources, const uint64_t (&stacks)[2]);

    // Makes tile (column, row) of the plane: the composite of the canvas rectangle
    // `top`, `left` (240 x 240 words, beyond the canvas edge whatever the maker leaves). False
    // when it could not be made.
    using maker = std::function<bool(plane, int top, int left, uint32_t* out)>;

    // Brings tile (column, row) of the plane up to date, made with `make` where it is missing
    // or stale; false when it could not be made. Called before a frame's bands read the
    // tiles with pixels(); different tiles may be brought up to date on different threads at
    // once (each touches its own tile and the counters).
    bool prepare(plane which, int column, int row, const maker& make);
    // The pixels of a tile prepare() brought up to date in this frame; null otherwise.
    const uint32_t* pixels(plane which, int column, int row) const;

    // Ends the frame: beyond the memory budget, the tiles used longest ago (not in this frame
    // nor the one before) go.
    void end_frame();

    // Bytes held in the tiles of both planes.
    size_t bytes() const { return held; }
    // Tiles composed afresh so far (either plane): a change costs the tiles under it.
    size_t tiles_made() const { return made_count[colour] + made_count[heights]; }
    // Those of one plane.
    size_t tiles_made(plane which) const { return made_count[which]; }
    // Every tile forgotten.
    void clear();
    // Frames of a drag composed only where the dragged layer has paint (see view_part::drag).
    size_t drag_frames = 0;

    // Set while the kept tiles are composed: the composition then draws the layers.
    bool composing = false;
    // While set on the thread that composes a tile, its composition draws the canvas and the
    // layers below `compose_to` only, or (`compose_from`) only that layer and those above it,
    // over the buffer as it is. Per thread, as the tiles may be composed on several at once.
    static thread_local const picture* compose_to;
    static thread_local const picture* compose_from;

    // The source (an index of begin_frame's list, 0: none) whose opacity or method changed
    // last, and the hash of everything the composite reads of the sources below it: while one
    // layer's opacity or method changes from frame to frame, each tile keeps the composite of
    // what lies below that layer, and a tile made again composes only the layer and those
    // above it over a copy of it.
    size_t split = 0;
    const picture* split_layer = nullptr;
    uint64_t split_stack = 0;
    std::vector<uint64_t> split_attributes; // by source, of the last frame
    // At 100 %, the window rectangle (its key) whose last frame was composed as the window's own
    // over its kept part below the split instead of from the kept tiles (0: none).
    uint64_t window_frames = 0;
    // The kept composite below the split of tile (column, row), brought up to date
    // with `make` (the composition of the canvas and the layers below the split) where missing
    // or stale; null when it can not be had.
    const uint32_t* below_split(int column, int row, const std::function<bool(uint32_t* out)>& make);
    // The heights an impasto pass at 100 % and above shades from, copied out of the kept tiles;
    // kept for the next frame's pass, which copies them again only when it shows another
    // rectangle or when a heights tile was made since (tiles_made(heights) then differs from
    // band_made).
    std::vector<uint32_t> band;
    bool band_kept = false;
    int band_rect[4] = {0, 0, 0, 0}; // top, left, bottom, right
    size_t band_made = 0;

    // The memory kept at most between frames (the tiles of one frame are always kept).
    static constexpr size_t kBudgetBytes = size_t(384) << 20;

    // Zoomed out, a frame is composed from the layers' reduced tiles at the window's own size,
    // and each window rectangle a view draws keeps what it showed: the whole frame (for a frame
    // in which nothing changed), the composite of what lies below the split (for the next
    // frame of a drag) and the impasto pass's normals. `key` names the view and the rectangle; the signatures say what each
    // part was composed from.
    struct view_part {
        uint64_t key = 0;
        uint64_t used = 0;
        uint64_t frame_signature = 0; // 0: not kept
        uint64_t below_signature = 0;
        std::vector<uint32_t> frame, below;
        // The impasto pass's normal for each pixel (kNoNormal where none is shaded), made from
        // the heights `normals_signature` names; kept as `shading` indexes them (the normals
        // themselves only where they can not be indexed).
        uint64_t normals_signature = 0;
        std::vector<uint32_t> normals;
        indexed_normals shading;
        // The sampled runs of the layers from the split up, recorded in the first frame of a
        // drag and replayed in the next ones while `runs_signature` holds.
        uint64_t runs_signature = 0;
        layer_run_tapes runs;
        // The runs' signature under which they could not all be recorded (0: none): the frames
        // then sample them without recording.
        uint64_t untaped_signature = 0;
        // While one layer's opacity is dragged under layers of its own, the pixels it leaves
        // transparent show the same in every frame: `frame` then holds a frame of the drag, and
        // `drag` by band the runs of the dragged layer's paint and, within that paint, those of
        // the layers over it, so that a frame composes only there. `drag_signature` names what
        // they were made from (0: none).
        uint64_t drag_signature = 0;
        layer_run_tapes drag;
    };
    // The part kept for `key`, its buffers `words` long (a new one when none is kept); the
    // parts used longest ago go beyond kViewBudgetBytes. Null when the memory can not be had.
    view_part* view_rectangle(uint64_t key, size_t words);
    // The signature of the first `count` sources (started from `seed`) over the canvas tiles
    // meeting `top`, `left`, `bottom`, `right`, for the plane.
    uint64_t area_signature(plane which, int top, int left, int bottom, int right, size_t count,
                            uint64_t seed) const;
    static constexpr size_t kViewBudgetBytes = size_t(160) << 20;
    // The words a window rectangle's tapes of sampled runs hold at most (half the budget). A drag
    // under layers of its own records up to twice as many: it keeps only the part of them it
    // composes (see view_part::drag) and lets the tapes go.
    size_t run_budget_words = kViewBudgetBytes / 2 / sizeof(uint32_t);
    // The heights a band of a zoomed-out impasto pass holds at most (rows of the window's
    // picture rectangle, at least four a band): the pass composes the heights band by band so
    // that its memory stays small. Settable so that a small picture can be shaded in several.
    int impasto_band_heights = 1 << 22;
    static constexpr size_t kViewParts = 64;
    // The window rectangles kept.
    size_t view_parts() const { return views.size(); }
    // Bytes held by the kept window rectangles.
    size_t view_bytes() const;

private:
    struct tile {
        uint64_t signature = 0;
        uint64_t used = 0;           // the frame that last asked for it
        std::unique_ptr<uint32_t[]> pixels;
        bool current = false;        // made for `signature`
        uint64_t below_signature = 0;
        std::unique_ptr<uint32_t[]> below; // the composite below the split (colour plane)
    };
    uint64_t Signature(plane which, int column, int row) const;
    uint64_t Signature(plane which, int column, int row, size_t count, uint64_t seed) const;
    tile* At(plane which, int column, int row);
    const tile* At(plane which, int column, int row) const;
    void Drop(tile& t);
    void DropBelow(tile& t);

    // area_signature's hash of each source's cells under one area, for the frame it was made in.
    struct area_memo {
        uint64_t frame = 0; // 0: none
        int area[4] = {0, 0, 0, 0};
        std::vector<uint64_t> sources;
    };
    mutable area_memo memos[2];

    int width = 0, height = 0, across = 0, down = 0;
    std::vector<source> sources;
    uint64_t stack[2] = {0, 0};
    uint64_t frame = 0;
    std::atomic<size_t> held{0};
    std::atomic<size_t> made_count[2] = {0, 0};
    std::vector<tile> tiles[2];
    std::vector<std::unique_ptr<view_part>> views;
    uint64_t view_uses = 0;
};

} // namespace Zantiq::Orvella::Picture
