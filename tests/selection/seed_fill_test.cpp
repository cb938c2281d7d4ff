// The seed-fill region search on small pictures held in memory: the match
// tests, both searches against a plain breadth-first search, the limit
// rectangle, stopping, and a span stack that cannot grow.
#include "selection/seed_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Selection = Zantiq::Orvella::Selection;

namespace seed_fill_test {

using Selection::LayerReading;
using Selection::MatchSettings;
using Selection::MatchType;
using Selection::SearchResult;
using Selection::SeedSearch;

// Picture in memory that the searches read through `value()`, while the tests write and compare
// raw pixels through `at()`. Pixels lie row by row, so (x, y) is at y * width + x; `at()` does no
// range check, and callers must stay inside the picture. `reading` is consulted on each `value()`
// call, so a test sets it before it starts the search.
class Pixels : public Selection::RegionSource {
public:
    Pixels(int w, int h, uint32_t fill = 0) : mW(w), mH(h), mPx(size_t(w * h), fill) {}
    int width() const override { return mW; }
    int height() const override { return mH; }
    uint32_t value(int x, int y) override { return Selection::read_layer_pixel(at(x, y), reading); }
    uint32_t& at(int x, int y) { return mPx[size_t(y * mW + x)]; }
    LayerReading reading = LayerReading::as_stored;

private:
    int mW, mH;
    std::vector<uint32_t> mPx;
};

// Pixels equal to the seed's pixel, 4-connected to it, inside `limit`.
std::vector<uint8_t> Reachable(Pixels& p, int sx, int sy, const Rect& limit) {
    std::vector<uint8_t> seen(size_t(p.width() * p.height()), 0);
    const uint32_t want = p.at(sx, sy);
    // The limit is half-open: right and bottom are excluded. The bounds are tested first so that
    // `at()` and `seen` are not indexed outside the picture, which needs a limit lying within it.
    auto ok = [&](int x, int y) {
        return x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom && p.at(x, y) == want &&
               !seen[size_t(y * p.width() + x)];
    };
    if (!ok(sx, sy)) return seen;
    std::deque<std::pair<int, int>> q{{sx, sy}};
    seen[size_t(sy * p.width() + sx)] = 1;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (ok(x + dx, y + dy)) {
                // Marked when queued, not when taken out, so a pixel with several matching
                // neighbours enters the queue once.
                seen[size_t((y + dy) * p.width() + x + dx)] = 1;
                q.emplace_back(x + dx, y + dy);
            }
    }
    return seen;
}

// Overrides nothing, so the default control applies; tests that expect a complete search use it.
class Quiet : public Selection::SearchControl {};

// Compares the bits pixel by pixel and rebuilds the bounding rectangle to compare with `totrect`.
// A failed ASSERT leaves this helper, but the calling test goes on.
void ExpectRegion(SeedSearch& s, Pixels& p, const std::vector<uint8_t>& want, const std::string& what) {
    // Starts inside out, top and left at the far edges and bottom and right at 0, so the first
    // pixel found sets all four sides. Rect order is top, left, bottom, right.
    Rect box{short(p.height()), short(p.width()), 0, 0};
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const bool in = want[size_t(y * p.width() + x)] != 0;
            ASSERT_EQ(s.bits().test(x, y), in) << what << " at " << x << "," << y;
            if (in) {
                box.top = std::min<short>(box.top, short(y));
                box.left = std::min<short>(box.left, short(x));
                box.bottom = std::max<short>(box.bottom, short(y + 1));
                box.right = std::max<short>(box.right, short(x + 1));
            }
        }
    // Bottom is still 0 when no pixel is expected; `totrect` is then left unchecked.
    if (box.bottom > 0) {
        const Rect& t = s.bits().totrect;
        EXPECT_TRUE(t.top == box.top && t.left == box.left && t.bottom == box.bottom && t.right == box.right)
            << what;
    }
}

TEST(SeedFill, BothSearchesFindTheConnectedRegionOfRandomPictures) {
    // A fixed start value gives the same thirty pictures on each run, so a picture number in a
    // failure message can be reproduced.
    uint32_t state = 777;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    const uint32_t colours[2] = {0x00102030u, 0x00102031u}; // one level apart
    for (int pic = 0; pic < 30; ++pic) {
        const int w = 3 + int(next() % 40), h = 3 + int(next() % 30);
        Pixels p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.at(x, y) = colours[next() % 100 < 60 ? 0 : 1];
        const int sx = int(next() % unsigned(w)), sy = int(next() % unsigned(h));
        Rect limit{0, 0, short(h), short(w)};
        // Every third picture gets a tighter limit: with h = 10 and w = 20 it covers rows 2 to 7
        // and columns 4 to 14. The seed may fall outside it, and the search must then complete
        // with no pixel set.
        if (pic % 3 == 2) limit = Rect{short(h / 4), short(w / 5), short(h - h / 5), short(w - w / 4)};
        const auto want = Reachable(p, sx, sy, limit);
        for (bool spanStack : {false, true}) {
            // A new search for each method, so bits set by the first cannot hide pixels the second
            // misses.
            SeedSearch s(p, MatchSettings{MatchType::exact});
            ASSERT_TRUE(s.zerobitset());
            s.set_limit(limit);
            Quiet q;
            const auto result = spanStack ? s.seed_fill_search(sx, sy, q) : s.colour_search(sx, sy, q);
            EXPECT_EQ(result, SearchResult::complete);
            ExpectRegion(s, p, want, "picture " + std::to_string(pic) + (spanStack ? " span stack" : " colour"));
        }
    }
}

TEST(SeedFill, ToleranceDecidesWhoJoins) {
    struct Case {
        const char* name;
        MatchType type;
        int tolerance, feather;
        uint32_t neighbour;
        bool joins;
    };
    const uint32_t seed = 0x00404040u;
    const Case cases[] = {
        {"exact, same colour", MatchType::exact, 0, 0, 0x00404040u, true},
        {"exact, one level off in blue", MatchType::exact, 0, 0, 0x00404041u, false},
        {"exact, transparency ignored", MatchType::exact, 0, 0, 0x7F404040u, true},
        {"tolerance 10 + feather 5, mean 15", MatchType::tolerance, 10, 5, 0x004F4F4Fu, true},
        {"tolerance 10 + feather 5, mean 16", MatchType::tolerance, 10, 5, 0x00505050u, false},
        {"mean truncates: 47 / 3 = 15", MatchType::tolerance, 10, 5, 0x004F4F50u, true},
        {"unknown match type matches nothing", MatchType(4), 255, 0, 0x00404040u, false},
    };
    // The row is seed, neighbour, seed, seed. In the tolerance cases the mean channel difference
    // is held against tolerance plus feather: 0x50 - 0x40 = 16 exceeds 10 + 5, while 0x4F gives 15
    // and joins.
    for (const Case& c : cases) {
        Pixels p(4, 1, seed);
        p.at(1, 0) = c.neighbour;
        p.at(2, 0) = seed;
        SeedSearch s(p, MatchSettings{c.type, c.tolerance, c.feather, 0});
        ASSERT_TRUE(s.zerobitset());
        Quiet q;
        s.colour_search(0, 0, q);
        EXPECT_EQ(s.bits().test(1, 0), c.joins) << c.name;
        // Pixel 3 has the seed's colour but can be reached only through pixel 1, so a neighbour
        // that does not match must also block what lies behind it.
        EXPECT_EQ(s.bits().test(3, 0), c.joins) << c.name;
    }
}

TEST(SeedFill, TransparentSeedMatchesByTransparency) {
    EXPECT_EQ(Selection::vis_mask_xlate(0), 0x808080u);
    EXPECT_EQ(Selection::vis_mask_xlate(1), 254u);
    EXPECT_EQ(Selection::vis_mask_xlate(255), 0u);
    // Seed transparency 250, tolerance 32: 3 x 32 + 2 = 98 levels away joins.
    struct Case {
        uint32_t transparency;
        bool joins;
    };
    // The limit is met exactly at 250 - 152 = 98 and passed at 250 - 151 = 99. Transparency 0
    // translates to 0x808080, far from the seed's value, and stays out.
    const Case cases[] = {{250, true}, {152, true}, {151, false}, {255, true}, {0, false}};
    for (const Case& c : cases) {
        Pixels p(3, 1, 250u << 24);
        p.reading = LayerReading::visibility;
        // The colour differs from the seed's by a mean of 52, above the tolerance of 32, so a
        // neighbour that joins shows that colour is not compared in this reading.
        p.at(1, 0) = (c.transparency << 24) | 0x123456u;
        SeedSearch s(p, MatchSettings{MatchType::tolerance, 32, 0, 0});
        ASSERT_TRUE(s.zerobitset());
        Quiet q;
        s.colour_search(0, 0, q);
        EXPECT_EQ(s.bits().test(1, 0), c.joins) << c.transparency;
    }
}

TEST(SeedFill, LayerColoursAreReadOverWhite) {
    struct Case {
        uint32_t stored, visible;
    };
    const Case cases[] = {
        {0x00102030u, 0x00102030u}, // opaque: unchanged
        {0xFF000000u, 0xFFFFFFFFu}, // clear: white, transparency kept
        {0x80000000u, 0x80808080u}, // half: 255 - ((255 * 32639 + 32768) >> 16)
    };
    // In the half case the shifted term is 127, and 255 - 127 = 128 gives 0x80 in each channel;
    // the top byte stays 0x80.
    for (const Case& c : cases) EXPECT_EQ(Selection::composite_over_white(c.stored), c.visible) << std::hex << c.stored;
}

TEST(SeedFill, CelSeedOnLineArtStillTakesPaperToItsLeft) {
    // Top bytes: paper 200 (above the threshold 100), line 50.
    Pixels p(6, 3, 200u << 24);
    for (int y = 0; y < 3; ++y) p.at(3, y) = 50u << 24;
    MatchSettings m{MatchType::cel, 0, 0, 100};
    SeedSearch s(p, m);
    ASSERT_TRUE(s.zerobitset());
    Quiet q;
    // The seed is on the line in column 3. Columns 0 to 2 are taken; the line itself and the paper
    // to its right are not.
    EXPECT_EQ(s.seed_fill_search(3, 1, q), SearchResult::complete);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(s.bits().test(x, y), x < 3) << x << "," << y;
    // A lone line pixel with line to its left takes nothing at all.
    Pixels lone(3, 3, 200u << 24);
    // Row 1 becomes line, line, paper. The seed at (1, 1) has paper above, below and to its right,
    // yet only the left side counts for a seed on line.
    lone.at(0, 1) = lone.at(1, 1) = 50u << 24;
    SeedSearch t(lone, m);
    ASSERT_TRUE(t.zerobitset());
    t.seed_fill_search(1, 1, q);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_FALSE(t.bits().test(x, y)) << x << "," << y;
}

// A cel fill takes the pixels whose top byte lies above the threshold: one
// equal to it is line, not paper.
TEST(SeedFill, CelMatchNeedsATopByteAboveTheThreshold) {
    struct Case {
        int threshold;
        uint32_t top;
        bool joins;
    } const cases[] = {
        {100, 100, false}, {100, 101, true}, {100, 99, false}, {0, 0, false},
        {0, 1, true},      {254, 254, false}, {254, 255, true}, {255, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << ", top byte " << c.top);
        // Paper at both ends, the pixel tested between them.
        Pixels p(3, 1, 255u << 24);
        // The low bytes differ from the paper's, so the result must rest on the top byte alone.
        p.at(1, 0) = c.top << 24 | 0x00123456u;
        SeedSearch s(p, MatchSettings{MatchType::cel, 0, 0, c.threshold});
        ASSERT_TRUE(s.zerobitset());
        Quiet q;
        s.colour_search(0, 0, q);
        EXPECT_EQ(s.bits().test(1, 0), c.joins);
        // The far paper pixel is reached only through the middle one. With threshold 255 no byte
        // can lie above it, so even the seed's paper fails to match.
        EXPECT_EQ(s.bits().test(2, 0), c.joins);
    }
}

TEST(SeedFill, SeedIsClampedAndBitsBeyondTheWidthStayClear) {
    Pixels p(13, 5, 0x00AABBCCu);
    for (bool spanStack : {false, true}) {
        SeedSearch s(p, MatchSettings{MatchType::exact});
        ASSERT_TRUE(s.zerobitset());
        Quiet q;
        spanStack ? s.seed_fill_search(-20, 99, q) : s.colour_search(-20, 99, q);
        // The seed (-20, 99) is moved to the nearest pixel of the 13 x 5 picture, (0, 4).
        EXPECT_EQ(s.gseedx(), 0);
        EXPECT_EQ(s.gseedy(), 4);
        EXPECT_EQ(s.bits().bitrowbytes(), 2);
        // Thirteen pixels need two bytes a row. The second holds the last five in its high bits,
        // 11111000 = 0xF8, and its three spare bits must stay 0.
        for (int y = 0; y < 5; ++y) EXPECT_EQ(s.bits().row(y)[1], 0xF8) << y;
    }
}

// Stops at the first check.
class StopNow : public Selection::SearchControl {
public:
    bool test_abort() override { return true; }
};

// Vertical stripes joined by a top bar: many short runs.
Pixels Comb(int w, int h) {
    Pixels p(w, h, 0x00FFFFFFu);
    for (int y = 1; y < h; ++y)
        for (int x = 1; x < w; x += 2) p.at(x, y) = 0;
    return p;
}

TEST(SeedFill, AStoppedSearchKeepsWhatItFound) {
    for (bool spanStack : {false, true}) {
        Pixels p = Comb(128, 128);
        SeedSearch s(p, MatchSettings{MatchType::exact});
        ASSERT_TRUE(s.zerobitset());
        StopNow stop;
        const auto r = spanStack ? s.seed_fill_search(0, 0, stop) : s.colour_search(0, 0, stop);
        EXPECT_EQ(r, SearchResult::stopped) << spanStack;
        // White pixels are exactly the region of seed (0, 0). Some found and some missing together
        // show that the search stopped partway and kept its bits.
        int found = 0, missing = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (p.at(x, y) != 0) (s.bits().test(x, y) ? found : missing)++;
        EXPECT_GT(found, 0) << spanStack;
        EXPECT_GT(missing, 0) << spanStack;
    }
}

TEST(SeedFill, ASpanStackThatCannotGrowFailsTheSearch) {
    // A comb needs many live entries at once; with small blocks it needs
    // several blocks.
    Pixels p = Comb(64, 16);
    const Rect all{0, 0, 16, 64};
    const auto want = Reachable(p, 0, 0, all);
    struct Case {
        std::size_t blockLimit;
        SearchResult result;
    };
    // With four entries a block, limits 1 and 2 allow 4 and 8 entries, too few for this comb's 32
    // teeth; 0 means no limit.
    const Case cases[] = {{1, SearchResult::out_of_memory}, {2, SearchResult::out_of_memory}, {0, SearchResult::complete}};
    for (const Case& c : cases) {
        SeedSearch s(p, MatchSettings{MatchType::exact});
        ASSERT_TRUE(s.zerobitset());
        s.set_block_entries(4);
        s.set_block_limit(c.blockLimit);
        Quiet q;
        EXPECT_EQ(s.seed_fill_search(0, 0, q), c.result) << c.blockLimit;
        // The region is compared only after a complete search; nothing is asserted about the bits
        // when memory runs out.
        if (c.result == SearchResult::complete) ExpectRegion(s, p, want, "no block limit");
    }
}

} // namespace seed_fill_test
