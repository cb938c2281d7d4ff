// Painting a found region: the plain fill (into the picture or, with the
// fill's luminance, into the current channel), the feathered and anti-aliased
// fill, the cel fill that keeps line art dark, and the fill of everything
// outside a rectangle selection. Each saves undo for what it paints, after
// its buffers and source are ready, and reports false when it could not start.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"
#include "selection/seed_fill.h"

namespace Zantiq::Orvella::Selection {

struct FillRegion;

// Where a fill's pixels come from, one run at a time (x, y in the target
// picture's coordinates).
class FillSource {
public:
    virtual ~FillSource() = default;
    // Before `start`: what the fill covers. Sources whose pixels do not
    // depend on the region ignore it.
    virtual void set_region(const FillRegion& /*region*/) {}
    // Before the first run, over `area`; false ends the fill before anything
    // is painted.
    virtual bool start(const Rect& /*area*/) { return true; }
    virtual void get(int x, int y, int count, uint32_t* out) = 0;
    virtual void end() {}
    // True, with the colour, when every pixel `get` gives is that one
    // colour (top byte clear), so that a fill need not ask for rows.
    virtual bool one_colour(uint32_t* /*colour*/) const { return false; }
};

// What a fill covers, in the target picture's coordinates, handed to its
// source before `start` so that a source laid out over the region (the
// gradient) can take its extents from the pixels actually filled.
struct FillRegion {
    enum class Kind : uint8_t {
        rectangle, // every pixel of `area`
        bits,      // the set bits of `bits` inside `area`
        selection, // the selected pixels of `c` (top byte below 255) under `area`
    };
    Kind kind = Kind::rectangle;
    Rect area{0, 0, 0, 0};
    // Kind::bits: one row of `bitrowbytes` bytes per target row, most
    // significant bit first, `bit_width` x `bit_height` bits.
    const uint8_t* bits = nullptr;
    int bitrowbytes = 0, bit_width = 0, bit_height = 0;
    // Kind::selection: the canvas whose pixels hold the selection and the
    // picture filled (that canvas or one of its layers).
    Picture::canvas* c = nullptr;
    Picture::picture* target = nullptr;
    // The target's position on the canvas (0 for the canvas itself).
    short dh = 0, dv = 0;
};

// The current colour: every pixel `fill_pix`, its top byte cleared.
class ColourSource : public FillSource {
public:
    explicit ColourSource(uint32_t fill_pix) : mPix(fill_pix & 0x00FFFFFFu) {}
    void get(int, int, int count, uint32_t* out) override;
    bool one_colour(uint32_t* colour) const override {
        *colour = mPix;
        return true;
    }

private:
    uint32_t mPix;
};

// A picture's pixels read for the match by a layer rule, a row at a time.
// A row that cannot be read counts as failed (and reads as 0).
class PictureRegionSource : public RegionSource {
public:
    PictureRegionSource(Picture::picture* p, LayerReading reading);
    int width() const override { return mWidth; }
    int height() const override { return mHeight; }
    uint32_t value(int x, int y) override;
    uint32_t picture_pixel(int x, int y) override;
    bool failed() const { return mFailed; }

private:
    bool load(int y);
    Picture::picture* mPicture;
    LayerReading mReading;
    int mWidth, mHeight;
    int mRowY = -1;
    std::vector<uint32_t> mRow;
    bool mFailed = false;
};

// The canvas's current channel (a channel of the canvas, a channel of the
// current layer, or the layer's mask) as a fill target: its 8-bit store and
// where that store lies on the canvas.
struct ChannelTarget {
    int kind = 0;                    // 0: the image itself is edited
    RIP::IPictureDatabase* store = nullptr; // null: the channel has no values
    Rect area{0, 0, 0, 0};           // the canvas rectangle the store covers
    short dh = 0, dv = 0;            // canvas point minus store point
    Picture::layer* owner = nullptr;          // a layer's own channel: that layer
};
ChannelTarget current_channel(Picture::canvas* c);
// Opens the undo entry of a change to the channel's values in canvas
// rectangle `r`: a mask entry of the canvas, or for a layer's own channel an
// entry of its layer, which keeps the channel in the layer's coordinates.
bool save_channel_for_undo(Picture::canvas* c, const ChannelTarget& channel, const Rect& r, short kind);

// A channel's values for the match, in canvas coordinates: each value in the
// top byte, 0 outside the channel's area. The cel test reads the canvas.
class ChannelRegionSource : public RegionSource {
public:
    ChannelRegionSource(Picture::canvas* c, const ChannelTarget& channel);
    int width() const override;
    int height() const override;
    uint32_t value(int x, int y) override;
    uint32_t picture_pixel(int x, int y) override { return mPixels.picture_pixel(x, y); }
    bool is_channel() const override { return true; }
    bool failed() const { return mFailed || mPixels.failed(); }

private:
    bool load(int y);
    const ChannelTarget& mChannel;
    PictureRegionSource mPixels;
    int mRowY = -1;
    std::vector<uint32_t> mRow;
    bool mFailed = false;
};

struct RegionFill {
    Picture::canvas* pb_buffer = nullptr;   // the canvas the click happened in
    Picture::picture* pb_picture = nullptr; // the target: that canvas or one of its layers
    FillSource* source = nullptr;
    bool fill_antialias = false;
    bool preserve_transparency = false;
    bool search_visibility_mask = false; // the region was matched by transparency
    short undo_kind = 117;
    const ChannelTarget* channel = nullptr; // set: the channel takes the luminance (plain fill only)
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

} // namespace Zantiq::Orvella::Selection
