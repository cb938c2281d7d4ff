// Halftone paper grains: the tile sizes and levels of the screens, the grains
// of the line and circle spots read pixel by pixel, refused spot numbers, the
// smallest cell, the angle snapping after a refused memory request with the
// out-of-memory alert at the end, and the same grain from the same request.
#include "content/types/halftone.h"
#include "content/types/paper.h"
#include "resources/alerts.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <cmath>

namespace halftone_test {
namespace {

using namespace Zantiq::Orvella::Content;

struct Alerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring&, int) override { return ++count, 1; }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        keys.push_back(key);
        return ++count, 1;
    }
    int count = 0;
    std::vector<std::string> keys;
};

HalftoneTile Tile(float size, float angle, short spot) {
    HalftoneTile tile;
    EXPECT_EQ(ComputeHalftone(size, angle, spot, tile), HalftoneResult::Made) << size << " " << angle << " " << spot;
    return tile;
}

TEST(Halftone, TilesHoldWholeCellsAndEveryRankHasItsLevel) {
    struct Case {
        float size, angle;
        int side;
        int uses; // how often each level appears
        int positions;
    };
    const Case cases[] = {
        {8, 0, 8, 1, 64},
        {8, 0.7853982f, 12, 2, 72},
        {10, 0.3f, 109, 109, 109},
        {6, 1.5707964f, 6, 1, 36},
    };
    for (const Case& c : cases) {
        const HalftoneTile tile = Tile(c.size, c.angle, 1);
        ASSERT_EQ(tile.side, c.side) << c.size << " at " << c.angle;
        ASSERT_EQ(tile.levels.size(), std::size_t(c.side) * std::size_t(c.side));
        std::map<int, int> uses;
        for (unsigned char level : tile.levels) ++uses[level];
        // Every rank r has its level 256 (r + 1) / (v + 1).
        std::set<int> expected;
        for (int r = 0; r < c.positions; ++r) expected.insert(256 * (r + 1) / (c.positions + 1));
        std::set<int> seen;
        for (const auto& [level, count] : uses) seen.insert(level);
        if (c.positions <= 255) {
            EXPECT_EQ(seen, expected) << c.size << " at " << c.angle;
            for (const auto& [level, count] : uses) EXPECT_EQ(count, c.uses) << level;
        }
        EXPECT_GE(*seen.begin(), 1);
        EXPECT_LE(*seen.rbegin(), 255);
    }
    // Size 8 at angle 0: 64 distinct levels 3, 7, 11 ... 252.
    const HalftoneTile eight = Tile(8, 0, 1);
    EXPECT_EQ(*std::min_element(eight.levels.begin(), eight.levels.end()), 3);
    EXPECT_EQ(*std::max_element(eight.levels.begin(), eight.levels.end()), 252);
    // Size 10 at 0.3: one position per pixel row of the 109-pixel tile.
    const HalftoneTile skew = Tile(10, 0.3f, 1);
    EXPECT_EQ(skew.levels.size(), 11881u);
}

TEST(Halftone, LineAndCircleSpotsOrderTiesByAngle) {
    struct Case {
        short spot;
        std::vector<int> grain;
    };
    const Case cases[] = {
        {3, {15, 30, 45, 60, 135, 150, 165, 180, 240, 225, 210, 195, 120, 105, 90, 75}},
        {6, {15, 90, 105, 30, 75, 195, 210, 120, 180, 240, 225, 135, 60, 165, 150, 45}},
    };
    for (const Case& c : cases) {
        const HalftoneTile tile = Tile(4, 0, c.spot);
        ASSERT_EQ(tile.side, 4);
        EXPECT_EQ(std::vector<int>(tile.levels.begin(), tile.levels.end()), c.grain) << "spot " << c.spot;
    }
}

TEST(Halftone, EverySpotMakesADeterministicGrain) {
    for (short spot = 1; spot <= 8; ++spot) {
        const HalftoneTile first = Tile(7.5f, 0.4f, spot);
        const HalftoneTile again = Tile(7.5f, 0.4f, spot);
        EXPECT_EQ(first.side, again.side);
        EXPECT_EQ(first.levels, again.levels) << spot;
        EXPECT_NE(*std::min_element(first.levels.begin(), first.levels.end()),
                  *std::max_element(first.levels.begin(), first.levels.end()));
    }
    // The smallest cell: x and y round to 0, x becomes 1; one pixel of level 128.
    for (float angle : {0.0f, 1.0f, 2.5f}) {
        const HalftoneTile dot = Tile(0.2f, angle, 1);
        ASSERT_EQ(dot.side, 1);
        EXPECT_EQ(dot.levels[0], 128);
    }
}

TEST(Halftone, RefusedSpotsAndNumbersChangeNothingAndSayNothing) {
    Alerts alerts;
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> slot(&alerts);
    Paper paper(L"screen");
    ASSERT_TRUE(MakeHalftone(&paper, 4, 0, 3));
    unsigned long size = 0;
    const std::vector<unsigned char> before(paper.GetData(size), paper.GetData(size) + 16);
    struct Case {
        float size, angle;
        short spot;
    };
    const Case refused[] = {{4, 0, 0}, {4, 0, 9}, {4, 0, -1}, {std::nanf(""), 0, 1}, {4, INFINITY, 1}, {1e9f, 0, 1}};
    for (const Case& c : refused) {
        EXPECT_FALSE(MakeHalftone(&paper, c.size, c.angle, c.spot)) << c.spot;
        HalftoneTile tile;
        EXPECT_EQ(ComputeHalftone(c.size, c.angle, c.spot, tile), HalftoneResult::BadSpot);
        EXPECT_EQ(tile.side, 0);
    }
    EXPECT_FALSE(MakeHalftone(nullptr, 4, 0, 1));
    EXPECT_EQ(alerts.count, 0);
    EXPECT_EQ(paper.Width(), 4);
    EXPECT_EQ(std::vector<unsigned char>(paper.GetData(size), paper.GetData(size) + 16), before);
}

TEST(Halftone, ARefusedRequestSnapsTheAngleUntilAQuarterTurnFailsToo) {
    Alerts alerts;
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> slot(&alerts);
    std::vector<float> tried;
    std::vector<std::size_t> bytes;
    const HalftoneReserve refuseAll = [&](float angle, std::size_t b) {
        tried.push_back(angle);
        bytes.push_back(b);
        return false;
    };
    Paper paper(L"screen");
    ASSERT_TRUE(MakeHalftone(&paper, 4, 0, 3));
    EXPECT_FALSE(MakeHalftone(&paper, 8, 0.5f, 1, refuseAll));
    EXPECT_EQ(tried, (std::vector<float>{0.5f, 0.7853982f, 0.0f}));
    // At angle 0: v = 64, T = 8: 17 v + 5 n + 128000 bytes.
    EXPECT_EQ(bytes.back(), std::size_t(17 * 64 + 5 * 64 + 128000));
    EXPECT_EQ(alerts.count, 1) << "the out-of-memory alert";
    EXPECT_EQ(paper.Width(), 4) << "the grain is as it was";

    // Where the angle goes after each refusal.
    struct Snap {
        float from;
        std::vector<float> path;
    };
    const Snap snaps[] = {
        {2.3561945f, {2.3561945f, 1.5707964f}},
        {3.0f, {3.0f, 2.3561945f, 1.5707964f}},
        {1.5f, {1.5f, 1.5707964f}},
        {0.2f, {0.2f, 0.0f}},
        {-1.0f, {-1.0f, 0.0f}},
    };
    for (const Snap& s : snaps) {
        tried.clear();
        HalftoneTile tile;
        EXPECT_EQ(ComputeHalftone(8, s.from, 1, tile, refuseAll), HalftoneResult::OutOfMemory);
        EXPECT_EQ(tried, s.path) << s.from;
    }
    // A refusal only at the first angle: the snapped angle's screen is made.
    int calls = 0;
    HalftoneTile tile;
    EXPECT_EQ(ComputeHalftone(8, 0.5f, 1, tile, [&](float, std::size_t) { return calls++ > 0; }),
              HalftoneResult::Made);
    EXPECT_EQ(tile.side, 12) << "the eighth-turn screen";
    // The program's own reserve refuses a tile whose side passes 16 bits and
    // falls back to a quarter turn.
    EXPECT_EQ(ComputeHalftone(300, 0.3f, 1, tile), HalftoneResult::Made);
    EXPECT_EQ(tile.side, 300);
}

} // namespace
} // namespace halftone_test
