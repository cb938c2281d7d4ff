// Fuzz target: mosaic tile outlines as a replayed token may bring them. The
// input gives a distance and two outlines (a 16-bit count, then 32-bit
// little-endian coordinate pairs, the count taken as written); every
// operation must refuse what it cannot use and keep its results usable.
#include "imaging/tile_outline.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Im = Zantiq::Orvella::Imaging;

namespace {

struct OutlineFuzzReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t word(size_t bytes) {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i) v |= uint32_t(at < size ? data[at++] : 0) << (8 * i);
        return v;
    }
    Im::TileOutline outline() {
        Im::TileOutline o;
        o.count = int16_t(word(2));
        const size_t stored = at >= size ? 0 : (size - at) / 8;
        for (size_t i = 0; i < stored && i <= size_t(Im::kTileOutlineMaxPoints); ++i) {
            const int32_t x = int32_t(word(4)), y = int32_t(word(4));
            o.points.push_back({x, y});
        }
        Im::tile_boundary_bounds(o);
        return o;
    }
};

void outline_fuzz_check(const Im::TileOutlinePtr& o) {
    if (o && !Im::tile_outline_usable(*o)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OutlineFuzzReader in{data, size};
    const int32_t distance = int32_t(in.word(4));
    const size_t half = size / 2;
    OutlineFuzzReader first{data, half, 4};
    OutlineFuzzReader second{data, size, half};
    Im::TileOutline a = first.outline();
    Im::TileOutline b = second.outline();
    const bool usable_a = Im::tile_outline_usable(a);

    Im::TileOutlinePool pool;
    (void)Im::tile_boundary_area(a);
    (void)Im::pt_in_tile_boundary(b.points.empty() ? Im::TilePoint{} : b.points[0], a);
    Im::TileOutline widened_from = a;
    outline_fuzz_check(Im::widen_tile_boundary(pool, widened_from, distance));
    Im::TileOutline inset_from = a;
    outline_fuzz_check(Im::inset_tile_boundary(pool, inset_from, distance));
    if (Im::orient_tile_boundary(a, 1) != usable_a) std::abort();
    Im::orient_tile_boundary(b, 1);
    const Im::TileOutline b_before = b;
    Im::TileOutlineList pieces;
    bool crossed = false;
    const bool done = Im::tile_subtract(pool, a, b, pieces, crossed);
    if (b.points.size() != b_before.points.size() ||
        std::memcmp(b.points.data(), b_before.points.data(), b.points.size() * sizeof(Im::TilePoint)) != 0)
        std::abort();
    if (!done && crossed) std::abort();
    for (const Im::TileOutlinePtr& p : pieces) outline_fuzz_check(p);
    return 0;
}
