// The seed-fill region search: the bit set of the pixels connected to a seed
// that match it, the match test, the colour search (through the scan-line
// flood fill) and the span-stack search used by the cel fill and the magic
// wand, both bounded by a limit rectangle and stoppable by the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Selection {

// Test and set one bit of a packed bit row, most significant bit first.
inline bool tbit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80u >> (x & 7))) != 0; }
inline void sbit(uint8_t* row, int x) { row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7))); }

// One bit per pixel of the target picture, rows of (width + 7) / 8 bytes, and
// the bounding rectangle of the set bits (bottom and right exclusive).
class RegionBits {
public:
    // False when the rows cannot be allocated (nothing is kept then).
    bool reset(int width, int height);
    void dispose();
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int bitrowbytes() const { return mRowBytes; }
    const uint8_t* row(int y) const { return mBits.data() + size_t(y) * size_t(mRowBytes); }
    uint8_t* row(int y) { return mBits.data() + size_t(y) * size_t(mRowBytes); }
    bool test(int x, int y) const { return tbit(row(y), x); }
    // Sets the bit and grows `totrect` to hold the pixel.
    void set(int x, int y);
    // `totrect` becomes the one pixel (x, y).
    void start_at(int x, int y) { totrect = Rect{short(y), short(x), short(y + 1), short(x + 1)}; }
    Rect totrect{0, 0, 0, 0};

private:
    int mWidth = 0, mHeight = 0, mRowBytes = 0;
    std::vector<uint8_t> mBits;
};

// How pixels match the seed.
enum class MatchType : int16_t {
    exact = 1,      // the 24-bit RGB equals the seed's (a channel: the whole value)
    colour_set = 2, // the magic wand's colour set accepts the value
    cel = 3,        // the top byte is above the cel threshold
    tolerance = 5,  // mean absolute channel difference within the total tolerance
};

// How layer pixels are read for the match.
enum class LayerReading : uint8_t {
    as_stored,
    visible,    // composited over white by the layer's opacity
    visibility, // the transparency byte turned into a substitute colour
};

// The value the match reads at a point. The picture source applies the layer
// rules; a channel source gives the channel's mask value.
class RegionSource {
public:
    virtual ~RegionSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual uint32_t value(int x, int y) = 0;
    // The target picture's own pixel (the cel test of a channel fill reads
    // its top byte there).
    virtual uint32_t picture_pixel(int x, int y) { return value(x, y); }
    // A channel fill compares whole mask values.
    virtual bool is_channel() const { return false; }
};

// The substitute colour of a transparency byte: mid grey for opaque pixels,
// else a blue level falling with the transparency.
uint32_t vis_mask_xlate(unsigned int transparency);
// A layer pixel composited over white by its opacity (the top byte kept).
uint32_t composite_over_white(uint32_t pixel);
// A stored pixel read by the given layer rule.
uint32_t read_layer_pixel(uint32_t pixel, LayerReading reading);
// Mean absolute channel difference of two RGB values, truncated.
int colour_distance(uint32_t a, uint32_t b);

// What the search asks of the user side: whether to stop, and a progress
// display that appears when a colour search runs long.
class SearchControl {
public:
    virtual ~SearchControl() = default;
    virtual bool test_abort() { return false; }
    virtual void progress_start() {}
    virtual void progress(double /*fraction*/) {}
    virtual void progress_end() {}
    // Seconds since the search started (the display appears after 2).
    virtual double elapsed_seconds() const;
    void start_clock();

private:
    double mStart = 0;
};

enum class SearchResult {
    complete,
    stopped,       // the user stopped it; the region found so far is kept
    out_of_memory, // the region could not be searched completely
};

struct MatchSettings {
    MatchType match_type = MatchType::exact;
    int fill_tolerance = 0;
    int fill_feather = 0;
    int match_luminance_min = 0; // cel threshold, 0..255
};

// One search over one target: set up, seed, search, then read the bits.
class SeedSearch {
public:
    // The magic wand's colour-set test (match type 2).
    using ColourSet = std::function<bool(uint32_t)>;
    static constexpr int kBlockEntries = 1000;

    SeedSearch(RegionSource& source, const MatchSettings& settings, ColourSet colourSet = {});
    // Allocates and zeroes the bit set. False without memory.
    bool zerobitset();
    void disposebitset();
    // No pixel outside it joins the region (clipped to the picture).
    void set_limit(const Rect& limit);
    const Rect& limit() const { return mLimit; }
    // The most span-stack blocks a search may hold (0: no limit beyond
    // memory); going past it counts as an allocation failure.
    void set_block_limit(std::size_t blocks) { mBlockLimit = blocks; }
    // Entries per span-stack block (at least 1).
    void set_block_entries(int entries) { mBlockEntries = entries < 1 ? 1 : entries; }

    bool inside(int x, int y);
    // The colour search from (x, y) (clamped into the picture).
    SearchResult colour_search(int x, int y, SearchControl& control);
    // The span-stack search from (x, y) (clamped into the picture).
    SearchResult seed_fill_search(int x, int y, SearchControl& control);
    // Sets the bit of every pixel of `totrect` that the colour set accepts,
    // connected or not.
    void find_colors_in_rt();

    RegionBits& bits() { return mBits; }
    const RegionBits& bits() const { return mBits; }
    const MatchSettings& settings() const { return mSettings; }
    RegionSource& source() { return mSource; }
    uint32_t seed_pix() const { return mSeedPix; }
    int fill_total_tolerance() const { return mTotalTolerance; }
    int gseedx() const { return mSeedX; }
    int gseedy() const { return mSeedY; }

private:
    struct Entry {
        int16_t first, lastStart, parentLeft, parentRight, row, dir;
    };
    bool matches(int x, int y);
    void seed(int& x, int& y);
    bool push(const Entry& e);
    bool pop(Entry& e);

    RegionSource& mSource;
    MatchSettings mSettings;
    ColourSet mColourSet;
    RegionBits mBits;
    Rect mLimit{0, 0, 0, 0};
    uint32_t mSeedPix = 0;
    int mTotalTolerance = 0;
    int mSeedX = 0, mSeedY = 0;
    std::size_t mBlockLimit = 0;
    int mBlockEntries = kBlockEntries;
    std::vector<std::unique_ptr<std::vector<Entry>>> mStack;
};

} // namespace Zantiq::Orvella::Selection
