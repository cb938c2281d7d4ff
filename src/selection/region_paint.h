// Painting a found region: the plain fill, the feathered and anti-aliased
// fill, the cel fill that keeps line art dark, and the fill of everything
// outside a rectangle selection. Each saves undo for what it paints, after
// its buffers and source are ready, and reports false when it could not start.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classic/mac_types.h"
#include "selection/seed_fill.h"

class canvas;
class picture;

namespace selection {

// Where a fill's pixels come from, one run at a time (x, y in the target
// picture's coordinates).
class FillSource {
public:
    virtual ~FillSource() = default;
    // Before the first run, over `area`; false ends the fill before anything
    // is painted.
    virtual bool start(const Rect& /*area*/) { return true; }
    virtual void get(int x, int y, int count, uint32_t* out) = 0;
    virtual void end() {}
};

// The current colour: every pixel `fill_pix`, its top byte cleared.
class ColourSource : public FillSource {
public:
    explicit ColourSource(uint32_t fill_pix) : mPix(fill_pix & 0x00FFFFFFu) {}
    void get(int, int, int count, uint32_t* out) override;

private:
    uint32_t mPix;
};

// A picture's pixels read for the match by a layer rule, a row at a time.
// A row that cannot be read counts as failed (and reads as 0).
class PictureRegionSource : public RegionSource {
public:
    PictureRegionSource(picture* p, LayerReading reading);
    int width() const override { return mWidth; }
    int height() const override { return mHeight; }
    uint32_t value(int x, int y) override;
    uint32_t picture_pixel(int x, int y) override;
    bool failed() const { return mFailed; }

private:
    bool load(int y);
    picture* mPicture;
    LayerReading mReading;
    int mWidth, mHeight;
    int mRowY = -1;
    std::vector<uint32_t> mRow;
    bool mFailed = false;
};

struct RegionFill {
    canvas* pb_buffer = nullptr;   // the canvas the click happened in
    picture* pb_picture = nullptr; // the target: that canvas or one of its layers
    FillSource* source = nullptr;
    bool fill_antialias = false;
    bool preserve_transparency = false;
    bool search_visibility_mask = false; // the region was matched by transparency
    short undo_kind = 117;
};

// Luminance of a colour: (30 R + 59 G + 11 B + 50) / 100.
unsigned int fill_luminance(uint32_t colour);
// The coverage (0..256) of a pixel at mean distance `d` from the seed.
int feather_coverage(int d, int tolerance, int feather, bool edge);

// The feathered pixels of one run of the region at (x, y): `target` holds
// the current pixels, `fill` the source on entry and the result on return.
void feather_run(SeedSearch& search, bool antialias, bool by_transparency, int y, int x, int count,
                 const uint32_t* target, uint32_t* fill);

bool fillbitset(SeedSearch& search, const RegionFill& fill);
bool feather_fillbitset(SeedSearch& search, const RegionFill& fill);
// Widens the region by one pixel (4-neighbours) inside the limit rectangle;
// false (region unchanged) without memory.
bool grow_bitset_area(SeedSearch& search);
bool cel_fillbitset(SeedSearch& search, const RegionFill& fill);
// Fills `totrect` except the rectangle `inner`.
bool filloutsideselection(SeedSearch& search, const RegionFill& fill, const Rect& inner);

} // namespace selection
