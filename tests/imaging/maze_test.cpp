// The Maze effect's maze: its geometry and gaps, a perfect maze for every
// seed (also the seeds that would stall the generator), seeds reproducing
// their maze, the patterns' forbidden segments, the solution's walk, and a
// build whose arrays are refused holding nothing.
#include "imaging_fixture.h"

#include "imaging/maze.h"

#include <cstdint>
#include <cstdlib>
#include <queue>
#include <set>
#include <utility>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Sizes count posts, not cells or grid positions: n posts along a side make 2n - 1 positions and n
// - 1 cells, so 3 by 3 posts give a 5 by 5 grid with 4 cells.
Im::MazeSpec MazeOf(int rows, int columns, int32_t seed, bool patterned = false, int pattern = 0,
                    bool solve = false) {
    Im::MazeSpec s;
    s.postRows = rows;
    s.postColumns = columns;
    s.seed = seed;
    s.patterned = patterned;
    s.pattern = pattern;
    s.solve = solve;
    return s;
}

// Flattens the grid row by row, so that comparing two results compares the mazes wall by wall.
std::vector<bool> Walls(const Im::Maze& m) {
    std::vector<bool> out;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.columns(); ++c) out.push_back(m.wall(r, c));
    return out;
}

// Cells reached from the first cell through open segments, and the open
// segments between cells (a tree of n cells has n - 1).
std::pair<size_t, size_t> ReachedCellsAndOpenings(const Im::Maze& m) {
    // Cells lie at odd row and odd column, posts at even and even, and the segments between them
    // where one is odd and the other even. (1, 1) is the first cell.
    std::set<std::pair<int, int>> seen{{1, 1}};
    std::queue<std::pair<int, int>> todo;
    todo.push({1, 1});
    const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
    while (!todo.empty()) {
        const auto [r, c] = todo.front();
        todo.pop();
        for (int d = 0; d < 4; ++d) {
            // One step from a cell is the segment, two steps the neighbouring cell.
            const int wr = r + dr[d], wc = c + dc[d], nr = r + 2 * dr[d], nc = c + 2 * dc[d];
            // The range is tested before the wall is read. It also keeps the search from leaving
            // through the two gaps in the border, which are open segments too.
            if (nr < 1 || nc < 1 || nr > m.rows() - 2 || nc > m.columns() - 2 || m.wall(wr, wc)) continue;
            // Marking a cell when it is queued, not when it is taken out, keeps it from being
            // queued twice.
            if (seen.insert({nr, nc}).second) todo.push({nr, nc});
        }
    }
    // Counted apart from the search, over the segments inside the border, so the gaps stay out.
    // Reaching n cells with n - 1 openings means a tree: one opening more would close a loop.
    size_t openings = 0;
    for (int r = 1; r < m.rows() - 1; ++r)
        for (int c = 1; c < m.columns() - 1; ++c)
            if ((r + c) % 2 == 1 && !m.wall(r, c)) ++openings;
    return {seen.size(), openings};
}

TEST(Maze, ASmallestMazeHasItsPostsBorderAndTwoGaps) {
    // Three posts take 2 * 3 - 1 = 5 positions, which is a length of 20 at 4 each. A length of 11
    // has room for 2 whole positions, enough for one post.
    EXPECT_EQ(Im::Maze::posts_along(5, 1), 3);
    EXPECT_EQ(Im::Maze::posts_along(20, 4), 3);
    EXPECT_EQ(Im::Maze::posts_along(11, 4), 1);
    Im::Maze m;
    ASSERT_EQ(m.build(MazeOf(3, 3, 7)), Im::MazeBuild::built);
    ASSERT_EQ(m.rows(), 5);
    ASSERT_EQ(m.columns(), 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const bool border = r == 0 || c == 0 || r == 4 || c == 4;
            // The entrance is above the first cell and the exit below the last one, so the gaps
            // sit at opposite corners.
            const bool gap = (r == 0 && c == 1) || (r == 4 && c == 3);
            if (r % 2 == 0 && c % 2 == 0) EXPECT_TRUE(m.wall(r, c)) << "a post";
            else if (r % 2 == 1 && c % 2 == 1) EXPECT_FALSE(m.wall(r, c)) << "a cell";
            else if (border) EXPECT_EQ(m.wall(r, c), !gap);
        }
    // The one post inside joins the border by exactly one of its four segments.
    EXPECT_EQ(int(m.wall(1, 2)) + int(m.wall(2, 1)) + int(m.wall(2, 3)) + int(m.wall(3, 2)), 1);
}

TEST(Maze, EverySeedAndPatternGivesAPerfectMaze) {
    // The sizes include the smallest ones: 2 by 2 posts hold one cell and no opening, and 2 by 50
    // a single corridor of 49 cells with 48 openings.
    struct Case {
        int rows, columns;
        int32_t seed;
        bool patterned;
        int pattern;
    } cases[] = {
        {3, 3, 1, false, 0},          {12, 30, 99, false, 0},     {40, 17, -5, false, 0},
        {25, 25, 123456, true, 0},    {25, 25, 123456, true, 1},  {33, 41, 8, true, 2},
        {2, 2, 1, false, 0},          {2, 50, 3, false, 0},       {50, 2, 3, true, 2},
        // Seeds on which the generator would stall for ever.
        {9, 9, 0, false, 0},          {9, 9, 2147483647, false, 0}, {9, 9, -2147483647, true, 1},
        {9, 9, INT32_MIN, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << "x" << k.columns << " seed " << k.seed << " pattern "
                                        << (k.patterned ? k.pattern : -1));
        Im::Maze m;
        ASSERT_EQ(m.build(MazeOf(k.rows, k.columns, k.seed, k.patterned, k.pattern)), Im::MazeBuild::built);
        const auto [reached, openings] = ReachedCellsAndOpenings(m);
        // For 12 by 30 posts this is 11 * 29 = 319 cells, which need 318 openings.
        const size_t cells = size_t(k.rows - 1) * size_t(k.columns - 1);
        EXPECT_EQ(reached, cells) << "every cell reachable";
        EXPECT_EQ(openings, cells - 1) << "no loops";
    }
}

TEST(Maze, ASeedReproducesItsMazeAndAnotherSeedDoesNot) {
    Im::Maze a, b;
    ASSERT_EQ(a.build(MazeOf(20, 20, 4242)), Im::MazeBuild::built);
    const std::vector<bool> first = Walls(a);
    // A maze of another size comes first, so that anything left over in the arrays or the
    // generator would show in the next one.
    ASSERT_EQ(b.build(MazeOf(3, 9, 1)), Im::MazeBuild::built);
    ASSERT_EQ(b.build(MazeOf(20, 20, 4242)), Im::MazeBuild::built);
    EXPECT_EQ(Walls(b), first) << "a builder used before starts afresh";
    ASSERT_EQ(b.build(MazeOf(20, 20, 4243)), Im::MazeBuild::built);
    EXPECT_NE(Walls(b), first);
    ASSERT_EQ(b.build(MazeOf(20, 20, 4242, true, 1)), Im::MazeBuild::built);
    EXPECT_NE(Walls(b), first) << "the pattern changes the maze";
}

TEST(Maze, APatternKeepsItsForbiddenSegmentsOpenInside) {
    Im::Maze m;
    // Thirty posts make 59 rows and columns. Even rows with odd columns are the horizontal
    // segments, and the loop starts at row 2 and stops before the last because the border is
    // walled whatever the pattern.
    ASSERT_EQ(m.build(MazeOf(30, 30, 77, true, 2)), Im::MazeBuild::built);
    // Pattern 2 has no horizontal segment at columns 3 and 7 modulo 8 of an
    // even row, but for the border rows.
    for (int r = 2; r < m.rows() - 1; r += 2)
        for (int c = 1; c < m.columns(); c += 2)
            if (c % 8 == 3 || c % 8 == 7) EXPECT_FALSE(m.wall(r, c)) << r << "," << c;
}

TEST(Maze, TheSolutionWalksFromTheEntranceToTheExitThroughCorridors) {
    for (const int32_t seed : {1, 2, 31337}) {
        for (const bool patterned : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (patterned ? " patterned" : ""));
            Im::Maze m;
            ASSERT_EQ(m.build(MazeOf(18, 23, seed, patterned, 0, true)), Im::MazeBuild::built);
            ASSERT_EQ(m.solution(), Im::MazeSolution::found);
            const std::vector<std::pair<int, int>> p = m.solution_positions();
            // The shortest walk there can be is entrance, one cell, exit.
            ASSERT_GE(p.size(), 3u);
            EXPECT_EQ(p.front(), std::make_pair(0, 1)) << "the entrance gap";
            EXPECT_EQ(p.back(), std::make_pair(m.rows() - 1, m.columns() - 2)) << "the exit gap";
            EXPECT_EQ(p[p.size() - 2], std::make_pair(m.rows() - 2, m.columns() - 2)) << "the last cell";
            std::set<std::pair<int, int>> cells;
            for (size_t i = 0; i < p.size(); ++i) {
                EXPECT_FALSE(m.wall(p[i].first, p[i].second)) << p[i].first << "," << p[i].second;
                // Neighbouring positions differ by one step in one direction, so the walk can't
                // cut a corner or jump over a segment.
                if (i > 0) EXPECT_EQ(std::abs(p[i].first - p[i - 1].first) + std::abs(p[i].second - p[i - 1].second), 1);
                // Segments and gaps are left out here. In a maze without loops a repeated cell
                // would mean that the walk had gone into a dead end and come back.
                if (p[i].first % 2 == 1 && p[i].second % 2 == 1)
                    EXPECT_TRUE(cells.insert(p[i]).second) << "a cell only once";
            }
            // The path is stored by cell and the positions add the segments between: n cells give
            // n headings and, with both gaps, 2n + 1 positions.
            EXPECT_EQ(m.path().size(), cells.size()) << "one heading per cell";
        }
    }
    // Without the request the maze is built all the same, and the solution says that it was not
    // asked for, which is different from not being found.
    Im::Maze m;
    ASSERT_EQ(m.build(MazeOf(18, 23, 1)), Im::MazeBuild::built);
    EXPECT_EQ(m.solution(), Im::MazeSolution::not_asked);
    EXPECT_TRUE(m.solution_positions().empty());
}

TEST(Maze, ABuildWhoseArraysAreRefusedHoldsNoMaze) {
    // Refusals are given by array, and the result depends on whether that array is needed: the
    // path matters only when a solution is wanted.
    struct Case {
        unsigned refused;
        bool solve;
        Im::MazeBuild result;
    } cases[] = {
        {Im::kMazeBitmapArray, false, Im::MazeBuild::no_memory},
        {Im::kMazeArcArray, false, Im::MazeBuild::no_memory},
        {Im::kMazeNetArray, true, Im::MazeBuild::no_memory},
        // A solution asked for without room for its path builds nothing.
        {Im::kMazePathArray, true, Im::MazeBuild::no_memory},
        // Without a solution the path is not needed.
        {Im::kMazePathArray, false, Im::MazeBuild::built},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "refused " << k.refused << (k.solve ? " solving" : ""));
        Im::Maze m;
        // Has to be set before build, which is where the arrays are asked for.
        m.refusedArrays = k.refused;
        EXPECT_EQ(m.build(MazeOf(10, 10, 5, false, 0, k.solve)), k.result);
        if (k.result == Im::MazeBuild::no_memory) {
            EXPECT_EQ(m.rows(), 0);
            // Position (1, 0) is part of the left border and a wall in any built maze, so false
            // shows that nothing was kept, and that asking an empty maze is allowed.
            EXPECT_FALSE(m.wall(1, 0));
            EXPECT_TRUE(m.solution_positions().empty());
        }
    }
    Im::Maze m;
    EXPECT_EQ(m.build(MazeOf(1, 10, 5)), Im::MazeBuild::too_small);
    // The size is fine here. A pattern number past 2 gets the same answer as too few posts.
    EXPECT_EQ(m.build(MazeOf(10, 10, 5, true, 3)), Im::MazeBuild::too_small);
}

} // namespace
} // namespace imaging_test
