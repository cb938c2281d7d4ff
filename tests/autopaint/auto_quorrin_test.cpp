// Auto Quorrin's parts that need no document: the dab area, the tiling of
// the start positions, the angle across a gradient and which dabs a run
// paints where, with what angle, and when it stops.
#include "autopaint/auto_quorrin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace auto_quorrin_test {

namespace AP = Zantiq::Orvella::AutoPaint;

TEST(AutoQuorrinDabArea, ScalesTheRadiusByTheProfileAndTheAreaByTheThinness) {
    const double pi = 3.14159265358979323846;
    struct Case {
        double radius;
        int profile;
        double thinness, area;
    } const cases[] = {
        {8, 0, 1, pi * 64},       {8, 1, 1, pi * 4},   {8, 2, 1, pi * 16}, {8, 3, 1, pi * 16},
        {8, 4, 1, pi * 36},       {8, 13, 1, pi * 64}, {8, 0, 0.5, pi * 32}, {0, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AP::AutoQuorrinDabArea(c.radius, c.profile, c.thinness), c.area, 1e-9) << c.profile;
}

TEST(AutoQuorrinTiling, TilesTheTableSoThatTwoDabsFallOnEachDabArea) {
    struct Case {
        int rows, cols;
        double area;
        int positions;
        double scale;
        int cells;
    } const cases[] = {
        {100, 100, 10, 2, 31.6227766, 32},
        {512, 512, 2, 512, 22.627417, 23},
        {100, 100, 20000, 1, 1.0, 1},      // a dab larger than the canvas: one cell
        {10, 10, 1000, 512, 0.0197642, 1}, // a scale below 1 still gives one cell
        {100, 100, 0, 2, 100.0, 100},      // no area counts as one pixel
        {100, 100, 10, 0, 44.7213595, 45}, // no positions counts as one
    };
    for (const Case& c : cases) {
        const AP::AutoQuorrinGrid g = AP::AutoQuorrinTiling(c.rows, c.cols, c.area, c.positions);
        EXPECT_NEAR(g.scale, c.scale, 1e-6) << c.rows << "x" << c.cols << " " << c.area;
        EXPECT_EQ(g.cells, c.cells) << c.rows << "x" << c.cols << " " << c.area;
    }
}

TEST(AutoQuorrinAngle, IsHalfATurnLessTheGradientsDirectionWrappingAtAWholeTurn) {
    struct Case {
        double dx, dy;
        uint16_t angle;
    } const cases[] = {
        {1, 0, 32768}, {0, 1, 0}, {0, -1, 0} /* a whole turn wraps */, {1, 1, 16384}, {-1, 0, 32769},
    };
    for (const Case& c : cases) EXPECT_EQ(AP::AutoQuorrinAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

// A luminance image dark left of column `edge` and light right of it.
AP::SmartStrokeRun Edge(int rows, int cols, int edge, int dark, int light) {
    AP::SmartStrokeRun run(rows, cols, {});
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) run.luminance()[size_t(y * cols + x)] = uint8_t(x < edge ? dark : light);
    return run;
}

TEST(AutoQuorrinRun, TurnsADabAcrossTheFirstContourAndLeavesFlatNarrowAndFaintPlacesAtNone) {
    const std::vector<AP::SmartStartPosition> none;
    {
        // The contour 10 pixels right of the point is found.
        const AP::SmartStrokeRun lum = Edge(100, 100, 60, 0, 200);
        const AP::AutoQuorrinRun run(lum, none);
        EXPECT_EQ(run.AngleAt(0.5, 0.5), AP::AutoQuorrinAngle(-200, 0));
        EXPECT_EQ(run.AngleAt(0.1, 0.5), 0) << "no contour within reach";
    }
    // A difference below 15 is no contour.
    const AP::SmartStrokeRun faint = Edge(100, 100, 60, 100, 114);
    EXPECT_EQ(AP::AutoQuorrinRun(faint, none).AngleAt(0.5, 0.5), 0);
    const AP::SmartStrokeRun strong = Edge(100, 100, 60, 100, 115);
    EXPECT_NE(AP::AutoQuorrinRun(strong, none).AngleAt(0.5, 0.5), 0);
    // Under 6 pixels wide no distance is tried.
    const AP::SmartStrokeRun narrow = Edge(50, 5, 3, 0, 255);
    EXPECT_EQ(AP::AutoQuorrinRun(narrow, none).AngleAt(0.2, 0.5), 0);
    const AP::SmartStrokeRun six = Edge(50, 6, 3, 0, 255);
    EXPECT_NE(AP::AutoQuorrinRun(six, none).AngleAt(0.2, 0.5), 0);
}

TEST(AutoQuorrinRun, PaintsEveryTiledPositionInsideTheAreaInTableOrderAndStopsWhenCancelled) {
    const AP::SmartStrokeRun lum = Edge(40, 80, 1000, 0, 0);
    const std::vector<AP::SmartStartPosition> table = {{0.0, 0.0}, {0.5, 0.25}, {0.9, 0.9}};
    AP::AutoQuorrinRun run(lum, table);
    std::vector<std::pair<int32_t, int32_t>> at;
    std::vector<float> asked;
    run.paintDab = [&](int32_t x, int32_t y, uint16_t angle) {
        at.push_back({x, y});
        EXPECT_EQ(angle, 0);
    };
    run.cancelled = [&](float f) {
        asked.push_back(f);
        return false;
    };
    // Scale sqrt(40 * 80 * 2 / area / 3) = 2: a 2 x 2 tiling of the table.
    const double area = 40.0 * 80.0 * 2.0 / 4.0 / 3.0;
    EXPECT_EQ(run.Paint(area), 12);
    ASSERT_EQ(at.size(), 12u);
    EXPECT_EQ(at[0], std::make_pair(int32_t(0), int32_t(0)));
    EXPECT_EQ(at[1], std::make_pair(int32_t(20 * 65536), int32_t(5 * 65536)));
    EXPECT_EQ(at[3], std::make_pair(int32_t(40 * 65536), int32_t(0))) << "the second cell of the first row";
    EXPECT_EQ(at[11], std::make_pair(int32_t(std::trunc(0.95 * 80 * 65536 + 0.5)),
                                     int32_t(std::trunc(0.95 * 40 * 65536 + 0.5))));
    ASSERT_EQ(asked.size(), 12u);
    EXPECT_NEAR(asked.back(), 1.0f, 1e-6);

    // With one cell of scale below 1, positions past the area are skipped.
    at.clear();
    EXPECT_EQ(run.Paint(40.0 * 80.0 * 2.0 / 0.64 / 3.0), 2) << "scale 0.8: (0.9, 0.9) falls past the area";

    at.clear();
    int calls = 0;
    run.cancelled = [&](float) { return ++calls == 5; };
    EXPECT_EQ(run.Paint(area), -1);
    EXPECT_EQ(at.size(), 4u) << "nothing after the cancel";
}

} // namespace auto_quorrin_test
