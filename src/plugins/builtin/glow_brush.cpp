// The glow brush plug-in: dab methods that rework the paint under the dab.
// Glow lights it toward the current colour, Overlay raises its contrast,
// Graphic Print blurs it and steepens its tones. Glow and Overlay install
// their span procedures, Graphic Print its store procedure, while they are
// the current brush; the work memory is taken per dab.
#include "plugins/builtin/glow_brush.h"

#include <bitset>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "plugins/builtin/glow_kernels.h"
#include "plugins/builtin/glow_print.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Builtin::GlowBrush {
namespace {

// The pixels as a glow stroke found them: the value each pixel had when a
// dab of the stroke first reached it. Every dab lights a pixel from there,
// so overlapping dabs take it toward one lit colour instead of lighting
// what the dabs before them left again and again (which drifts every
// colour toward the light's own fixed point: white under a blue light
// would end cyan). A new stroke (another seed, or dab numbers that start
// again) forgets the last one's; so does locking a brush of the plug-in.
// Dabs follow one another, and the spans of one dab cover distinct pixels,
// so what is kept does not depend on the thread that paints a span.
class StrokeStart {
public:
    // The span's pixels as the stroke found them, into `out`.
    void take(const XqzVectorBrushMessage& span, const XqzBrushState& state, uint32_t* out) {
        std::lock_guard<std::mutex> hold(mLock);
        if (state.stroke_seed != mSeed || state.dab_number < mDab) {
            mTiles.clear();
            mSeed = state.stroke_seed;
        }
        mDab = state.dab_number;
        const int32_t count = (int16_t)span.count;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = span.h + i, y = span.v;
            Tile& tile = tileAt(x >> kTileShift, y >> kTileShift);
            const size_t at = size_t((y & kTileMask) << kTileShift | (x & kTileMask));
            if (!tile.seen[at]) {
                tile.seen[at] = true;
                tile.pixels[at] = span.dst[i];
            }
            out[i] = tile.pixels[at];
        }
    }
    void forget() {
        std::lock_guard<std::mutex> hold(mLock);
        mTiles.clear();
        mDab = 0;
    }

private:
    static constexpr int kTileShift = 6, kTileSide = 1 << kTileShift, kTileMask = kTileSide - 1;
    struct Tile {
        std::bitset<kTileSide * kTileSide> seen;
        uint32_t pixels[kTileSide * kTileSide];
    };
    Tile& tileAt(int32_t column, int32_t row) {
        const uint64_t key = uint64_t(uint32_t(column)) << 32 | uint32_t(row);
        std::unique_ptr<Tile>& tile = mTiles[key];
        if (!tile) tile = std::make_unique<Tile>();
        return *tile;
    }
    std::mutex mLock;
    int32_t mSeed = 0;
    uint32_t mDab = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Tile>> mTiles;
};

StrokeStart& strokeStart() {
    static StrokeStart kept;
    return kept;
}

// The Glow brush's span procedure: the glow of the pixels as the stroke
// found them, laid over the span.
void glow_stroke_vector(XqzVectorBrushMessage* span, XqzBrushState* state) {
    if (span == nullptr || state == nullptr || span->dst == nullptr || (int16_t)span->count < 1) return;
    thread_local std::vector<uint32_t> found;
    found.resize(size_t((int16_t)span->count));
    strokeStart().take(*span, *state, found.data());
    glow_vector_from(span, state, found.data());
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

} // namespace Zantiq::Orvella::Builtin::GlowBrush
