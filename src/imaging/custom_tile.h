// Custom Tile's pixel work: a grout pattern drawn into a bit image of the
// effect rectangle (bricks, a lattice of outline shapes, or a threshold of a
// source), every grout-free region filled with its average colour, and the
// grout softened by weighted smoothing passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/seed_fill_utility.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// Where the grout pattern comes from (the record's selection type).
inline constexpr int kCustomTileBricks = 0;
inline constexpr int kCustomTileFirstShape = 1; // hexagons, squares, triangles, crosses, 12-6-4, 12s-6-4
inline constexpr int kCustomTileLastShape = 6;
inline constexpr int kCustomTilePaperGrain = 7;
inline constexpr int kCustomTileCloneLuminance = 8;
inline constexpr int kCustomTileFirstChannel = 11; // channel 1 of the channel list
inline constexpr int kCustomTileLastChannel = 42;

// Whether a selection type takes its pattern from a threshold of source values.
inline bool custom_tile_thresholds(int selection) {
    return selection == kCustomTilePaperGrain || selection == kCustomTileCloneLuminance ||
           (selection >= kCustomTileFirstChannel && selection <= kCustomTileLastChannel);
}

// The run's settings, in whole pixels (the record's values truncated).
struct CustomTileSettings {
    int selection = kCustomTileCloneLuminance;
    int brickWidth = 12;
    int brickHeight = 6;
    double angle = 0.0; // degrees
    int scale = 10;     // pixels, before the shape's own base size is added
    int blurRadius = 2;
    int blurPasses = 2;
    int threshold = 128;
    int groutThickness = 1;
    bool useGrout = true;
    uint32_t groutColour = 0x000000u; // 0x00RRGGBB
};

// The steps a run reports progress for.
enum class CustomTileStep : uint8_t { tiles, smoothing };

// A region the scan-line seed fill walks: `is_interior` takes each point it
// answers true for (it must answer false for it from then on), and `span`
// gets every run of the region, both ends included.
class CustomTileFloodRegion {
public:
    virtual ~CustomTileFloodRegion() = default;
    virtual bool is_interior(int x, int y) = 0;
    virtual void span(int /*left*/, int /*right*/, int /*y*/) {}
};

// What a run reads and writes beside the picture's own pixels. Positions are
// picture positions and always inside the picture.
struct CustomTileAccess {
    // The seed fill (the selections' walker, which stands above this
    // library): walks the region from (x, y); 0 when walked whole, -1 when it
    // stopped short.
    std::function<int(int x, int y, CustomTileFloodRegion& region)> seedFill;
    // Writes `count` result pixels of row `row` from `column`; the pixels'
    // mask bytes are the target's business (it keeps its own). False stops
    // the run.
    std::function<bool(int row, int column, int count, uint32_t* pixels)> write;
    // The threshold source's values of a run whose picture pixels are
    // `pixels`: a value below the threshold makes its pixel grout. False
    // stops the run.
    std::function<bool(int row, int column, int count, const uint32_t* pixels, uint8_t* values)> values;
    // A step begins (`done` 0) and goes on: `done` of `total` rows are
    // finished. True asks the run to stop.
    std::function<bool(CustomTileStep step, int done, int total)> progress;
};

enum class CustomTileResult : uint8_t { done, cancelled, failed };

// The bit image of a rectangle: one bit per pixel, a set bit is grout.
struct CustomTileBits {
    int width = 0;
    int height = 0;
    int bpl = 0;
    std::vector<uint8_t> bytes;

    void reset(int w, int h);
    bool grout(int x, int y) const { return SeedFillUtility::isBitSet(row(y), x) != 0; }
    uint8_t* row(int y) { return bytes.data() + size_t(y) * size_t(bpl); }
    const uint8_t* row(int y) const { return bytes.data() + size_t(y) * size_t(bpl); }
};

// Draws the grout of `settings` for `rect` (which may reach past the
// picture): bricks and shapes are drawn everywhere in it, a threshold source
// only where the picture has pixels. Grout is thickened and, with use grout
// on, painted in the grout colour. Selection types 9, 10 and negative draw no
// grout at all. `bits` is sized to the rectangle.
CustomTileResult custom_tile_draw_grout(const SeedFillUtility::SeedFillPicture& picture, const Rect& rect,
                                        const CustomTileSettings& settings, const CustomTileAccess& access,
                                        CustomTileBits& bits);

// Fills every grout-free region of the part of `rect` inside the picture with
// its pixels' average colour; `bits` is the rectangle's whole bit image and
// is addressed at the same pixels as the picture.
CustomTileResult custom_tile_fill_tiles(const SeedFillUtility::SeedFillPicture& picture, const Rect& rect,
                                        const CustomTileBits& bits, const CustomTileAccess& access);

// One smoothing pass of radius `radius` over the grout pixels of the part of
// `rect` inside the picture.
CustomTileResult custom_tile_smooth(const SeedFillUtility::SeedFillPicture& picture, const Rect& rect,
                                    const CustomTileBits& bits, const CustomTileSettings& settings, int radius,
                                    const CustomTileAccess& access);

// The whole run: the grout, the tiles and the smoothing passes. Throws
// std::bad_alloc when the bit image or the buffers cannot be had.
CustomTileResult custom_tile_rect(const SeedFillUtility::SeedFillPicture& picture, const Rect& rect,
                                  const CustomTileSettings& settings, const CustomTileAccess& access);

} // namespace Zantiq::Orvella::Imaging
