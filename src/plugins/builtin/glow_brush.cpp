// The glow brush plug-in: dab methods that rework the paint under the dab.
// Glow lights it toward the current colour, Overlay raises its contrast,
// Graphic Print blurs it and steepens its tones. Glow and Overlay install
// their span procedures, Graphic Print its store procedure, while they are
// the current brush; the work memory is taken per dab.
#include "plugins/builtin/glow_brush.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "plugins/builtin/glow_kernels.h"
#include "plugins/builtin/glow_print.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Plugins::Builtin::GlowBrush {
namespace {

// The pixels as a glow stroke found them: the value each pixel had when a
// dab of the stroke first reached it. Every dab lights a pixel from there,
// so overlapping dabs take it toward one lit colour instead of lighting
// what the dabs before them left again and again (which drifts every
// colour toward the light's own fixed point: white under a blue light
// would end cyan). A new stroke (another seed, or dab numbers that start
// again) forgets the last one's; so does locking a brush of the plug-in.
// Dabs follow one another, and the spans of one dab cover distinct pixels,
// so what is kept does not depend on the thread that paints a span. Kept in
// tiles of 64 x 64 pixels in an open hash table; memory that cannot be had
// lights the pixels from the destination, as a single dab does. The worker
// threads take turns through a spin lock held for one run of a span (the
// plug-in calls nothing of the C library's threads).
class StrokeStart {
public:
    constexpr StrokeStart() = default;
    ~StrokeStart() {
        clear();
        delete[] mSlots;
    }
    StrokeStart(const StrokeStart&) = delete;
    StrokeStart& operator=(const StrokeStart&) = delete;

    // Pixels `first` to `first + count - 1` of the span as the stroke found
    // them, into `out`.
    void take(const XqzVectorBrushMessage& span, int32_t first, int32_t count, const XqzBrushState& state,
              uint32_t* out) noexcept {
        lock();
        if (state.stroke_seed != mSeed || state.dab_number < mDab) {
            clear();
            mSeed = state.stroke_seed;
        }
        mDab = state.dab_number;
        // The run lies in one row: it is taken a piece at a time, each piece
        // the part of the run inside one tile, whose pixels' seen bits are
        // one word of that tile's.
        const int32_t y = span.v;
        for (int32_t i = 0; i < count;) {
            const int32_t x = span.h + first + i;
            const int32_t n = std::min(count - i, kTileSide - (x & kTileMask));
            const uint32_t* now = span.dst + first + i;
            Tile* tile = tileAt(x >> kTileShift, y >> kTileShift);
            if (tile == nullptr) { // a tile memory refused is asked for again at the next piece
                std::memcpy(out + i, now, size_t(n) * sizeof *now);
                i += n;
                continue;
            }
            const size_t at = size_t((y & kTileMask) << kTileShift | (x & kTileMask));
            uint64_t& seen = tile->seen[at >> 6];
            const uint64_t piece = (n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << (at & 63);
            uint32_t* kept = tile->pixels + at;
            if ((seen & piece) == 0) {
                std::memcpy(kept, now, size_t(n) * sizeof *now);
            } else if ((seen & piece) != piece) {
                for (int32_t j = 0; j < n; ++j)
                    if ((seen & (uint64_t(1) << ((at & 63) + size_t(j)))) == 0) kept[j] = now[j];
            }
            seen |= piece;
            std::memcpy(out + i, kept, size_t(n) * sizeof *kept);
            i += n;
        }
        unlock();
    }
    void forget() noexcept {
        lock();
        clear();
        mDab = 0;
        unlock();
    }

private:
    static constexpr int kTileShift = 6, kTileSide = 1 << kTileShift, kTileMask = kTileSide - 1;
    static constexpr int kTilePixels = kTileSide * kTileSide;
    struct Tile {
        int32_t column, row;
        uint64_t seen[kTilePixels / 64];
        uint32_t pixels[kTilePixels];
    };
    static size_t hash(int32_t column, int32_t row) noexcept {
        return size_t(uint32_t(column) * 0x9E3779B1u ^ uint32_t(row) * 0x85EBCA77u);
    }
    void clear() noexcept {
        for (size_t i = 0; i < mCapacity; ++i) {
            delete mSlots[i];
            mSlots[i] = nullptr;
        }
        mCount = 0;
    }
    // The table twice as large with every tile in it; false without memory.
    bool grow() noexcept {
        const size_t capacity = mCapacity == 0 ? 64 : mCapacity * 2;
        Tile** slots = new (std::nothrow) Tile*[capacity]();
        if (slots == nullptr) return false;
        for (size_t i = 0; i < mCapacity; ++i)
            if (Tile* t = mSlots[i]) {
                size_t at = hash(t->column, t->row) & (capacity - 1);
                while (slots[at] != nullptr) at = (at + 1) & (capacity - 1);
                slots[at] = t;
            }
        delete[] mSlots;
        mSlots = slots;
        mCapacity = capacity;
        return true;
    }
    Tile* tileAt(int32_t column, int32_t row) noexcept {
        if ((mCount + 1) * 2 > mCapacity && !grow()) return nullptr;
        size_t at = hash(column, row) & (mCapacity - 1);
        for (; mSlots[at] != nullptr; at = (at + 1) & (mCapacity - 1))
            if (mSlots[at]->column == column && mSlots[at]->row == row) return mSlots[at];
        Tile* made = new (std::nothrow) Tile;
        if (made == nullptr) return nullptr;
        made->column = column;
        made->row = row;
        std::memset(made->seen, 0, sizeof made->seen);
        mSlots[at] = made;
        ++mCount;
        return made;
    }

    void lock() noexcept {
        while (mBusy.exchange(true, std::memory_order_acquire)) {
        }
    }
    void unlock() noexcept { (void)mBusy.exchange(false, std::memory_order_release); }

    std::atomic<bool> mBusy{false};
    int32_t mSeed = 0;
    uint32_t mDab = 0;
    Tile** mSlots = nullptr;
    size_t mCapacity = 0, mCount = 0;
};

// Made before any code runs (constant initialisation), freed at exit.
StrokeStart& strokeStart() {
    static constinit StrokeStart kept;
    return kept;
}

struct GlowBrushes {
    static const auto& brushes() { return kBrushes; }
    static int32_t lock(uint32_t number, const BrushSuites& suites) {
        strokeStart().forget();
        return lock_vector_or_store_brush(kBrushes, number, suites, kXqzVectorPenRegular, glow_store_suites);
    }
};
using Entry = SuiteBrushPlugin<GlowBrushes>;

Plugin plugin(Entry::entry, builtin_interface_version);

} // namespace

const GlowBrushInfo kBrushes[kBrushCount] = {
    {1, "Glow Brush", "XQZ VKJ Glow Brush", glow_stroke_vector, nullptr},
    {2, "Graphic Print Brush", "XQZ WQK Graphic Print Brush", nullptr, graphic_print_store},
    {3, "Overlay Brush", "XQZ VKJ Overlay Brush", overlay_vector, nullptr},
};

XqzEntryFunction entry_function() { return Entry::entry; }

} // namespace Zantiq::Orvella::Plugins::Builtin::GlowBrush

extern "C" void glow_stroke_found(const XqzVectorBrushMessage* span, int32_t first, int32_t count,
                                  const XqzBrushState* state, uint32_t* out) {
    Zantiq::Orvella::Plugins::Builtin::GlowBrush::strokeStart().take(*span, first, count, *state, out);
}
