// The Maze effect's maze: posts joined by Kruskal's method over wall segments
// drawn at random from a Park-Miller stream seeded by the effect's own seed,
// and the solution found by a depth-first walk that keeps to the left hand.
#include "imaging/maze.h"

#include <new>

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr int32_t kMazeModulus = 2147483647;

// Rows of each pattern, the leftmost position in the top bit.
constexpr uint8_t kMazePatternRows[kMazePatterns][8] = {
    {0xFA, 0x8A, 0xBB, 0xA2, 0xBE, 0x88, 0xFF, 0x02},
    {0xEB, 0x82, 0xEE, 0xA8, 0xBB, 0x88, 0xAA, 0x2A},
    {0xEE, 0xAA, 0xEE, 0xAA, 0xEE, 0xAA, 0xEE, 0xAA},
};

constexpr int kMazeRowStep[4] = {-1, 0, 1, 0};
constexpr int kMazeColumnStep[4] = {0, 1, 0, -1};

// The minimal standard step. A state of 0 modulo the modulus would step to
// the modulus and stay there for ever (seeds 0 and +-2147483647), drawing
// one segment again and again: that state is taken as 1 instead.
int32_t MazeRandomStep(int32_t s) {
    const int64_t next = 16807 * int64_t(s % 127773) - 2836 * int64_t(s / 127773);
    const int64_t stepped = next <= 0 ? next + kMazeModulus : next;
    return stepped == kMazeModulus ? 1 : int32_t(stepped);
}

bool MazePatternAllows(int pattern, int row, int column) {
    return (kMazePatternRows[pattern][row & 7] >> (7 - (column & 7))) & 1u;
}

template <class T> std::unique_ptr<T[]> MazeArrayOf(size_t n, bool refused) {
    if (refused) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

} // namespace

bool Maze::wall(int row, int column) const {
    if (mBits == nullptr || row < 0 || column < 0 || row >= mRows || column >= mColumns) return false;
    const int64_t bit = int64_t(row) * mRowBits + column;
    return (mBits[size_t(bit >> 3)] >> (bit & 7)) & 1u;
}

void Maze::set_wall(int row, int column, bool on) {
    const int64_t bit = int64_t(row) * mRowBits + column;
    const auto m = uint8_t(1u << (bit & 7));
    if (on) mBits[size_t(bit >> 3)] |= m;
    else mBits[size_t(bit >> 3)] &= uint8_t(~m);
}

void Maze::release() {
    mBits.reset();
    mArcs.reset();
    mNets.reset();
    mPath.clear();
    mPath.shrink_to_fit();
    mRows = mColumns = 0;
}

bool Maze::allocate(const MazeSpec& spec) {
    mPostRows = spec.postRows;
    mPostColumns = spec.postColumns;
    mRows = 2 * mPostRows - 1;
    mColumns = 2 * mPostColumns - 1;
    mPostCount = int64_t(mPostRows) * mPostColumns;
    mRowBits = (2 * int64_t(mPostColumns) + 14) & ~int64_t(15);
    mFirstVertical = int64_t(mPostRows) * (mPostColumns - 1);
    mArcCount = mFirstVertical + int64_t(mPostColumns) * (mPostRows - 1);
    mBits = MazeArrayOf<uint8_t>(size_t(mRowBits / 8 * mRows), (refusedArrays & kMazeBitmapArray) != 0);
    mArcs = MazeArrayOf<uint8_t>(size_t((mArcCount + 7) / 8), (refusedArrays & kMazeArcArray) != 0);
    mNets = MazeArrayOf<Net>(size_t(mPostCount), (refusedArrays & kMazeNetArray) != 0);
    if (mBits == nullptr || mArcs == nullptr || mNets == nullptr) return false;
    if (spec.solve) {
        // The path holds as many headings as the classic buffer of
        // 8 x (columns + rows) bytes did at two bits each.
        mPathCapacity = size_t(((8 * int64_t(mPostColumns) + 8 * mPostRows) * 8 - 10) / 2);
        // A solution asked for needs its path buffer: without one the maze
        // is not built, as when any other array is missing.
        if ((refusedArrays & kMazePathArray) != 0) return false;
        try {
            mPath.reserve(mPathCapacity);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

void Maze::join(int32_t a, int32_t b) {
    int32_t keep = mNets[a].root, gone = mNets[b].root;
    if (mNets[gone].size > mNets[keep].size) std::swap(keep, gone);
    int32_t m = gone;
    do {
        mNets[m].root = keep;
        m = mNets[m].next;
    } while (m != gone);
    std::swap(mNets[keep].next, mNets[gone].next);
    mNets[keep].size += mNets[gone].size;
}

void Maze::join_border(int r1, int c1, int r2, int c2) {
    join(r1 * mPostColumns + c1, r2 * mPostColumns + c2);
    set_wall(r1 + r2, c1 + c2, true);
    const int64_t arc = r1 == r2 ? int64_t(r1) * (mPostColumns - 1) + c1
                                 : mFirstVertical + int64_t(c1) * (mPostRows - 1) + r1;
    use_arc(arc);
    ++mArcsUsed;
    --mNetCount;
}

int32_t Maze::next_random() {
    const int32_t v = mTable[mNext++];
    if (mNext == 64) {
        for (int32_t& e : mTable) e = (mState = MazeRandomStep(mState)) - 1;
        mNext = 0;
    }
    return v;
}

MazeBuild Maze::build(const MazeSpec& spec) {
    release();
    mSolution = MazeSolution::not_asked;
    if (spec.postRows < 2 || spec.postColumns < 2 || spec.pattern < 0 || spec.pattern >= kMazePatterns)
        return MazeBuild::too_small;
    mState = spec.seed;
    for (int32_t& e : mTable) e = (mState = MazeRandomStep(mState)) - 1;
    mNext = 0;
    if (!allocate(spec)) {
        release();
        return MazeBuild::no_memory;
    }
    for (int r = 0; r < mRows; r += 2)
        for (int c = 0; c < mColumns; c += 2) set_wall(r, c, true);
    mSeedShift = 1;
    for (int64_t v = 1; v <= mArcCount; v *= 2) ++mSeedShift;
    mSeedMask = (int64_t(1) << mSeedShift) - 1;
    for (int32_t i = 0; i < mPostCount; ++i) mNets[i] = Net{i, i, 1};
    mNetCount = mPostCount;
    mArcsUsed = 0;
    const int lastRow = mPostRows - 1, lastColumn = mPostColumns - 1;
    // The border is wall but for the entrance beside the top-left post.
    for (int c = 1; c < lastColumn; ++c) join_border(0, c, 0, c + 1);
    for (int r = 0; r < lastRow; ++r) join_border(r, 0, r + 1, 0);
    for (int r = 0; r < lastRow; ++r) join_border(r, lastColumn, r + 1, lastColumn);
    for (int c = 0; c < lastColumn; ++c) join_border(lastRow, c, lastRow, c + 1);
    grow(spec);
    if (spec.solve) solve();
    return MazeBuild::built;
}

void Maze::grow(const MazeSpec& spec) {
    // Every segment drawn once stays used; once all are used no join is left
    // to make, so the loop ends even if some net could never be reached.
    while (mNetCount >= 2 && mArcsUsed < mArcCount) {
        const int64_t arc = (int64_t(next_random()) >> (32 - mSeedShift)) & mSeedMask;
        if (arc >= mArcCount || arc_used(arc)) continue;
        use_arc(arc);
        ++mArcsUsed;
        int r = 0, c = 0, row = 0, column = 0;
        int32_t a = 0, b = 0;
        if (arc < mFirstVertical) {
            r = int(arc / (mPostColumns - 1));
            c = int(arc % (mPostColumns - 1));
            a = r * mPostColumns + c;
            b = a + 1;
            row = 2 * r;
            column = 2 * c + 1;
        } else {
            const int64_t v = arc - mFirstVertical;
            r = int(v % (mPostRows - 1));
            c = int(v / (mPostRows - 1));
            a = r * mPostColumns + c;
            b = a + mPostColumns;
            row = 2 * r + 1;
            column = 2 * c;
        }
        if (mNets[a].root == mNets[b].root) continue;
        if (spec.patterned && !MazePatternAllows(spec.pattern, row, column)) continue;
        join(a, b);
        set_wall(row, column, true);
        --mNetCount;
        if (onProgress != nullptr && mNetCount % 64 == 0)
            onProgress(float(mPostCount - mNetCount) / float(mPostCount));
    }
    // The exit beside the bottom-right post.
    set_wall(mRows - 1, mColumns - 2, false);
}

void Maze::solve() {
    const int endRow = mRows - 2, endColumn = mColumns - 2;
    int row = 1, column = 1, heading = 2;
    int firstTurn = 0; // of left, straight, right
    mPath.clear();
    for (;;) {
        if (firstTurn == 0) {
            if (mPath.size() >= mPathCapacity) {
                mSolution = MazeSolution::too_long;
                return;
            }
            mPath.push_back(uint8_t(heading));
            if (row == endRow && column == endColumn) {
                mSolution = MazeSolution::found;
                return;
            }
        }
        bool moved = false;
        for (int turn = firstTurn; turn < 3 && !moved; ++turn) {
            const int d = (heading + turn + 3) & 3;
            const int r = row + kMazeRowStep[d], c = column + kMazeColumnStep[d];
            if (r < 0 || c < 0 || r >= mRows || c >= mColumns || wall(r, c)) continue;
            row += 2 * kMazeRowStep[d];
            column += 2 * kMazeColumnStep[d];
            heading = d;
            moved = true;
        }
        if (moved) {
            firstTurn = 0;
            continue;
        }
        if (mPath.size() <= 1) {
            mPath.clear();
            mSolution = MazeSolution::dead_end;
            return;
        }
        const int last = mPath.back();
        mPath.pop_back();
        const int before = mPath.back();
        row -= 2 * kMazeRowStep[last];
        column -= 2 * kMazeColumnStep[last];
        heading = before;
        firstTurn = ((last - before + 1) & 3) + 1;
    }
}

std::vector<std::pair<int, int>> Maze::solution_positions() const {
    std::vector<std::pair<int, int>> out;
    if (mSolution == MazeSolution::not_asked) return out;
    int row = -1, column = 1;
    for (const uint8_t d : mPath) {
        if (row != -1) out.emplace_back(row, column);
        out.emplace_back(row + kMazeRowStep[d], column + kMazeColumnStep[d]);
        row += 2 * kMazeRowStep[d];
        column += 2 * kMazeColumnStep[d];
    }
    out.emplace_back(mRows - 2, mColumns - 2);
    out.emplace_back(mRows - 1, mColumns - 2);
    return out;
}

} // namespace Zantiq::Orvella::Imaging
