// The tessellation panel: a fresh start and Clear, the lists' choices, the
// automatic layouts (their limits, their spacing, their repeatability from
// the seed, the luminance layouts' density and their need of a clone
// source), and the points strokes place: a click, points every 5 pixels
// along the path, offset pairs with Command, samples skipped as too close,
// points off the canvas dropped and a stroke that comes back on itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "effects/esoterica/tess_panel.h"
#include "utility/random.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace tess_panel_test {
namespace {

using namespace Zantiq::Orvella::Effects::Tessellation;

// The number of steps of the generator from `from` to `to`, up to `limit`
// (limit + 1 when it is not reached).
int generator_steps(int from, int to, int limit) {
    int s = from;
    for (int n = 0; n <= limit; ++n) {
        if (s == to) return n;
        s = Utility::random_step(s);
    }
    return limit + 1;
}

// Recovers the sites from the centroid cells, since there is one per site, none for the enclosing
// corners, and its colour point is the site. The panel must have a subdivision. The order is that
// of the cells, not of insertion.
std::vector<TessPoint> sites_of(TessellationPanel& panel) {
    std::vector<TessPoint> out;
    for (const TessShape& c : tess_shapes(*panel.subdivision(), kTessCentroidCells))
        out.push_back(c.colour_point);
    return out;
}

// Distance of the closest pair, from comparing each pair once. Fewer than two sites leave the
// starting value 1e18.
double smallest_gap(const std::vector<TessPoint>& sites) {
    double best = 1e18;
    for (size_t i = 0; i < sites.size(); ++i)
        for (size_t j = i + 1; j < sites.size(); ++j)
            best = std::min(best, get_length(sites[i], sites[j]));
    return best;
}

// Average distance from a site to its nearest neighbour, which shows clumping better than the
// closest pair does, as one unlucky pair hardly moves it. It needs at least two sites to mean
// anything.
double mean_nearest_gap(const std::vector<TessPoint>& sites) {
    double sum = 0;
    for (size_t i = 0; i < sites.size(); ++i) {
        double best = 1e18;
        for (size_t j = 0; j < sites.size(); ++j)
            if (j != i) best = std::min(best, get_length(sites[i], sites[j]));
        sum += best;
    }
    return sum / double(sites.size());
}

TEST(TessPanel, AFreshTessellationIsTheEnclosingTriangleAndSeedsTheGenerator) {
    // Any value other than the starting seed would do; it shows that init_data overwrites the
    // generator's state.
    Utility::seed = 5;
    TessellationPanel panel;
    panel.init_data(200, 100);
    ASSERT_NE(panel.subdivision(), nullptr);
    EXPECT_EQ(panel.point_count(), 0);
    EXPECT_EQ(panel.subdivision()->quad_edge_count(), 3u);
    EXPECT_EQ(Utility::seed, kTessRandomSeed);
    // For a canvas W by H the corners come out as (1.7 W, -0.2 H), (-0.7 W, -0.2 H) and (0.5 W,
    // 2.5 H). The canvas fits inside: at y = 100 the right side is at x = 233.3, past the canvas
    // edge at 200.
    const TessPoint* c = panel.enclosing_triangle();
    EXPECT_EQ(c[0], (TessPoint{340, -20}));
    EXPECT_EQ(c[1], (TessPoint{-140, -20}));
    EXPECT_EQ(c[2], (TessPoint{100, 250}));
    EXPECT_TRUE(count_clock_wise(c[0], c[1], c[2]));
}

TEST(TessPanel, ClearKeepsTheChoicesAndTheGenerator) {
    TessellationPanel panel;
    panel.init_data(120, 80);
    // Both picks differ from the starting choices, centroid cells and the even layout, so keeping
    // them and resetting them give different results below.
    panel.onComboBoxChanged(2, kTessTileListName);
    panel.onComboBoxChanged(1, kTessSpaceListName);
    ASSERT_GT(panel.on_add_points_button({}), 0);
    // Taken after points were added, when the generator has moved on from its starting seed. Clear
    // must leave it there, so the next layout continues the sequence where init_data would restart
    // it.
    int after = Utility::seed;
    panel.on_clear_button();
    EXPECT_EQ(panel.point_count(), 0);
    EXPECT_EQ(panel.subdivision()->quad_edge_count(), 3u);
    EXPECT_EQ(panel.tile_kind(), kTessTriangles);
    EXPECT_EQ(panel.point_layout(), kTessRandomLayout);
    EXPECT_EQ(Utility::seed, after);
    // Unlike Clear, a new start puts both lists back to their first entries.
    panel.init_data(120, 80);
    EXPECT_EQ(panel.tile_kind(), kTessCentroidCells);
    EXPECT_EQ(panel.point_layout(), kTessEvenLayout);
}

TEST(TessPanel, TheListsSetTheKindAndLayoutAndIgnoreTheRest) {
    struct Case {
        int index;
        std::string_view list;
        short kind;
        short layout;
        bool overlay_changed;
    };
    // The cases run in order on one panel, so the expected kind and layout carry over from case to
    // case. An index outside the list, such as 3 for tiles or 4 for spacing, leaves the choice as
    // it was, and so does an unknown list name. Only an accepted tile choice reports that the
    // overlay changed.
    const Case cases[] = {
        {1, kTessTileListName, 1, 0, true},   {2, kTessTileListName, 2, 0, true},
        {3, kTessTileListName, 2, 0, false},  {-1, kTessTileListName, 2, 0, false},
        {3, kTessSpaceListName, 2, 3, false}, {4, kTessSpaceListName, 2, 3, false},
        {0, kTessSpaceListName, 2, 0, false}, {1, "esoterica-mt-tess-combo-tile", 2, 0, false},
        {0, kTessTileListName, 0, 0, true},
    };
    TessellationPanel panel;
    panel.init_data(50, 50);
    for (const Case& c : cases) {
        EXPECT_EQ(panel.onComboBoxChanged(c.index, c.list), c.overlay_changed)
            << c.index << " " << c.list;
        EXPECT_EQ(panel.tile_kind(), c.kind);
        EXPECT_EQ(panel.point_layout(), c.layout);
    }
}

TEST(TessPanel, EachLayoutAddsAtMost500PointsInAtMost10000Tries) {
    struct Case {
        short layout;
        int most_tries;
    };
    const Case cases[] = {{kTessEvenLayout, 10000},
                          {kTessRandomLayout, 500},
                          {kTessLuminanceLayout, 10000},
                          {kTessInvertedLuminanceLayout, 10000}};
    // A mid grey gives the luminance layouts a source that favours no part of the canvas.
    TessCloneSampler grey = [](int32_t, int32_t) -> uint32_t { return 0x808080; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        TessellationPanel panel;
        panel.init_data(400, 300);
        panel.onComboBoxChanged(c.layout, kTessSpaceListName);
        for (int press = 0; press < 3; ++press) {
            // The generator's state is global, so comparing it before and after a press tells how
            // many tries the press made.
            int before = Utility::seed;
            int count_before = panel.point_count();
            int added = panel.on_add_points_button(grey);
            EXPECT_LE(added, 500);
            EXPECT_GT(added, 0);
            EXPECT_EQ(panel.point_count(), count_before + added);
            // A try draws two numbers, so 10000 tries are 20000 steps. The limit equals the most
            // allowed, and going past it returns a larger value that the next line rejects.
            int steps = generator_steps(before, Utility::seed, 2 * c.most_tries);
            EXPECT_LE(steps, 2 * c.most_tries);
            EXPECT_EQ(steps % 2, 0);
            // The random layout makes exactly 500 tries whatever becomes of each point, hence 1000
            // steps.
            if (c.layout == kTessRandomLayout) EXPECT_EQ(steps, 1000);
            // A layout may stop short of 500 points only by using up its tries.
            if (added < 500) EXPECT_EQ(steps, 2 * c.most_tries);
        }
        // The panel's own count has to agree with the sites actually found in the subdivision.
        EXPECT_EQ(static_cast<int>(sites_of(panel).size()), panel.point_count());
    }
}

TEST(TessPanel, TheEvenLayoutSpacesItsPointsWiderThanTheRandomOne) {
    // Each init_data restarts the generator, so both layouts draw from the same sequence and
    // differ only in what they accept. The first panel keeps the even layout a fresh start
    // selects.
    TessellationPanel even, random;
    even.init_data(300, 200);
    even.on_add_points_button({});
    random.init_data(300, 200);
    random.onComboBoxChanged(kTessRandomLayout, kTessSpaceListName);
    random.on_add_points_button({});
    // Guards the averages below against a layout that looks well spaced merely because it placed
    // few points.
    ASSERT_GT(even.point_count(), 50);
    // The even layout refuses a point closer than sqrt(S / n) to the corners
    // of the triangle it falls in, so its points keep apart from their
    // nearest neighbours where random ones clump.
    EXPECT_GT(mean_nearest_gap(sites_of(even)), 1.5 * mean_nearest_gap(sites_of(random)))
        << mean_nearest_gap(sites_of(even)) << " " << mean_nearest_gap(sites_of(random));
    EXPECT_GT(smallest_gap(sites_of(even)), 2 * smallest_gap(sites_of(random)));
}

TEST(TessPanel, LayoutsRepeatFromTheSeedOfAFreshTessellation) {
    for (short layout : {kTessEvenLayout, kTessRandomLayout, kTessLuminanceLayout}) {
        SCOPED_TRACE(layout);
        // Samplers receive 16.16 picture positions, so x >> 16 is the whole pixel. The clamp keeps
        // the grey within a byte before it is copied into the three channels.
        TessCloneSampler ramp = [](int32_t x, int32_t) -> uint32_t {
            uint32_t v = static_cast<uint32_t>(std::clamp(x >> 16, 0, 255));
            return v << 16 | v << 8 | v;
        };
        std::vector<TessPoint> first;
        for (int run = 0; run < 2; ++run) {
            // The seeds differ between runs, 77 and 78, so equal results prove that init_data
            // reseeds the generator.
            Utility::seed = 77 + run;
            TessellationPanel panel;
            panel.init_data(250, 180);
            panel.onComboBoxChanged(layout, kTessSpaceListName);
            panel.on_add_points_button(ramp);
            // The second press starts from the state and the points the first one left, so
            // repeatability is checked for a filled tessellation as well.
            panel.on_add_points_button(ramp);
            std::vector<TessPoint> sites = sites_of(panel);
            if (run == 0)
                first = sites;
            else
                EXPECT_EQ(sites, first);
        }
        // Two empty runs would compare equal, so an empty result has to fail here.
        EXPECT_FALSE(first.empty());
    }
}

TEST(TessPanel, LuminanceLayoutsCrowdTheDarkOrTheLightSide) {
    // Black on the left half, white on the right.
    TessCloneSampler halves = [](int32_t x, int32_t) -> uint32_t {
        // The split at 150 is the middle of the 300 pixel canvas, and the count of sites below
        // uses the same line.
        return x < (150 << 16) ? 0 : 0xFFFFFF;
    };
    struct Case {
        short layout;
        bool left_denser;
    };
    for (Case c : {Case{kTessLuminanceLayout, true}, Case{kTessInvertedLuminanceLayout, false}}) {
        SCOPED_TRACE(c.layout);
        TessellationPanel panel;
        panel.init_data(300, 200);
        panel.onComboBoxChanged(c.layout, kTessSpaceListName);
        panel.on_add_points_button(halves);
        panel.on_add_points_button(halves);
        int left = 0, right = 0;
        for (TessPoint p : sites_of(panel))
            (p.x < 150 ? left : right)++;
        // A factor of two, not an empty side, is asked for, so some points may still land on the
        // sparse half.
        if (c.left_denser)
            EXPECT_GT(left, 2 * right);
        else
            EXPECT_GT(right, 2 * left);
    }
}

TEST(TessPanel, LuminanceLayoutsWithoutACloneSourceAddNothingAndDrawNothing) {
    for (short layout : {kTessLuminanceLayout, kTessInvertedLuminanceLayout}) {
        TessellationPanel panel;
        panel.init_data(100, 100);
        panel.onComboBoxChanged(layout, kTessSpaceListName);
        EXPECT_EQ(panel.on_add_points_button({}), 0);
        EXPECT_EQ(panel.point_count(), 0);
        // init_data has just set this seed, so finding it unchanged shows that the layout gave up
        // before drawing a number.
        EXPECT_EQ(Utility::seed, kTessRandomSeed);
    }
}

TEST(TessPanel, AnEvenLayoutWhoseFirstTryFallsOutsideAddsNothing) {
    // On a wide, low canvas the candidates reach above the enclosing
    // triangle's top (-0.2·H). Find a seed whose first candidate lies there.
    TessellationPanel panel;
    int chosen = 0;
    // Repeats the layout's own arithmetic for the first candidate's height. The second draw gives
    // y from -20 up to just under 30, and the triangle's top is at -2, so ry below about 23593 of
    // 65536 will do, roughly one draw in three.
    for (int s = 1; s < 100000 && !chosen; ++s) {
        int a = Utility::random_step(s);
        int b = Utility::random_step(a);
        int ry = (b >> 15) & 0xFFFF;
        double y = double((10 + 40) * int64_t(ry) - 20 * 65536) / 65536;
        if (y < -0.2 * 10) chosen = s;
    }
    ASSERT_NE(chosen, 0);
    panel.init_data(500, 10);
    // Must follow init_data, which would overwrite it with the starting seed.
    Utility::seed = chosen;
    EXPECT_EQ(panel.on_add_points_button({}), 0);
    EXPECT_EQ(panel.point_count(), 0);
    // Nothing is added, yet the full 10000 tries are spent at two steps each. Had the end state
    // not been met within 20000 steps, the result would be 20001.
    EXPECT_EQ(generator_steps(chosen, Utility::seed, 20000), 20000);
}

TEST(TessPanel, WithoutRecordsThePanelHasNoSubdivisionAndAddsNothing) {
    TessellationPanel panel;
    // Set before init_data, because that is where the first records are needed. Two is fewer than
    // the three quad edges of a fresh tessellation.
    panel.limit_records(2);
    panel.init_data(100, 100);
    // A start that fails leaves a null subdivision, not a partial one, and the calls below must
    // cope with that.
    EXPECT_EQ(panel.subdivision(), nullptr);
    EXPECT_EQ(panel.on_add_points_button({}), 0);
    EXPECT_FALSE(panel.insert_point({10, 10}));
    EXPECT_EQ(panel.point_count(), 0);
}

// A stroke fed as the spooler would: window and picture positions equal,
// samples 5 ticks apart.
struct Stroke {
    // Held by reference, so the stroke acts on the test's own panel, which has to outlive it.
    TessellationPanel& panel;
    int32_t time = 100;
    void begin(double x, double y, uint16_t modifiers) {
        panel.stroke_begin(sample(x, y), modifiers);
    }
    bool to(double x, double y) {
        // Time advances before the sample is taken, so the first one after begin is at 105. Five
        // ticks are enough for the 3 pixel steps used below, which would be skipped if they came
        // within 3 ticks.
        time += 5;
        return panel.stroke_sample(sample(x, y));
    }
    TessStrokeSample sample(double x, double y) const {
        // The cast truncates, which is exact for values such as 30.5 and 40.25, so the click test
        // can compare for equality.
        TessFixedPoint p{static_cast<int32_t>(x * 65536), static_cast<int32_t>(y * 65536)};
        return {p, p, time};
    }
};

TEST(TessPanelStroke, AClickPlacesOnePointUnlessCommandIsHeld) {
    for (uint16_t modifiers : {uint16_t(0), kTessCommandModifier}) {
        TessellationPanel panel;
        panel.init_data(100, 100);
        Stroke s{panel};
        s.begin(30.5, 40.25, modifiers);
        // No sample comes between begin and end, which is what makes this a click.
        panel.stroke_end();
        if (modifiers) {
            EXPECT_TRUE(panel.points_to_add().empty());
        } else {
            ASSERT_EQ(panel.points_to_add().size(), 1u);
            EXPECT_EQ(panel.points_to_add()[0], (TessPoint{30.5, 40.25}));
            EXPECT_EQ(panel.ink_points().size(), 1u);
        }
        // Inserting returns the number of points that went in and empties the pending list, so the
        // same points cannot be inserted twice.
        EXPECT_EQ(panel.insert_pending_points(), modifiers ? 0 : 1);
        EXPECT_TRUE(panel.points_to_add().empty());
        EXPECT_EQ(panel.point_count(), modifiers ? 0 : 1);
    }
}

TEST(TessPanelStroke, AStraightStrokePlacesPointsEvery5PixelsOrPairsAcrossIt) {
    for (uint16_t modifiers : {uint16_t(0), kTessCommandModifier}) {
        SCOPED_TRACE(modifiers);
        TessellationPanel panel;
        panel.init_data(200, 100);
        Stroke s{panel};
        s.begin(10, 50, modifiers);
        // 17 samples, 3 pixels apart, from 13 to 61. Points do not fall on the samples: the 51
        // pixel path has steps of 5 at 10, 15 and so on to 60, which is 11 points.
        for (double x = 13; x <= 61; x += 3)
            EXPECT_TRUE(s.to(x, 50));
        panel.stroke_end();
        const std::vector<TessPoint>& pts = panel.points_to_add();
        std::vector<double> along;
        for (TessPoint p : pts) {
            if (modifiers) {
                // The pair lies 2 pixels to each side of the path at y = 50.
                EXPECT_TRUE(std::fabs(p.y - 48) < 1e-3 || std::fabs(p.y - 52) < 1e-3) << p.y;
            } else {
                EXPECT_NEAR(p.y, 50, 1e-3);
            }
            along.push_back(p.x);
        }
        if (!modifiers) {
            ASSERT_EQ(along.size(), 11u);
            for (size_t i = 0; i < along.size(); ++i)
                EXPECT_NEAR(along[i], 10 + 5.0 * double(i), 1e-3);
        } else {
            // No point on the path itself, two at each step from 15 on.
            ASSERT_EQ(along.size(), 20u);
            // i / 2 is integer division, so both points of a pair are expected at the same x. Ten
            // steps from 15 to 60 give the 20 points.
            for (size_t i = 0; i < along.size(); ++i)
                EXPECT_NEAR(along[i], 15 + 5.0 * double(i / 2), 1e-3);
            // The y values add up to 100 only when the pair is on opposite sides, 48 + 52; two
            // points on one side would give 96 or 104.
            EXPECT_NEAR(pts[0].y + pts[1].y, 100, 1e-3);
        }
        EXPECT_EQ(panel.insert_pending_points(), static_cast<int>(along.size()));
    }
}

TEST(TessPanelStroke, SamplesTooCloseInSpaceOrTimeAreSkipped) {
    struct Case {
        double dx;
        int dt;
        bool accepted;
    };
    const Case cases[] = {
        {1, 10, false}, // d² 1 < 2
        {2, 2, false},  // d² 4 < 10 within 3 ticks
        {2, 3, true},   // d² 4 after 3 ticks
        {3, 1, false},  // d² 9 < 10 within 3 ticks
        {4, 1, true},   // d² 16
    };
    for (const Case& c : cases) {
        TessellationPanel panel;
        panel.init_data(100, 100);
        Stroke s{panel};
        s.begin(20, 20, 0);
        // to() adds 5 ticks itself, so taking 5 off here puts the sample exactly dt after the
        // start. With dt = 2 the clock goes from 100 to 97 and then to 102.
        s.time += c.dt - 5;
        EXPECT_EQ(s.to(20 + c.dx, 20), c.accepted) << c.dx << " " << c.dt;
    }
}

TEST(TessPanelStroke, PointsOffTheCanvasAreDropped) {
    TessellationPanel panel;
    panel.init_data(40, 30);
    Stroke s{panel};
    // Starts left of the canvas and ends at x = 58, past its right edge at 40, so points are
    // dropped at both ends of the stroke.
    s.begin(-20, 10, 0);
    for (double x = -17; x <= 60; x += 3)
        s.to(x, 10);
    panel.stroke_end();
    ASSERT_FALSE(panel.points_to_add().empty());
    for (TessPoint p : panel.points_to_add()) {
        EXPECT_GE(p.x, 0);
        // The right edge is exclusive, as a point at 40 is already outside a canvas 40 wide.
        EXPECT_LT(p.x, 40);
    }
    // Steps of 5 from -20 reach the canvas at 0 and leave it after 35: 0, 5, 10 and so on to 35
    // make 8.
    EXPECT_EQ(panel.points_to_add().size(), 8u);
}

TEST(TessPanelStroke, AStrokeThatComesBackToWhereItWasGoesOn) {
    TessellationPanel panel;
    panel.init_data(100, 100);
    Stroke s{panel};
    s.begin(20, 20, 0);
    // Each sample is 10 pixels from the one before, so none is too close, even though the last two
    // repeat earlier positions.
    EXPECT_TRUE(s.to(30, 20));
    EXPECT_TRUE(s.to(20, 20));
    EXPECT_TRUE(s.to(30, 20));
    panel.stroke_end();
    EXPECT_GE(panel.points_to_add().size(), 2u);
    // Bounds instead of exact places, because what matters is that the points stay near the
    // segment from 20 to 30 after the path has doubled back.
    for (TessPoint p : panel.points_to_add()) {
        EXPECT_NEAR(p.y, 20, 1.5);
        EXPECT_GE(p.x, 19.5);
        EXPECT_LE(p.x, 30.5);
    }
    // The pending points may fall close to each other on the retraced path, so only a minimum of
    // two insertions is required.
    EXPECT_GE(panel.insert_pending_points(), 2);
}

} // namespace
} // namespace tess_panel_test
