// The maze of the Maze effect: a random perfect maze of wall posts grown as a
// spanning tree from a seed of its own, and its solution found by a left-hand
// walk. Pure computation on one object; the effect draws what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Imaging {

// Wall patterns a patterned maze may follow, numbered 0 to kMazePatterns - 1.
inline constexpr int kMazePatterns = 3;

struct MazeSpec {
    int postRows = 0;    // posts down the maze, at least 2
    int postColumns = 0; // posts across, at least 2
    int32_t seed = 1;
    bool patterned = false;
    int pattern = 0; // 0 .. kMazePatterns - 1
    bool solve = false;
};

enum class MazeBuild { built, too_small, no_memory };
enum class MazeSolution { not_asked, found, dead_end, too_long };

// The arrays a maze is built in; a test may have any of them refused.
enum MazeArray : unsigned {
    kMazeBitmapArray = 1u,
    kMazeArcArray = 2u,
    kMazeNetArray = 4u,
    kMazePathArray = 8u,
};

class Maze {
public:
    // Posts along a side of `pixels` pixels with positions of `thickness`
    // pixels (thickness at least 1).
    static int posts_along(int pixels, int thickness) { return (pixels / thickness + 1) / 2; }

    // Builds the maze of `spec` (and its solution when asked). A failed
    // build holds no maze.
    MazeBuild build(const MazeSpec& spec);

    // Positions of the bitmap: 2 x posts - 1 down and across. Position (2r,
    // 2c) is post (r, c), (2r, 2c + 1) the segment to its right, (2r + 1, 2c)
    // the one below it, odd rows and columns a cell.
    int rows() const { return mRows; }
    int columns() const { return mColumns; }
    bool wall(int row, int column) const;

    MazeSolution solution() const { return mSolution; }
    // The solution's headings (0 up, 1 right, 2 down, 3 left), the first
    // being the step in through the entrance.
    const std::vector<uint8_t>& path() const { return mPath; }
    // The positions the solution covers, in order: from the entrance gap
    // through every step to the last cell and the exit gap.
    std::vector<std::pair<int, int>> solution_positions() const;

    // Told the share of posts joined as the maze grows; may be null.
    void (*onProgress)(float) = nullptr;
    // Test hook: the arrays named here (MazeArray bits) cannot be allocated.
    unsigned refusedArrays = 0;

private:
    struct Net {
        int32_t next, root, size;
    };

    bool allocate(const MazeSpec& spec);
    void release();
    void set_wall(int row, int column, bool on);
    bool arc_used(int64_t arc) const { return (mArcs[size_t(arc >> 3)] >> (arc & 7)) & 1u; }
    void use_arc(int64_t arc) { mArcs[size_t(arc >> 3)] |= uint8_t(1u << (arc & 7)); }
    void join(int32_t a, int32_t b);
    void join_border(int r1, int c1, int r2, int c2);
    int32_t next_random();
    void grow(const MazeSpec& spec);
    void solve();

    int mPostRows = 0, mPostColumns = 0, mRows = 0, mColumns = 0;
    int64_t mRowBits = 0;
    int64_t mArcCount = 0, mFirstVertical = 0, mArcsUsed = 0;
    int64_t mNetCount = 0, mPostCount = 0;
    std::unique_ptr<uint8_t[]> mBits;
    std::unique_ptr<uint8_t[]> mArcs;
    std::unique_ptr<Net[]> mNets;
    size_t mPathCapacity = 0; // headings the path buffer holds
    std::vector<uint8_t> mPath;
    MazeSolution mSolution = MazeSolution::not_asked;

    int32_t mTable[64] = {};
    int mNext = 0;
    int32_t mState = 1;
    int mSeedShift = 0;
    int64_t mSeedMask = 0;
};

} // namespace Zantiq::Orvella::Imaging
