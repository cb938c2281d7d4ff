// The inner loop of the document display: one source tile (with up to three
// neighbour tiles) resampled through the view's window-to-picture map into a
// window buffer, by nearest or bilinear sampling, with optional box-filter
// reduction of the tile at 50 % zoom and below; and the same for 8-bit mask
// tiles. Modes say what becomes of the sampled span.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/canvas_transforms.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Picture {
class CEmap;
class cruiser;

// What RasterizeTile and RasterizeMaskTile do with a span.
enum raster_mode : short {
    kRasterPicture = 0,          // written straight into the buffer
    kRasterChecker = 1,          // checkerboard of a hidden picture
    kRasterPictureTransfer = 2,  // through the colour-correction preview tables
    kRasterLayer = 3,            // composited by the layer's composite procedure
    kRasterLayerTransfer = 4,    // the same through the preview tables
    kRasterMaskAlone = 5,        // mask bytes as opaque grey
    kRasterMaskAloneTransfer = 6,
    kRasterMaskAsLayer = 7,      // mask as grey with its own transparency, composited
    kRasterMaskAsLayerTransfer = 8,
    kRasterMaskOverlay = 9,      // coloured channel overlay
    kRasterMaskOverlayInverted = 10,
    kRasterDepthPicture = 11,    // heights added into the buffer
    kRasterDepthLayer = 12,      // heights merged by the layer's height method
    kRasterImpasto = 13,         // the buffer's colours shaded from a band of heights
};

// What a display pass reads of the program's settings, taken on the calling
// thread before the pass shares its rows out among the worker threads: the
// workers read this copy, so a setting changed while a pass is under way
// shows from the next pass on, never in part of this one.
struct display_frame {
    // The colour-correction preview tables (red, green, blue, alpha; 256 each).
    std::array<uint8_t, 1024> transfer{};
    // Reductions by this factor or more are kept in the tile's cache levels.
    int16_t cached_reduction = 16;
    bool use_sse = false;        // the SIMD bilinear samplers
    bool area_averaging = false; // tiles reduced at 50 % and below (not while auto-painting runs)
};

// The sampled runs of a composition's layer spans (mode 3), in the order the walk meets them:
// while set on a thread (tLayerRuns), RasterizeTile appends each run it samples to the tape, or,
// once the tape is replayed, takes the runs from it instead of sampling again (a run whose length
// or place differs from the one recorded marks the tape failed, and the run is sampled). A
// composition replayed must walk the same spans over the same layer pixels: the caller sees to
// that. The composition may also mark where each layer's runs begin and, once the tape is
// recorded, arrange it by rows (`rows`): each layer's runs in window row order, the runs that meet
// in a row joined, which it then composites without walking the layer's tiles.
// Each on its own cache line: the bands' threads step their tapes side by side.
struct alignas(64) layer_run_tape {
    // For each run: its length, window x and row, then its pixels; arranged, its window x, row
    // and length, then its pixels.
    std::vector<uint32_t> words;
    struct section {
        size_t start; // where the layer's runs begin in `words`
        bool join;    // whether runs that meet may be composited as one
        const cruiser* shown = nullptr; // the layer the runs composite (its set-up)
    };
    std::vector<section> sections; // by layer, in the order the composition draws them
    size_t at = 0;
    size_t section_at = 0; // the next layer's section, replaying an arranged tape
    size_t limit = size_t(-1); // words recorded at most: beyond, the tape fails
    bool replay = false;
    bool failed = false;
    bool rows = false; // arranged by rows
};
extern thread_local layer_run_tape* tLayerRuns;
// A tape for each band of rows a composition shares out among its threads, for the number of
// bands it was recorded with.
struct layer_run_tapes {
    int bands = -1;
    size_t limit = size_t(-1); // words over all the tapes
    std::vector<layer_run_tape> tapes;
    // The word storage of tapes let go of, emptied, for the next tapes recorded or made: a
    // drag's first frame records the runs of every layer from the dragged one up over the whole
    // window, which in fresh memory costs more in page faults than the copies themselves. The
    // kSpares largest are kept: one for the recording, one for the drag's tapes made from it.
    std::vector<std::vector<uint32_t>> spare;
    static constexpr size_t kSpares = 2;

    // The largest spare storage (emptied), or none.
    std::vector<uint32_t> take_spare();
    // Storage kept as a spare, in place of a smaller one once kSpares are kept.
    void give_spare(std::vector<uint32_t>&& words);
    // Every tape let go of, its storage kept as a spare; the bands and limit forgotten.
    void clear_keeping_words();
    // The tapes of `other` let go of, their storage kept here as spares (`other` left empty).
    void keep_words_of(layer_run_tapes& other);
    // Bytes held by the tapes and the spares.
    size_t bytes() const;
};

// The settings as they stand now: the preview tables refresh_transfer_tables
// last read, the cache levels' factor, the sampler choice and area averaging.
// Called on the thread that changes them.
display_frame take_display_frame();

// Walk kinds of a destination row.
enum : short { kWalkGeneral = 0, kWalkHorizontal = 1, kWalkVertical = 2 };

// The span of one destination row [first, end) whose source positions (x, y
// stepping by dx, dy, all 16.16) lie in [xmin, xmax) x [ymin, ymax): its
// first pixel, count (0 when none), source position there and walk kind.
void DetermineRotatedPixelExtents(uint32_t* first, uint32_t* end, int x, int y, int dx, int dy,
                                  int ymin, int xmin, int ymax, int xmax, uint32_t*& spanFirst,
                                  short& count, int& spanX, int& spanY, short& walkKind);

// The four bilinear forms; fx, fy 0..255, p00 top-left, p01 top-right, p10
// bottom-left, p11 bottom-right.
uint32_t bilinear(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11);
uint32_t bilinear_sse(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11);
uint32_t bilinear_alpha(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11);
uint32_t bilinear_alpha_sse(int fx, int fy, uint32_t p00, uint32_t p01, uint32_t p10,
                            uint32_t p11);

// Area averaging: the tile reduced for the zoom (16.16) into the tile
// control's cache level or the calling thread's scratch slot, or the tile
// itself when no reduction applies; a given mask is reduced into slot 4 and
// the pointer replaced.
uint32_t* adjust_tb(const display_frame& frame, uint32_t* tile, uint8_t*& mask, int zoom, int stride,
                    bool opaque, int slot, Zantiq::Orvella::RIP::ITileControl* control);
// The reduced tile's stride and the shift that takes a picture position
// (16.16, tile-relative) to a position on the reduced tile (0: no reduction);
// zoom becomes the inverse zoom in 16.16.
int adjust_tb_params(int& zoom, int& stride);

// One source tile into the buffer (see raster_mode). dst is the window
// rectangle to paint, within bufferRect; origin the exact picture position
// (16.16 x, y) of dst's top-left pixel; tileRect the source's picture
// rectangle; stride its row length; visible the source-relative part that
// bounds sampling. runBuffer holds one span (two for mode 12 with a colour
// tile). extra is the layer's colour tile (uint32_t*) in mode 12 and the
// canvas's lighting (const CEmap*, null for the default) in mode 13. mask is the layer-mask
// tile of mode 3 (rows of 4 x stride bytes). zoom is the view zoom in 16.16.
void RasterizeTile(const display_frame& frame, short mode, const Zantiq::Orvella::Utility::COffsetAffine2D& windowToPicture,
                   const Rect& dst, const int* origin, uint32_t* tile, uint32_t* right, uint32_t* below,
                   uint32_t* belowRight, Rect tileRect, int stride, Rect visible, uint32_t* buffer,
                   const Rect& bufferRect, uint32_t* runBuffer, const void* extra, uint8_t* mask,
                   uint8_t* maskRight, uint8_t* maskBelow, uint8_t* maskBelowRight, int zoom,
                   bool highQuality, Zantiq::Orvella::RIP::ITileControl* control = nullptr,
                   Zantiq::Orvella::RIP::ITileControl* controlRight = nullptr, Zantiq::Orvella::RIP::ITileControl* controlBelow = nullptr,
                   Zantiq::Orvella::RIP::ITileControl* controlBelowRight = nullptr);

// Mode 13 given a run buffer as large as the buffer leaves the buffer's colours and writes there,
// at each pixel it would shade, the normal it would shade by (x in the high half, y in the low
// half); pixels it does not reach keep what the run buffer held. ShadeFromNormals then shades
// `count` pixels by those normals under the lighting (null: the default), passing over those
// whose normal is kNoNormal, each pixel as mode 13 gives it.
constexpr uint32_t kNoNormal = 0x80008000u;
void ShadeFromNormals(const CEmap* lighting, uint32_t* pixels, const uint32_t* normals, size_t count);

// Kept normals as a frame shades by them again and again: each pixel's index into the table of
// the distinct normals, with those normals' lights under the lighting they were last made for.
// The lights are made again only when the values they come from change (the map and the surface
// values; with a reflection every time, as the clone source may change); the indices stay. Each
// pixel shades exactly as ShadeFromNormals shades it.
class indexed_normals {
public:
    // Indexes `count` normals (kNoNormal where none is shaded); false, and nothing kept, when
    // they hold more distinct normals than a sixteenth of `count` (and 65536) or memory can not
    // be had.
    bool assign(const uint32_t* normals, size_t count);
    void clear();
    size_t size() const { return index_.size(); }
    size_t bytes() const;
    // Makes the lights those of the lighting (null: the default) when they are not; false when
    // memory can not be had. Before shade, on one thread.
    bool prepare(const CEmap* lighting);
    // Shades the kept rectangle's pixels [from, from + count) in `pixels` (the rectangle's first
    // pixel) under the prepared lights; threads may shade parts of their own at once.
    void shade(uint32_t* pixels, size_t from, size_t count) const;

private:
    std::vector<uint32_t> index_; // 0: no normal, else 1 + the normal's place in normals_
    std::vector<uint32_t> normals_;
    // For each index, its light as two rows of four: mul of blue, green, red and 0, then add.
    std::vector<float> lights_;
    // What the lights were made from (empty: not made).
    std::vector<int16_t> madeFrom_;
};

// One mask tile (bytes, nearest sampling) in modes 5 to 10.
void RasterizeMaskTile(const display_frame& frame, short mode,
                       const Zantiq::Orvella::Utility::COffsetAffine2D& windowToPicture,
                       const Rect& dst, const int* origin, const uint8_t* mask,
                       const Rect& tileRect, int stride, const Rect& visible, uint32_t* buffer,
                       const Rect& bufferRect, uint32_t* runBuffer, uint32_t colour,
                       uint16_t opacity);

// The colour-correction preview tables as the next frame takes them (red,
// green, blue, alpha; 256 entries each), refreshed by refresh_transfer_tables.
const uint8_t* display_transfer_table(int which);
// Reads the store's current preview tables; true when all four are the identity.
bool refresh_transfer_tables();

} // namespace Zantiq::Orvella::Picture
