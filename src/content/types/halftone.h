// Paper grains made as halftone screens: a square threshold tile of a
// rotated screen whose cell positions rise through the grain levels in the
// order of a spot function, so that the tile repeats without a seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Zantiq::Orvella::Content {

class BasePaper;

// The grain tile of one screen: side x side levels, row after row.
struct HalftoneTile {
    int side = 0;
    std::vector<unsigned char> levels;
};

// Asked once per attempt, before any working table is allocated, with the
// angle of the attempt and the bytes the attempt needs; false refuses the
// attempt as out of memory.
using HalftoneReserve = std::function<bool(float angle, std::size_t bytes)>;

// The reserve the program uses: refuses a tile whose side does not fit 16
// bits or whose working tables would pass 256 MB.
bool DefaultHalftoneReserve(float angle, std::size_t bytes);

enum class HalftoneResult { Made, BadSpot, OutOfMemory };

// The tile of cells `size` pixels wide turned by `angle` radians with the
// spot function `spot` (1 round, 2 euclidean, 3 line, 4 diamond, 5 square,
// 6 circle, 7 ellipse, 8 triangle). An attempt that cannot have its memory
// is retried at an angle snapped towards a quarter or an eighth turn, where
// the tile is small; out of memory only when even a quarter turn fails. A
// size or angle that is not a finite number (or a size past 16384) is
// refused as a bad spot is.
HalftoneResult ComputeHalftone(float size, float angle, short spot, HalftoneTile& tile,
                               const HalftoneReserve& reserve = DefaultHalftoneReserve);

// Replaces the paper's grain with the screen's tile; true when it was
// replaced. A bad spot number changes nothing and says nothing; running out
// of memory shows the out-of-memory alert and leaves the grain as it was.
bool MakeHalftone(BasePaper* paper, float size, float angle, short spot,
                  const HalftoneReserve& reserve = DefaultHalftoneReserve);

} // namespace Zantiq::Orvella::Content
