// The scan-line flood fill walked over small grids: every point of the
// 4-connected region reported once in maximal runs, compared with a plain
// breadth-first search, and the abort and out-of-memory exits.
#include "selection/flood_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Selection = Zantiq::Orvella::Selection;

namespace flood_fill_test {

// A grid of '#' (interior) and '.' that marks each point it accepts and keeps
// the runs it is given.
class Grid : public Selection::FloodRegion {
public:
    explicit Grid(std::vector<std::string> rows) : mRows(std::move(rows)) {
        mMarked.assign(mRows.size() * width(), 0);
        mReported.assign(mRows.size() * width(), 0);
    }
    int width() const { return int(mRows.empty() ? 0 : mRows[0].size()); }
    int height() const { return int(mRows.size()); }
    bool open(int x, int y) const {
        return x >= 0 && y >= 0 && y < height() && x < width() && mRows[size_t(y)][size_t(x)] == '#';
    }
    bool is_interior(int x, int y) override {
        if (!open(x, y) || mMarked[idx(x, y)]) return false;
        mMarked[idx(x, y)] = 1;
        return true;
    }
    void span(int left, int right, int y) override {
        ++spans;
        for (int x = left; x <= right; ++x) {
            if (x < 0 || x >= width() || y < 0 || y >= height()) {
                ++outside;
                continue;
            }
            ++mReported[idx(x, y)];
        }
        // A maximal run: the neighbours at both ends are outside the region.
        if (open(left - 1, y) || open(right + 1, y)) ++notMaximal;
    }
    int reported(int x, int y) const { return mReported[idx(x, y)]; }
    bool marked(int x, int y) const { return mMarked[idx(x, y)] != 0; }

    int spans = 0, outside = 0, notMaximal = 0;

private:
    size_t idx(int x, int y) const { return size_t(y) * size_t(width()) + size_t(x); }
    std::vector<std::string> mRows;
    std::vector<uint8_t> mMarked, mReported;
};

// The points reachable from the seed by 4-connection.
std::vector<uint8_t> Reachable(const Grid& g, int sx, int sy) {
    std::vector<uint8_t> seen(size_t(g.width() * g.height()), 0);
    if (!g.open(sx, sy)) return seen;
    std::deque<std::pair<int, int>> q{{sx, sy}};
    seen[size_t(sy * g.width() + sx)] = 1;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& e : d) {
            const int nx = x + e[0], ny = y + e[1];
            if (g.open(nx, ny) && !seen[size_t(ny * g.width() + nx)]) {
                seen[size_t(ny * g.width() + nx)] = 1;
                q.emplace_back(nx, ny);
            }
        }
    }
    return seen;
}

void ExpectExactRegion(Grid& g, int sx, int sy, const std::string& what) {
    const auto want = Reachable(g, sx, sy);
    EXPECT_EQ(Selection::flood_fill(sx, sy, g), 0) << what;
    EXPECT_EQ(g.outside, 0) << what;
    EXPECT_EQ(g.notMaximal, 0) << what;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            ASSERT_EQ(g.reported(x, y), want[size_t(y * g.width() + x)] ? 1 : 0)
                << what << " at " << x << "," << y;
}

struct Shape {
    const char* name;
    std::vector<std::string> rows;
    int x, y;
};

TEST(FloodFill, WalksEveryShapeExactlyOnceInMaximalRuns) {
    const std::vector<Shape> shapes = {
        {"single point", {"...", ".#.", "..."}, 1, 1},
        {"seed not interior", {"##.", "#..", "..#"}, 2, 1},
        {"full block", {"####", "####", "####"}, 2, 1},
        {"ring with a hole",
         {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"}, 0, 3},
        {"bays opening down, seed at the top",
         {"#########", "#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#", "#...#...#"}, 4, 0},
        {"bays opening up, seed at the bottom",
         {"#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#", "#########"}, 0, 3},
        {"U reached from below and above",
         {"#.....#", "#.###.#", "#.#.#.#", "#.#.#.#", "###.###"}, 3, 4},
        {"spiral",
         {"#########", "........#", "#######.#", "#.....#.#", "#.###.#.#", "#.#...#.#", "#.#####.#",
          "#.......#", "#########"},
         0, 0},
        {"staircase", {"##....", ".##...", "..##..", "...##.", "....##"}, 0, 0},
        {"diagonal neighbours stay out", {"#.#", ".#.", "#.#"}, 1, 1},
    };
    for (const Shape& s : shapes) {
        Grid g(s.rows);
        ExpectExactRegion(g, s.x, s.y, s.name);
    }
}

TEST(FloodFill, RandomMazesMatchBreadthFirstSearch) {
    // Grids with about half the points open, from a fixed generator, seeded
    // at several points each: all shapes of bays, holes and stairs appear.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int grid = 0; grid < 60; ++grid) {
        const int w = 5 + int(next() % 28), h = 5 + int(next() % 20);
        const unsigned density = 45 + next() % 30;
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        for (auto& row : rows)
            for (char& c : row) c = (next() % 100) < density ? '#' : '.';
        for (int seed = 0; seed < 4; ++seed) {
            const int x = int(next() % unsigned(w)), y = int(next() % unsigned(h));
            Grid g(rows);
            ExpectExactRegion(g, x, y, "grid " + std::to_string(grid) + " seed " + std::to_string(seed));
        }
    }
}

// Without a span routine the region is still walked and marked.
class MarkOnly : public Selection::FloodRegion {
public:
    explicit MarkOnly(Grid& g) : mGrid(g) {}
    bool is_interior(int x, int y) override { return mGrid.is_interior(x, y); }

private:
    Grid& mGrid;
};

TEST(FloodFill, WithoutSpanRoutineTheRegionIsStillMarked) {
    Grid g({"##.##", "#..#.", "####."});
    MarkOnly walk(g);
    EXPECT_EQ(Selection::flood_fill(0, 0, walk), 0);
    const auto want = Reachable(g, 0, 0);
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) EXPECT_EQ(g.marked(x, y), want[size_t(y * g.width() + x)] != 0);
}

// Stops the fill from inside its span routine after a number of runs.
class Stopper : public Grid {
public:
    Stopper(std::vector<std::string> rows, Selection::FloodFiller& f, int after)
        : Grid(std::move(rows)), mFiller(f), mAfter(after) {}
    void span(int l, int r, int y) override {
        Grid::span(l, r, y);
        if (spans == mAfter) mFiller.abort_flood();
    }

private:
    Selection::FloodFiller& mFiller;
    int mAfter;
};

TEST(FloodFill, AbortFromTheSpanRoutineStopsAndReportsFailure) {
    const std::vector<std::string> comb = {"#########", "#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#"};
    Selection::FloodFiller filler;
    Stopper g(comb, filler, 1);
    EXPECT_EQ(filler.flood_fill(0, 0, g), -1);
    EXPECT_TRUE(filler.flood_aborted());
    // The first run is reported, and none after the shadow it came from.
    EXPECT_EQ(g.spans, 1);
    // The next fill starts clean.
    Grid again(comb);
    EXPECT_EQ(filler.flood_fill(0, 0, again), 0);
    EXPECT_FALSE(filler.flood_aborted());
}

TEST(FloodFill, RunningOutOfShadowsFailsTheFill) {
    std::vector<std::string> rows(12, std::string(12, '#'));
    for (int y = 1; y < 12; y += 2)
        for (int x = (y / 2) % 2; x < 12; x += 2) rows[size_t(y)][size_t(x)] = '.';
    for (std::size_t limit : {std::size_t(1), std::size_t(2), std::size_t(4)}) {
        Selection::FloodFiller filler;
        filler.set_shadow_limit(limit);
        Grid g(rows);
        EXPECT_EQ(filler.flood_fill(0, 0, g), -1) << limit;
        EXPECT_LE(filler.peak_shadows(), limit);
        // What was reported stays within the region, each point once.
        const auto want = Reachable(g, 0, 0);
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) EXPECT_LE(g.reported(x, y), want[size_t(y * 12 + x)]);
    }
    // With room the same fill completes.
    Selection::FloodFiller filler;
    Grid g(rows);
    EXPECT_EQ(filler.flood_fill(0, 0, g), 0);
    EXPECT_GT(filler.peak_shadows(), 4u);
}

} // namespace flood_fill_test
