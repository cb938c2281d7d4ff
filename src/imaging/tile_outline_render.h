// Carving mosaic tile outlines into a coverage plane: each outline is scan
// converted with 4 x 4 samples per pixel and lowers the mask byte of every
// pixel it covers in proportion to the samples covered.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/tile_outline.h"
#include "platform/classic/mac_types.h"
#include "rip/picture_database.h"

namespace Zantiq::Orvella::Imaging {

// The buffers of the rasteriser, made once for a picture size and reused
// for every outline; rendering allocates only for an outline with more
// edges than any before it.
class TileOutlineRenderer {
public:
    // Makes the buffers for a plane of width x rows pixels; false (nothing
    // kept) for a size outside 1 .. 32767 or when they cannot be allocated.
    bool setup(int width, int rows);
    bool is_setup(int width, int rows) const;
    void terminate();

    // Carves the outline into `coverage` (the size set up): the mask byte of
    // each pixel falls by the share of its 16 samples inside the outline, to
    // 0 when all are; each row is read and written once. Returns 1 with the rectangle of pixels written (empty
    // when none passed the clipping), 0 when the outline lies wholly outside
    // the plane, and 0 with a reported message when the renderer is not set
    // up for the plane, the outline is not usable, or the plane cannot be
    // read or written.
    int render(RIP::IPictureDatabase& coverage, const TileOutline& outline, Rect& written);

private:
    struct Segment {
        int32_t next = -1;
        int64_t x = 0;     // 16.16 quarter pixels
        int64_t slope = 0; // x change per subrow
        int64_t end_y = 0;
    };

    bool grow_segments(size_t count);
    void write_row(int row);
    // Scales the mask bytes of a run by the samples covered in each pixel.
    bool render_span(int x, int row, int length, const uint16_t* samples);

    std::vector<int32_t> fBuckets; // a segment list per subrow
    std::vector<Segment> fSegments;
    std::vector<uint16_t> fUsed;       // covered samples per column of the row
    int fWidth = 0;
    int fRows = 0;

    // The outline being rendered.
    RIP::IPictureDatabase* fPlane = nullptr;
    int fSumMinX = 0; // first quarter column the counters cover
    int fCounterMinX = 0;
    int fCounters = 0;
    // The plane's tile the last row lay in, held while the outline renders.
    RIP::TilePin fTile;
    int fTileColumn = -1, fTileRow = -1;
    bool fFailed = false;
    bool fFirst = true;
    Rect fWritten{0, 0, 0, 0};
};

} // namespace Zantiq::Orvella::Imaging
