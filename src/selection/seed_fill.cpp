/*
 * Finds the region around a seed point and records it as one bit per pixel with a bounding
 * rectangle. The caller first makes the mask with zerobitset and may narrow the limit; then
 * colour_search hands the walk to FloodFiller, or seed_fill_search runs its own scanline fill on a
 * block stack. Both share seed, which fixes the reference value, and inside, which refuses pixels
 * already marked, so the mask doubles as the visited set. A stopped or failed search leaves the
 * bits set so far in place.
 */
#include "selection/seed_fill.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "selection/flood_fill.h"

namespace Zantiq::Orvella::Selection {

// The old mask is released first, so after a failure the object is empty with size 0. Rows are
// rounded up to whole bytes: a width of 10 takes 2.
bool RegionBits::reset(int width, int height) {
    dispose();
    if (width <= 0 || height <= 0) return false;
    const int rowBytes = (width + 7) / 8;
    try {
        mBits.assign(size_t(rowBytes) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        dispose();
        return false;
    }
    mWidth = width;
    mHeight = height;
    mRowBytes = rowBytes;
    totrect = Rect{0, 0, 0, 0};
    return true;
}

void RegionBits::dispose() {
    // Swapping with an empty vector gives the memory back, which clear would not.
    std::vector<uint8_t>().swap(mBits);
    mWidth = mHeight = mRowBytes = 0;
}

// The rectangle can just widen here. Starting from the zero rectangle left by reset it would
// stretch from the top left corner, which is why seed calls start_at before a bit is set.
void RegionBits::set(int x, int y) {
    sbit(row(y), x);
    if (y < totrect.top) totrect.top = short(y);
    if (y >= totrect.bottom) totrect.bottom = short(y + 1);
    if (x < totrect.left) totrect.left = short(x);
    if (x >= totrect.right) totrect.right = short(x + 1);
}

// Non-zero values are inverted into the low byte: 1 gives 254 and 255 gives 0. Zero is set apart
// as a grey in all three components, 128 away from the value for 255 by colour_distance.
uint32_t vis_mask_xlate(unsigned int transparency) {
    transparency &= 0xFFu;
    return transparency == 0 ? 0x808080u : 255u - transparency;
}

// The top byte says how much white shows through: 0 returns the pixel unchanged and 255 gives
// white. k is the remaining share in 16-bit form and 32768 rounds. Black with a top byte of 128
// has k = 32639 and becomes 128. The top byte itself is kept.
uint32_t composite_over_white(uint32_t pixel) {
    const uint32_t t = pixel >> 24;
    if (t == 0) return pixel;
    const uint32_t k = 65535u - 257u * t;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (pixel >> shift) & 0xFFu;
        out |= (255u - (((255u - c) * k + 32768u) >> 16)) << shift;
    }
    return out;
}

uint32_t read_layer_pixel(uint32_t pixel, LayerReading reading) {
    switch (reading) {
    case LayerReading::visible:
        return composite_over_white(pixel);
    case LayerReading::visibility:
        return vis_mask_xlate(pixel >> 24);
    case LayerReading::as_stored:
        break;
    }
    return pixel;
}

// The mean is cut down to an integer, so differences of 1, 1 and 0 count as distance 0. The range
// is 0..255 and the top byte plays no part.
int colour_distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu));
    return sum / 3;
}

double SearchControl::elapsed_seconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() - mStart;
}

// Must run before elapsed_seconds means anything. The steady clock keeps changes of the system
// time out of the measurement.
void SearchControl::start_clock() {
    using namespace std::chrono;
    mStart = duration<double>(steady_clock::now().time_since_epoch()).count();
}

SeedSearch::SeedSearch(RegionSource& source, const MatchSettings& settings, ColourSet colourSet)
    : mSource(source), mSettings(settings), mColourSet(std::move(colourSet)) {
    mLimit = Rect{0, 0, short(source.height()), short(source.width())};
}

// Must succeed before either search, as both compare the mask's size with the source's and report
// out_of_memory if they differ. The first stack block is made here too.
bool SeedSearch::zerobitset() {
    disposebitset();
    if (!mBits.reset(mSource.width(), mSource.height())) return false;
    try {
        mStack.push_back(std::make_unique<std::vector<Entry>>());
        mStack.back()->reserve(size_t(mBlockEntries));
    } catch (const std::bad_alloc&) {
        disposebitset();
        return false;
    }
    return true;
}

void SeedSearch::disposebitset() {
    mBits.dispose();
    mStack.clear();
}

// Clips to the source, so the searches can use the limit without further bounds checks. A
// rectangle wholly outside ends up empty or inverted, and no pixel passes.
void SeedSearch::set_limit(const Rect& limit) {
    mLimit.top = std::max<short>(limit.top, 0);
    mLimit.left = std::max<short>(limit.left, 0);
    mLimit.bottom = std::min<short>(limit.bottom, short(mSource.height()));
    mLimit.right = std::min<short>(limit.right, short(mSource.width()));
}

// For channels the value sits in the top byte, so it is compared there; for pictures the low three
// bytes count. A colour set does not match on a channel, and the cel test reads the canvas pixel
// instead of the channel's value.
bool SeedSearch::matches(int x, int y) {
    const bool channel = mSource.is_channel();
    switch (mSettings.match_type) {
    case MatchType::exact: {
        const uint32_t v = mSource.value(x, y);
        return channel ? v == mSeedPix : (v & 0x00FFFFFFu) == mSeedPix;
    }
    case MatchType::colour_set:
        return !channel && mColourSet && mColourSet(mSource.value(x, y));
    case MatchType::cel: {
        const uint32_t v = channel ? mSource.picture_pixel(x, y) : mSource.value(x, y);
        return int(v >> 24) > mSettings.match_luminance_min;
    }
    case MatchType::tolerance: {
        const uint32_t v = mSource.value(x, y);
        if (channel) return std::abs(int(v >> 24) - int(mSeedPix >> 24)) <= mTotalTolerance;
        return colour_distance(v, mSeedPix) <= mTotalTolerance;
    }
    }
    return false;
}

// The bit is tested first, so a marked pixel is not read again and cannot be taken twice, which is
// what lets the fill end.
bool SeedSearch::inside(int x, int y) { return !mBits.test(x, y) && matches(x, y); }

// Clamps the caller's x and y into the source, not into the limit. The reference value is masked
// the same way matches masks the pixels, or exact matching would fail. The search accepts
// distances up to tolerance plus feather, leaving the feathered fill to grade the outer part.
void SeedSearch::seed(int& x, int& y) {
    x = std::clamp(x, 0, mSource.width() - 1);
    y = std::clamp(y, 0, mSource.height() - 1);
    const uint32_t v = mSource.value(x, y);
    mSeedPix = mSource.is_channel() ? v : (v & 0x00FFFFFFu);
    mTotalTolerance = mSettings.fill_tolerance + mSettings.fill_feather;
    mBits.start_at(x, y);
    mSeedX = x;
    mSeedY = y;
}

namespace {

// The colour search's interior test and span routine: the limit rectangle,
// the bit set, and every 1024th run the abort check and the progress display.
class ColourWalk : public FloodRegion {
public:
    ColourWalk(SeedSearch& search, FloodFiller& filler, SearchControl& control)
        : mSearch(search), mFiller(filler), mControl(control) {}
    ~ColourWalk() override {
        if (mShown) mControl.progress_end();
    }
    // Marks the pixel as a side effect of the test, so a second question about the same pixel
    // answers false.
    bool is_interior(int x, int y) override {
        const Rect& l = mSearch.limit();
        if (x < l.left || x >= l.right || y < l.top || y >= l.bottom) return false;
        if (!mSearch.inside(x, y)) return false;
        mSearch.bits().set(x, y);
        return true;
    }
    void span(int, int, int) override {
        if (++mCalls % 1024 != 0) return;
        if (mControl.test_abort()) {
            // Noted separately because the filler's return value alone does not tell a user's stop
            // from a failure.
            mStopped = true;
            mFiller.abort_flood();
        }
        if (!mShown && mControl.elapsed_seconds() > 2.0) {
            mControl.progress_start();
            mShown = true;
            mFraction = 0;
        }
        if (mShown) {
            mControl.progress(mFraction);
            // Moves a third of the remaining way, since the total work is unknown: 0, 1/3, 5/9,
            // 19/27, and so on without reaching 1.
            mFraction += (1.0 - mFraction) / 3.0;
        }
    }
    bool stopped() const { return mStopped; }

private:
    SeedSearch& mSearch;
    FloodFiller& mFiller;
    SearchControl& mControl;
    unsigned mCalls = 0;
    bool mShown = false, mStopped = false;
    double mFraction = 0;
};

} // namespace

SearchResult SeedSearch::colour_search(int x, int y, SearchControl& control) {
    if (mBits.width() != mSource.width() || mBits.height() != mSource.height()) return SearchResult::out_of_memory;
    seed(x, y);
    control.start_clock();
    FloodFiller filler;
    ColourWalk walk(*this, filler, control);
    if (filler.flood_fill(x, y, walk) == 0) return SearchResult::complete;
    return walk.stopped() ? SearchResult::stopped : SearchResult::out_of_memory;
}

// The stack grows by fixed-size blocks, so existing entries are not moved. A block limit of 0
// means no limit.
bool SeedSearch::push(const Entry& e) {
    try {
        if (mStack.empty() || mStack.back()->size() >= size_t(mBlockEntries)) {
            if (mBlockLimit != 0 && mStack.size() >= mBlockLimit) return false;
            mStack.push_back(std::make_unique<std::vector<Entry>>());
            mStack.back()->reserve(size_t(mBlockEntries));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    mStack.back()->push_back(e);
    return true;
}

bool SeedSearch::pop(Entry& e) {
    while (!mStack.empty()) {
        auto& block = *mStack.back();
        if (!block.empty()) {
            e = block.back();
            block.pop_back();
            return true;
        }
        // The last block is kept when it runs empty, so the next push can use it again.
        if (mStack.size() == 1) return false;
        mStack.pop_back();
    }
    return false;
}

// Each stack entry names a row, a direction and a span of columns next to a run already taken.
// Popping it scans that row for new runs, and these push further entries, until the stack is
// empty.
SearchResult SeedSearch::seed_fill_search(int x, int y, SearchControl& control) {
    if (mBits.width() != mSource.width() || mBits.height() != mSource.height()) return SearchResult::out_of_memory;
    seed(x, y);
    while (mStack.size() > 1) mStack.pop_back();
    if (!mStack.empty()) mStack.front()->clear();
    const int lTop = mLimit.top, lLeft = mLimit.left, lBottom = mLimit.bottom, lRight = mLimit.right;
    // The clamped seed can still lie outside the limit; the search then completes with no bits
    // set.
    if (y < lTop || y >= lBottom || x < lLeft || x >= lRight) return SearchResult::complete;

    // The seed row: rightwards from the seed, then leftwards from its left
    // neighbour (the seed itself need not match).
    int right = x;
    while (right < lRight && inside(right, y)) mBits.set(right++, y);
    int left = x;
    while (left - 1 >= lLeft && inside(left - 1, y)) mBits.set(--left, y);
    // Nothing taken on the seed row: no region.
    if (left > right - 1) return SearchResult::complete;

    const auto e16 = [](int a, int b, int c, int d, int row, int dir) {
        return Entry{int16_t(a), int16_t(b), int16_t(c), int16_t(d), int16_t(row), int16_t(dir)};
    };
    if (!push(e16(left, right - 1, left, right - 1, y + 1, 1)) ||
        !push(e16(left, right - 1, left, right - 1, y - 1, -1)))
        return SearchResult::out_of_memory;

    unsigned pops = 0;
    Entry e{};
    while (pop(e)) {
        if (++pops % 4096 == 0 && control.test_abort()) return SearchResult::stopped;
        const int row = e.row, dir = e.dir, first = e.first;
        // Rows one step beyond the limit are pushed freely and dropped here.
        if (row < lTop || row >= lBottom || first < lLeft || first >= lRight) continue;
        int start = first;
        bool inRun = inside(first, row);
        // Just the first column can extend to the left; later runs begin after a pixel that was
        // tested and refused.
        if (inRun) {
            mBits.set(first, row);
            while (start - 1 >= lLeft && inside(start - 1, row)) mBits.set(--start, row);
        }
        // Ends the run [start, k - 1] with its three shadows.
        auto endRun = [&](int k) {
            // Pushes the row ahead, plus the row behind wherever the run overhangs its parent. A
            // run 3..9 under parent bounds 5..7 sends columns 8..9 and 3..4 back. The bounds
            // passed on are one column wider than the run, because start - 1 and k were already
            // refused or lie outside the limit.
            if (!push(e16(start, k - 1, start - 1, k, row + dir, dir))) return false;
            if (k - 1 > e.parentRight && !push(e16(e.parentRight + 1, k - 1, start - 1, k, row - dir, -dir)))
                return false;
            if (start < e.parentLeft && !push(e16(start, e.parentLeft - 1, start - 1, k, row - dir, -dir)))
                return false;
            return true;
        };
        int k = first + 1;
        for (; k < lRight; ++k) {
            if (inRun) {
                if (inside(k, row)) {
                    mBits.set(k, row);
                } else {
                    inRun = false;
                    if (!endRun(k)) return SearchResult::out_of_memory;
                }
            } else {
                // Beyond lastStart no new run may begin, as nothing next to it was taken; a run
                // already under way continues to its end.
                if (k > e.lastStart) break;
                if (inside(k, row)) {
                    mBits.set(k, row);
                    start = k;
                    inRun = true;
                }
            }
        }
        // A run that reaches the limit has no refused pixel to close it, so it is closed here.
        if (inRun && !endRun(lRight)) return SearchResult::out_of_memory;
    }
    return SearchResult::complete;
}

// Adds matching pixels within the found rectangle even if they are not connected to the seed.
// Since they lie inside it, the rectangle needs no update and the bits are set directly.
void SeedSearch::find_colors_in_rt() {
    if (!mColourSet || mSource.is_channel()) return;
    const Rect r = mBits.totrect;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (mColourSet(mSource.value(x, y))) sbit(mBits.row(y), x);
}

} // namespace Zantiq::Orvella::Selection
