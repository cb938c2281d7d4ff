// The classic deposit step: evaporation and settling on single pixels (with
// the brush's shares out of range limited), the wet rectangle shrinking to
// what stays wet and the dry flag, grain slowing the settling, the undo copy,
// and the same planes at one and at four threads over many ticks.
#include "classic_fixture.h"

#include <cmath>

#include <omp.h>

#include "picture/paint_surface.h"
#include "picture/undo.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using ClassicDepositTest = ClassicTest;

// A store that cannot write one row of one plane, as a full one cannot.
class RefusedRowSurface : public Picture::IPaintSurface {
public:
    // The plane is matched by its address and the row by its number; the surface keeps both as
    // given and does not own the plane.
    RefusedRowSurface(RIP::IPictureDatabase* plane, int row) : mPlane(plane), mRow(row) {}
    Picture::pixel_status write_row(RIP::IPictureDatabase* plane, int row, int column, int count, const uint32_t* src) override {
        // Everything but the one row goes to the ordinary write, so other rows and even the same
        // row of the other planes still land.
        if (plane != mPlane || row != mRow) return Picture::IPaintSurface::write_row(plane, row, column, count, src);
        // The refusal is both recorded and returned, and nothing of the row is written.
        note_failure(Picture::pixel_status::unwritable);
        return Picture::pixel_status::unwritable;
    }

private:
    RIP::IPictureDatabase* mPlane;
    int mRow;
};

// Each case runs one step on one wet pixel. The expected water fits (water - threshold) * (1 -
// rate), never below 0, and on paper that does not hold the dye back, the share of water lost is
// the share of dye that settles: 1.0 at threshold 0.5 and rate 0.5 leaves 0.25, so of 100 dye 75
// settles and 25 stays suspended.
TEST_F(ClassicDepositTest, EvaporatesAndSettlesEachPixel) {
    const float nan = std::nanf("");
    const struct Case {
        const char* what;
        // Pickup acts before the settling: at 1 the paper's 50 goes wholly into the water, and
        // when half the water dries, 25 of it comes back.
        float pickup, threshold, rate, soak;
        // Grain matters only as far as soak lets it: at soak 0 it has no effect, at soak 1 a grain
        // of 0 holds all dye as long as water remains.
        uint8_t grain;
        float water;
        uint32_t sus, paper;
        float water_after;
        uint32_t sus_after, paper_after;
    } cases[] = {
        {"below the threshold all dries and settles, whatever the grain", 0, 0.5f, 0.5f, 1, 0, 0.25f,
         Dye(100, 200, 300), 0, 0.0f, 0, Dye(100, 200, 300)},
        {"dry rate 0 takes the threshold", 0, 0.5f, 0, 0, 128, 1.0f, Dye(100, 10, 0), 0, 0.5f, Dye(50, 5, 0),
         Dye(50, 5, 0)},
        {"half the water above the threshold evaporates", 0, 0.5f, 0.5f, 0, 128, 1.0f, Dye(100, 0, 40), 0, 0.25f,
         Dye(25, 0, 10), Dye(75, 0, 30)},
        {"soak-in 1 on grain 0 settles nothing", 0, 0.5f, 0.5f, 1, 0, 1.0f, Dye(100, 0, 40), 0, 0.25f,
         Dye(100, 0, 40), 0},
        {"pickup 1 lifts all before settling", 1, 0.5f, 0, 0, 128, 1.0f, 0, Dye(50, 0, 8), 0.5f, Dye(25, 0, 4),
         Dye(25, 0, 4)},
        {"a paper channel stops at 1023", 0, 0.5f, 0.5f, 0, 128, 0.25f, Dye(10, 0, 0), Dye(1020, 0, 0), 0.0f, 0,
         Dye(1023, 0, 0)},
        // Settings out of range are limited.
        {"pickup 3 lifts all, as 1 does", 3, 0.5f, 0, 0, 128, 1.0f, 0, Dye(50, 0, 8), 0.5f, Dye(25, 0, 4),
         Dye(25, 0, 4)},
        {"soak-in below 0 settles as 0 does", 0, 0.5f, 0, -1, 0, 1.0f, Dye(1000, 0, 0), 0, 0.5f, Dye(500, 0, 0),
         Dye(500, 0, 0)},
        {"dry rate 5 dries as 1 does", 0, 0.5f, 5, 0, 128, 1.0f, Dye(100, 0, 0), 0, 0.0f, 0, Dye(100, 0, 0)},
        {"a pickup that is not a number picks up nothing", nan, 0.5f, 0, 0, 128, 1.0f, 0, Dye(50, 0, 8), 0.5f, 0,
         Dye(50, 0, 8)},
        {"a negative threshold counts as 0", 0, -2, 0.5f, 0, 128, 1.0f, Dye(100, 0, 0), 0, 0.5f, Dye(50, 0, 0),
         Dye(50, 0, 0)},
    };
    // All cases share this layer, so each one must set anew everything the one before may have
    // left behind.
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrushDef::BrushDefinition& b = ClassicBrush();
        b.pickup = c.pickup;
        b.evaporation_threshold = c.threshold;
        b.dry_rate = c.rate;
        b.grain_soak_in = c.soak;
        // Grain and slot live for one pass of the loop; the grain reads the case by reference and
        // is declared first, so it outlives the slot that points to it.
        FunctionGrain grain([&](int, int) { return c.grain; });
        orvella_test::ScopedSlot<LatticeGrain> paper(&grain);
        // The inverted rectangle is the empty one, the same that a dried layer ends with. Without
        // it, a case that stays wet would hand its box on to the next.
        l->wet_rect = Rect{32767, 32767, -32768, -32768};
        WetPixel(l, 10, 20, c.water, c.sus, c.paper);
        ASSERT_TRUE(l->deposit_step(active_brush().bdef));
        // Exact comparison works because the inputs and results, such as 0.25 and 0.5, are binary
        // fractions that a float holds without rounding.
        EXPECT_EQ(WaterAt(l, 10, 20), c.water_after);
        EXPECT_EQ(Word(l->sus_dye(), 10, 20), c.sus_after);
        EXPECT_EQ(Word(l->paper_dye(), 10, 20), c.paper_after);
        // This pixel is the only wet one, so the layer must count as dry exactly when its water is
        // gone.
        EXPECT_EQ(l->dry != 0, c.water_after == 0.0f);
    }
}

TEST_F(ClassicDepositTest, GrainSlowsTheSettlingWhereItIsLow) {
    // Full soak-in lets the grain decide the settling; at 0 both halves would settle alike.
    ClassicBrush().grain_soak_in = 1.0f;
    // Grain 0 on the left half, 255 on the right.
    FunctionGrain grain([](int column, int) { return uint8_t(column < 120 ? 0 : 255); });
    orvella_test::ScopedSlot<LatticeGrain> paper(&grain);
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    WetPixel(l, 100, 5, 1.0f, Dye(400, 0, 0));
    WetPixel(l, 140, 5, 1.0f, Dye(400, 0, 0));
    ASSERT_TRUE(l->deposit_step(active_brush().bdef));
    EXPECT_EQ(Word(l->paper_dye(), 100, 5), 0u) << "grain 0 holds the dye in the water";
    // The water falls from 1.0 to 0.25, so three quarters of the 400 settles: 300.
    EXPECT_EQ(Word(l->paper_dye(), 140, 5), Dye(300, 0, 0)) << "grain 255 settles as a smooth paper";
}

// The wet rectangle becomes the box around the pixels that keep water; the
// pixels sit in bands of rows far apart, so that different threads see them.
TEST_F(ClassicDepositTest, TheWetRectangleShrinksToWhatStaysWet) {
    // The layer's size is given rows first, while a pixel is given column first: column 400, row
    // 650 lies inside 720 rows of 480 columns.
    water_color_layer* l = Layer(720, 480);
    ASSERT_NE(l, nullptr);
    // The water must outlast both passes below: 2.0 falls to 0.75 and then to 0.125. A start of
    // 1.0 would fall to 0.25 and dry in the second.
    WetPixel(l, 30, 10, 2.0f, 0);
    WetPixel(l, 400, 650, 2.0f, 0);
    WetPixel(l, 200, 300, 0.25f, 0); // dries in this step
    l->wet_rect = Rect{0, 0, 720, 480};
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        // The step overwrites the rectangle, so the full one is kept and put back for the
        // four-thread pass to shrink again.
        Rect kept = l->wet_rect;
        ASSERT_TRUE(l->deposit_step(active_brush().bdef));
        EXPECT_EQ(l->dry, 0);
        EXPECT_EQ(l->wet_rect.top, 10);
        EXPECT_EQ(l->wet_rect.left, 30);
        // Bottom and right are exclusive, one past row 650 and column 400.
        EXPECT_EQ(l->wet_rect.bottom, 651);
        EXPECT_EQ(l->wet_rect.right, 401);
        l->wet_rect = kept;
    }
    // The thread count outlives the test, so it goes back to the one the layer buffers work with.
    omp_set_num_threads(water_color_layer_buffers::instance().thread_count());
    EXPECT_EQ(WaterAt(l, 200, 300), 0.0f);
}

TEST_F(ClassicDepositTest, TheLastWetPixelDryingDriesTheLayer) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    // A rectangle with no water at all: nothing is wet.
    l->dry = 0;
    // The flag says wet and the rectangle is not empty, yet it holds no water: the step must go by
    // the pixels it finds.
    l->wet_rect = Rect{5, 5, 50, 50};
    ASSERT_TRUE(l->deposit_step(active_brush().bdef));
    EXPECT_EQ(l->dry, 1);
    // A pixel that dries in the step.
    WetPixel(l, 0, 0, 0.4f, Dye(5, 5, 5));
    ASSERT_TRUE(l->deposit_step(active_brush().bdef));
    EXPECT_EQ(l->dry, 1);
    EXPECT_EQ(l->wet_rect.top, 32767);
    EXPECT_EQ(l->wet_rect.left, 32767);
    EXPECT_EQ(l->wet_rect.bottom, -32768);
    EXPECT_EQ(l->wet_rect.right, -32768);
    // The next tick does nothing.
    Rect changed{1, 1, 2, 2};
    // On a dry layer the loop returns false and still writes the caller's rectangle, whose width
    // goes from 1 to 0.
    EXPECT_FALSE(l->suspension_loop(active_brush().bdef, &changed, false));
    EXPECT_EQ(changed.right - changed.left, 0);
}

TEST_F(ClassicDepositTest, AWetRectanglePastTheLayerIsReadInsideIt) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    WetPixel(l, 0, 239, 2.0f, Dye(100, 0, 0));
    // The rectangle overhangs on all four sides; the step must clip it to rows and columns 0 to
    // 239 before reading. The pixel sits in a corner, where a clip one too tight would miss it.
    l->wet_rect = Rect{-20, -20, 300, 300};
    ASSERT_TRUE(l->deposit_step(active_brush().bdef));
    EXPECT_EQ(WaterAt(l, 0, 239), 0.75f);
    EXPECT_EQ(l->wet_rect.top, 239);
    EXPECT_EQ(l->wet_rect.left, 0);
    EXPECT_EQ(l->wet_rect.bottom, 240);
    EXPECT_EQ(l->wet_rect.right, 1);
}

// A row the store cannot take keeps its paint wet, so that a later tick
// settles it; the user is told once, not at every tick.
TEST_F(ClassicDepositTest, ARowThatCannotBeWrittenStaysWetAndIsToldOnce) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    WetPixel(l, 10, 50, 0.25f, Dye(100, 0, 0));
    WetPixel(l, 10, 100, 0.25f, Dye(100, 0, 0));
    // Only the water plane's row 50 is refused; row 100 serves as the control that dries normally.
    RefusedRowSurface refusing(l->water(), 50);
    mAlerts.shown.clear();
    {
        orvella_test::ScopedSlot<Picture::PaintSurface> failing(&refusing);
        EXPECT_FALSE(l->deposit_step(active_brush().bdef));
        EXPECT_EQ(l->dry, 0);
        // Row 100 has left the box, which now spans row 50 alone, so later ticks return to just
        // the row that failed.
        EXPECT_EQ(l->wet_rect.top, 50);
        EXPECT_EQ(l->wet_rect.bottom, 51);
        EXPECT_EQ(Word(l->paper_dye(), 10, 100), Dye(100, 0, 0)) << "the other row settled";
        for (int tick = 0; tick < 3; ++tick) {
            Rect changed{0, 0, 0, 0};
            // True here means that the layer was still wet when the tick began, not that its rows
            // were written.
            EXPECT_TRUE(l->suspension_loop(active_brush().bdef, &changed, false));
        }
        // One direct step and three ticks have been refused by now, yet a single message was
        // shown.
        EXPECT_EQ(mAlerts.shown.size(), 1u);
        EXPECT_EQ(l->dry, 0);
    }
    // The slot's scope has ended, so this tick writes through the usual surface again.
    Rect changed{0, 0, 0, 0};
    EXPECT_TRUE(l->suspension_loop(active_brush().bdef, &changed, false));
    EXPECT_EQ(l->dry, 1) << "written at last, the row dried";
    EXPECT_EQ(mAlerts.shown.size(), 1u);
}

TEST_F(ClassicDepositTest, TheStepSavesItsTilesForUndo) {
    water_color_layer* l = Layer(480, 480);
    ASSERT_NE(l, nullptr);
    // Column and row 300 fall into the second tile each way, cell 1, 1, which leaves cell 0, 0
    // untouched by the step.
    WetPixel(l, 300, 300, 2.0f, Dye(100, 0, 0));
    ASSERT_TRUE(l->deposit_step(active_brush().bdef));
    const lattice_saved saved = lattice_saved_of(lattice_undo_entry(l));
    for (RIP::IPictureDatabase* db : {saved.water, saved.sus_dye, saved.paper_dye}) {
        // A plane without a saved copy is passed over here; the checks after the loop require
        // copies of water and suspended dye, but not of paper dye.
        if (db == nullptr) continue;
        EXPECT_TRUE(tile_store::cell_saved(db, 1, 1));
        EXPECT_FALSE(tile_store::cell_saved(db, 0, 0)) << "only the tiles under the wet rectangle";
    }
    ASSERT_NE(saved.water, nullptr);
    ASSERT_NE(saved.sus_dye, nullptr);
}

// Many ticks of a wet wash with pickup, grain and wind give the same planes
// whatever the number of threads that share the deposit's rows.
TEST_F(ClassicDepositTest, ThreadCountDoesNotChangeThePlanes) {
    BrushDef::BrushDefinition& b = ClassicBrush();
    b.pickup = 0.1f;
    b.evaporation_threshold = 0.05f;
    b.dry_rate = 0.05f;
    b.grain_soak_in = 0.5f;
    b.capillary_factor = 0.01f;
    b.diffuse_direction = 1.0f;
    b.diffuse_direction_amount = 0.02f;
    // The grain differs from pixel to pixel, so a row or column mixed up between threads would
    // show: column 60, row 100 gives 3320, which wraps to 248.
    FunctionGrain grain([](int column, int row) { return uint8_t((column * 37 + row * 11) & 255); });
    orvella_test::ScopedSlot<LatticeGrain> paper(&grain);
    auto run = [&](int threads) {
        omp_set_num_threads(threads);
        // Both runs start from the same seed, so a difference in the planes cannot come from
        // different random numbers.
        RandomBuffer::instance().Reset(99);
        water_color_layer* l = Layer(480, 480);
        for (int y = 100; y < 380; y += 3)
            for (int x = 60; x < 420; x += 5) WetPixel(l, x, y, 1.0f + float((x + y) % 7), Dye(x, y, 300));
        for (int t = 0; t < 12; ++t) {
            Rect changed{0, 0, 0, 0};
            l->suspension_loop(active_brush().bdef, &changed, false);
        }
        // The planes are copied out as raw words, water first and then both dyes, before the
        // document that holds them is disposed of.
        std::vector<uint32_t> planes = Plane(l->water(), 480, 480);
        for (RIP::IPictureDatabase* db : {l->sus_dye(), l->paper_dye()}) {
            const std::vector<uint32_t> p = Plane(db, 480, 480);
            planes.insert(planes.end(), p.begin(), p.end());
        }
        // A layer that dried early would skip its remaining ticks and make the comparison weaker.
        EXPECT_EQ(l->dry, 0) << "still wet: the ticks all ran";
        // The next run must begin on a new layer, not on the washed one.
        DisposeDocument();
        return planes;
    };
    const std::vector<uint32_t> one = run(1);
    const std::vector<uint32_t> four = run(4);
    omp_set_num_threads(water_color_layer_buffers::instance().thread_count());
    EXPECT_TRUE(one == four) << "the thread count changed the planes";
}

} // namespace
