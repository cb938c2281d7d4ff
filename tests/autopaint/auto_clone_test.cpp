// Auto Clone's parts that need no document: the tile count, the split of an
// area into cells that fit, the dab centres, and how many dabs a run paints
// over the whole area or cell by cell, played or until the user stops it.
#include "autopaint/auto_clone.h"

#include "utility/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace auto_clone_test {

namespace AP = Zantiq::Orvella::AutoPaint;

// Top, left, bottom, right.
std::vector<int> Edges(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

// Tiles are 240 pixels square, and a rectangle's bottom and right edges lie outside it. A height
// of 240 therefore stays in one tile and 241 touches a second; the 2-pixel square at 239 straddles
// both borders and touches four.
TEST(AutoCloneTiles, CountsTheTilesARectangleTouchesInsideThePicture) {
    struct Case {
        Rect r;
        int height, width;
        long long tiles;
    } const cases[] = {
        {{0, 0, 240, 240}, 1000, 1000, 1},
        {{0, 0, 241, 240}, 1000, 1000, 2},
        {{239, 239, 241, 241}, 1000, 1000, 4},
        {{-50, -50, 100, 100}, 1000, 1000, 1}, // cut to the picture
        {{900, 900, 1300, 1300}, 1000, 1000, 4},
        {{1000, 0, 1100, 100}, 1000, 1000, 0}, // below the picture
        {{10, 10, 10, 20}, 1000, 1000, 0},     // empty
        {{0, 0, 3000, 4000}, 3000, 4000, 13LL * 17LL},
    };
    // The rectangle is cut to the picture before counting. The one from 900 to 1300 covers pixels
    // 900 to 999, which lie in tiles 3 and 4 each way, giving 4. The largest case rounds 12.5 and
    // 16.7 up to 13 and 17.
    for (const Case& c : cases)
        EXPECT_EQ(AP::AutoCloneTiles(c.r, c.height, c.width), c.tiles)
            << c.r.top << "," << c.r.left << "," << c.r.bottom << "," << c.r.right;
}

// The two numbers cap the columns at 4 and the rows at 2. Cells 1000, 500 and 333 wide are wider
// than the 300 height, so columns are added; at 250 they aren't, so a row comes next and halves
// the height to 150.
TEST(AutoCloneSplit, WideCellsGainColumnsUntilTheyAreNoWiderThanTallThenRows) {
    const Rect area{0, 0, 300, 1000};
    std::vector<int> widths;
    // Nothing fits: the split goes on as far as the tile counts allow.
    const AP::AutoCloneGrid g = AP::SplitAutoCloneArea(area, 4, 2, [&](const Rect& cell) {
        // Records the top-left cell alone, giving one width for each grid tried. The undivided
        // width of 1000 isn't in the list, so the split starts with two columns without asking
        // about the whole area.
        if (cell.top == 0 && cell.left == 0) widths.push_back(cell.right - cell.left);
        return false;
    });
    EXPECT_EQ(widths, (std::vector<int>{500, 333, 250, 250})) << "2, 3 and 4 columns, then a second row";
    EXPECT_EQ(g.cols, 4);
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.cellWidth, 250);
    EXPECT_EQ(g.cellHeight, 150);
}

TEST(AutoCloneSplit, StopsAtTheFirstGridWhoseCellsAllFit) {
    const Rect area{0, 0, 300, 1000};
    // Cells of at most 400 pixels across fit.
    const AP::AutoCloneGrid g =
        AP::SplitAutoCloneArea(area, 10, 10, [](const Rect& cell) { return cell.right - cell.left <= 400; });
    // Two columns would be 500 wide and fail the limit of 400; three are 333 wide and pass, so the
    // split stops far below its caps of ten.
    EXPECT_EQ(g.cols, 3);
    EXPECT_EQ(g.rows, 1);
    // One tile across and down: the single cell is kept.
    const AP::AutoCloneGrid one = AP::SplitAutoCloneArea(area, 1, 1, [](const Rect&) { return false; });
    // The caps of one tile leave nothing to split, so the whole area is returned even though the
    // test refuses every cell.
    EXPECT_EQ(one.cols, 1);
    EXPECT_EQ(one.rows, 1);
    EXPECT_EQ(one.cellWidth, 1000);
}

// 1001 pixels in two columns gives 500 each with one left over. The cells end at 1020 while the
// area ends at 1021, so cells keep equal sizes at the cost of that column.
TEST(AutoCloneCell, TheRemainderOfTheDivisionBelongsToNoCell) {
    const Rect area{10, 20, 110, 1021}; // 1001 wide
    AP::AutoCloneGrid g;
    g.cols = 2;
    g.rows = 1;
    g.cellWidth = 500;
    g.cellHeight = 100;
    EXPECT_EQ(Edges(AP::AutoCloneCell(area, g, 0, 0)), (std::vector<int>{10, 20, 110, 520}));
    EXPECT_EQ(Edges(AP::AutoCloneCell(area, g, 0, 1)), (std::vector<int>{10, 520, 110, 1020})) << "the last column gets no dab";
}

// The result is the low edge in 16.16 plus the random number times the span. For 32768 between 10
// and 20 that adds 327680, which is 5.0, giving 15.0. The largest random number, 65535, stays just
// below the high edge, so no dab lands outside.
TEST(AutoCloneCoordinate, SpreadsTheRandomNumberOverTheSpanInSixteenSixteen) {
    EXPECT_EQ(AP::AutoCloneCoordinate(0, 10, 20), 10 << 16);
    EXPECT_EQ(AP::AutoCloneCoordinate(32768, 10, 20), 15 << 16);
    EXPECT_EQ(AP::AutoCloneCoordinate(65535, 10, 20), (20 << 16) - 10);
    EXPECT_LT(AP::AutoCloneCoordinate(65535, 0, 1000), 1000 << 16);
    EXPECT_EQ(AP::AutoCloneCoordinate(40000, 7, 7), 7 << 16) << "an empty span keeps its edge";
    // Here 65535 times 65535 is 4294836225, too large for a signed 32-bit product, while the final
    // sum is below the signed limit. The multiplication needs a wider type even though the result
    // doesn't.
    EXPECT_EQ(AP::AutoCloneCoordinate(65535, -32768, 32767), 2147352577)
        << "the widest span stays in range";
}

// A run whose dabs are counted by cell and whose clock moves a tick a dab.
struct WatchedRun {
    // The hooks replace painting, clock, user and screen with records in this object. They capture
    // its address, so it must stay where it was built and not be copied.
    WatchedRun() {
        run.paintDab = [this](int32_t x, int32_t y, const int (&)[5]) { centres.push_back({x, y}); };
        run.ticks = [this] { return tick; };
        run.stopRequested = [this] {
            // The clock moves when the run asks whether to stop, so time passes at one tick a
            // question and the tests don't depend on real speed. A stopAfter of 0 means that the
            // user doesn't stop the run.
            ++tick;
            return stopAfter > 0 && int(centres.size()) >= stopAfter;
        };
        run.redraw = [this](const Rect& r) { redraws.push_back(r); };
    }
    int In(const Rect& r) const {
        int n = 0;
        // Pixel edges are scaled to 16.16 to compare with the centres. The low edges belong to the
        // rectangle and the high ones don't, so a dab on a shared border counts for one cell.
        for (const auto& c : centres)
            n += c.x >= r.left * 65536 && c.x < r.right * 65536 && c.y >= r.top * 65536 && c.y < r.bottom * 65536;
        return n;
    }
    struct Centre {
        int32_t x, y;
    };
    AP::AutoCloneRun run;
    std::vector<Centre> centres;
    std::vector<Rect> redraws;
    uint32_t tick = 0;
    int stopAfter = 0;
};

// The halves are whole-number divisions; the areas used with it have even sides, so the four cells
// cover them fully.
AP::AutoCloneGrid TwoByTwo(const Rect& area) {
    AP::AutoCloneGrid g;
    g.rows = g.cols = 2;
    g.cellWidth = (area.right - area.left) / 2;
    g.cellHeight = (area.bottom - area.top) / 2;
    return g;
}

TEST(AutoCloneRun, APlayedRunOverTheWholeAreaPaintsItsCountInsideTheArea) {
    const Rect area{5, 7, 45, 107};
    struct Case {
        int count, painted;
    } const cases[] = {{500, 500}, {1, 1}, {0, 0}, {-4, 0}};
    // Zero and negative counts must paint nothing, not run on as an interactive run does. The run
    // must also report that it is no longer painting once it returns.
    for (const Case& c : cases) {
        WatchedRun w;
        EXPECT_EQ(w.run.PaintArea(area, true, c.count), c.painted) << c.count;
        EXPECT_EQ(w.In(area), c.painted) << c.count;
        EXPECT_FALSE(w.run.painting());
    }
    // More than a second of dabs redraws the area on the way.
    WatchedRun w;
    (void)w.run.PaintArea(area, true, 200);
    // Sixty ticks make a second, so 200 dabs at one tick each hold three whole seconds.
    EXPECT_EQ(w.redraws.size(), 3u) << "a redraw a second";
}

TEST(AutoCloneRun, TheUserStopsARunAfterTheDabInHand) {
    const Rect area{0, 0, 100, 100};
    WatchedRun played;
    played.stopAfter = 120;
    EXPECT_EQ(played.run.PaintArea(area, true, 500), 120) << "a press ends a played run early";
    WatchedRun interactive;
    interactive.stopAfter = 777;
    // The count of 0 is ignored when the run isn't played.
    EXPECT_EQ(interactive.run.PaintArea(area, false, 0), 777) << "only the press ends a run of the menu";
}

// The total is divided by the four cells and rounded down, with a minimum of one. A count of 10
// gives 2 a cell and 8 dabs in all, while 3 gives 1 a cell and so paints 4, more than was asked
// for.
TEST(AutoCloneRun, APlayedGridGivesEveryCellTheFirstCellsQuotaOfAtLeastOne) {
    const Rect area{0, 0, 100, 200};
    const AP::AutoCloneGrid g = TwoByTwo(area);
    struct Case {
        int count, perCell;
    } const cases[] = {{10, 2}, {3, 1}, {400, 100}};
    for (const Case& c : cases) {
        WatchedRun w;
        EXPECT_EQ(w.run.PaintGrid(area, g, true, c.count), 4 * c.perCell) << c.count;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(w.In(AP::AutoCloneCell(area, g, i, j)), c.perCell) << c.count << " cell " << i << j;
        // At 100 dabs a cell takes more than a second, yet there is still one redraw for each
        // cell, so the redraw by the clock belongs to whole-area runs.
        EXPECT_EQ(w.redraws.size(), 4u) << "each cell is redrawn once it is painted";
    }
}

TEST(AutoCloneRun, AnInteractiveGridPaintsTheFirstCellForASecondAndGoesRoundUntilStopped) {
    const Rect area{0, 0, 100, 200};
    const AP::AutoCloneGrid g = TwoByTwo(area);
    WatchedRun w;
    // The first cell paints until more than 60 ticks pass: 61 dabs. The press
    // comes in the second round's third cell.
    w.stopAfter = 61 * 4 + 61 * 2 + 10;
    EXPECT_EQ(w.run.PaintGrid(area, g, false, 0), w.stopAfter);
    EXPECT_EQ(w.In(AP::AutoCloneCell(area, g, 0, 0)), 122);
    EXPECT_EQ(w.In(AP::AutoCloneCell(area, g, 0, 1)), 122);
    // The 61 dabs of the first round and the 10 before the press. The fourth cell was reached
    // once, so it keeps 61.
    EXPECT_EQ(w.In(AP::AutoCloneCell(area, g, 1, 0)), 71) << "the press ends the cell in hand";
    EXPECT_EQ(w.In(AP::AutoCloneCell(area, g, 1, 1)), 61);
    // Four redraws in the first round and three in the second.
    EXPECT_EQ(w.redraws.size(), 7u) << "the stopped cell is redrawn too";
}

// The same seed must repeat the same dabs in the same order, and another seed must change them,
// which lets a played run be reproduced.
TEST(AutoCloneRun, TheDabsFollowTheProgramsSeed) {
    const Rect area{0, 0, 300, 400};
    auto From = [&](int s) {
        // The seed and its flag are set before every run, because the run before has already drawn
        // numbers from the shared generator.
        Utility::seed = s;
        Utility::random_going = true;
        WatchedRun w;
        (void)w.run.PaintArea(area, true, 50);
        std::vector<int64_t> out;
        // Packs both coordinates into one number so that whole runs compare as plain lists. The
        // area starts at 0, so y isn't negative and can't disturb the upper half.
        for (const auto& c : w.centres)
            out.push_back((int64_t(c.x) << 32) ^ c.y);
        return out;
    };
    const std::vector<int64_t> first = From(99);
    EXPECT_EQ(From(99), first);
    EXPECT_NE(From(100), first);
}

} // namespace auto_clone_test
