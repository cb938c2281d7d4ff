// Wet oil on the lattice: lifting a picture into oil colour under a temporary
// layer, rendering it back, the oil pass's intake, pickup and transport on
// both lattices, the end of a run that puts the oil into its owner and
// removes the temporary layer, the undo hooks, the same pixels on one
// thread and on several, and the pinned bytes of fixed numbers of passes.
#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "picture/undo_entry.h"
#include "support/current_brush.h"
#include "support/word_hashes.h"
#include "wet_fixture.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class LatticeOilTest : public WetTest {
protected:
    void SetUp() override {
        WetTest::SetUp();
        OilBrush(true);
    }

    // The current brush paints lattice oil; `accurate` picks the
    // nine-velocity lattice.
    static void OilBrush(bool accurate) {
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.dab_type = 0;
        b.pen_type = 30;
        b.diffuse_accurate = accurate ? 1 : 0;
        b.delayed_diffuse = 0;
        b.animation_step = 1.0f;
        b.granulation = 0.0f;
        b.pickup_rate = 0.0f;
        b.blend_rate = 0.0f;
        b.diffuse_direction_amount = 0.0f;
    }

    // A document whose canvas holds a pattern of colours.
    Picture::canvas* PatternDocument(int height, int width) {
        Picture::canvas* c = Document(height, width);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = uint32_t(x * 7 & 255) << 16 | uint32_t(y * 5 & 255) << 8 | uint32_t((x + y) & 255);
            EXPECT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, width, row.data()));
        }
        return c;
    }

    // The temporary layer over the canvas, current, with a painting step open
    // for it (as the brush's press makes them).
    water_color_layer* OilLayer(Picture::canvas* c) {
        water_color_layer* l = water_color_layer::Create(active_brush().bdef, c, true, true, nullptr);
        EXPECT_NE(l, nullptr);
        if (l == nullptr) return nullptr;
        c->selected_cruiser = l;
        EXPECT_TRUE(init_floating_undo(c, l, false, 1, nullptr, true));
        return l;
    }

    // Oil waiting in the layer over a rectangle, as the oil brush leaves it:
    // an amount in `water` and a colour word 0xAARRGGBB in `sus_dye`.
    static void Oil(water_color_layer* l, Rect r, float amount, uint32_t colour) {
        const lattice_saved saved = lattice_saved_of(lattice_undo_entry(l));
        for (int row = r.top / RIP::kTileSize; row <= (r.bottom - 1) / RIP::kTileSize; ++row)
            for (int col = r.left / RIP::kTileSize; col <= (r.right - 1) / RIP::kTileSize; ++col)
                for (auto [db, copy] : {std::pair{l->water(), saved.water}, std::pair{l->sus_dye(), saved.sus_dye}})
                    if (copy) ASSERT_EQ(Picture::touch_tile(db, short(col), short(row), true, copy), 0);
        std::vector<uint32_t> water(size_t(r.right - r.left), std::bit_cast<uint32_t>(amount));
        std::vector<uint32_t> dye(size_t(r.right - r.left), colour);
        for (int y = r.top; y < r.bottom; ++y) {
            ASSERT_TRUE(tile_store::put_row(l->water(), y, r.left, r.right - r.left, water.data()));
            ASSERT_TRUE(tile_store::put_row(l->sus_dye(), y, r.left, r.right - r.left, dye.data()));
        }
        l->dry = 0;
        const bool empty = l->wet_rect.right <= l->wet_rect.left;
        l->wet_rect = empty ? r
                            : Rect{std::min(l->wet_rect.top, r.top), std::min(l->wet_rect.left, r.left),
                                   std::max(l->wet_rect.bottom, r.bottom), std::max(l->wet_rect.right, r.right)};
        l->SetFlowType(active_brush().bdef);
    }

    // Ticks as the idle handler runs them until the oil is finished (the
    // temporary layer is gone then); the number run.
    static int FlowUntilFinished(water_color_layer* l, int limit) {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        int ticks = 0;
        while (e->m_IsOil && e->m_Layer == l && ticks < limit) {
            Rect changed{0, 0, 0, 0};
            const bool ran = l->suspension_loop(active_brush().bdef, &changed, true);
            ++ticks;
            if (!ran || !e->m_IsOil) break;
            l->draw_R(active_brush().bdef, &changed, true);
        }
        return ticks;
    }

    static uint32_t Word(RIP::IPictureDatabase* db, int y, int x) {
        uint32_t w = 0;
        EXPECT_TRUE(tile_store::get_row(db, y, x, 1, &w));
        return w;
    }
};

uint32_t Round16(float x) {
    const float s = x + 0.5f;
    return s <= 0.0f ? 0u : (s >= 65535.0f ? 65535u : uint32_t(s));
}

TEST_F(LatticeOilTest, LiftingTheCanvasMakesOilColourAndRendersBackUnchanged) {
    Picture::canvas* c = PatternDocument(240, 480);
    const std::vector<uint32_t> before = Plane(c->pixel_db.get(), 240, 480);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    EXPECT_TRUE(e->m_IsOil);
    EXPECT_EQ(e->m_OilOwner, c);
    EXPECT_TRUE(e->m_OilOwnerIsCanvas);
    EXPECT_EQ(e->m_Layer, l);
    EXPECT_EQ(l->is_wet_oil, 1);
    EXPECT_EQ(l->composite_method, 8);
    EXPECT_EQ(c->children.next, &l->link) << "the layer lies at the bottom of the canvas's list";
    // Every lifted cell: amount 0xFFFE whatever the transparency, colours
    // widened to 16 bits (255 to 65535).
    for (auto [y, x] : {std::pair{0, 0}, std::pair{17, 300}, std::pair{239, 479}}) {
        const uint32_t p = before[size_t(y) * 480 + size_t(x)];
        const uint32_t p0 = Word(e->m_OilColor->plane(0), y, x), p1 = Word(e->m_OilColor->plane(1), y, x);
        EXPECT_EQ(p0 >> 16, 65534u);
        EXPECT_EQ(p0 & 0xFFFFu, Round16(float(p >> 16 & 255) * 256.99997f));
        EXPECT_EQ(p1 >> 16, Round16(float(p >> 8 & 255) * 256.99997f));
        EXPECT_EQ(p1 & 0xFFFFu, Round16(float(p & 255) * 256.99997f));
    }
    EXPECT_EQ(Round16(255.0f * 256.99997f), 65535u);

    e->FinalizeOil(nullptr, true);
    EXPECT_EQ(Plane(c->pixel_db.get(), 240, 480), before) << "nothing flowed: the canvas is as it was";
    EXPECT_FALSE(e->m_IsOil);
    EXPECT_EQ(e->m_Layer, nullptr);
    EXPECT_EQ(e->m_OilOwner, nullptr);
    EXPECT_TRUE(emptyqueue(&c->children)) << "the temporary layer is gone";
    EXPECT_EQ(c->selected_cruiser, nullptr) << "the canvas is current again";
    Picture::undo_stack_entry* entry = c->get_latest_active_undo();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->target, nullptr) << "the step forgets the layer that went";
}

TEST_F(LatticeOilTest, LiftingALayerTakesItsCoverage) {
    Picture::canvas* c = Document(240, 240);
    Rect r = c->bounds;
    Picture::layer* owner = Picture::make_floating_picture(c, &r, 0xFF000000u, false, 0, 0, false);
    ASSERT_NE(owner, nullptr);
    append_cruiser(&c->children, owner);
    c->selected_cruiser = owner;
    // Transparency bytes 0 (covered), 255 (clear) and 128, with colours.
    const uint32_t pixels[3] = {0x00FF8000u, 0xFF123456u, 0x80FFFFFFu};
    ASSERT_TRUE(tile_store::put_row(owner->pixel_db.get(), 5, 10, 3, pixels));
    water_color_layer* l = water_color_layer::Create(active_brush().bdef, c, true, true, nullptr);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    EXPECT_EQ(e->m_OilOwner, owner);
    EXPECT_FALSE(e->m_OilOwnerIsCanvas);
    EXPECT_EQ(owner->link.next, &l->link) << "the layer lies just above its owner";
    const struct {
        int x;
        uint32_t amount, red, blue;
    } cases[] = {
        {10, 65534, 65535, 0},                                                   // covered: 0.99999 at most
        {11, 0, Round16(0x12 * 256.99997f), Round16(0x56 * 256.99997f)},        // clear: no amount, colour kept
        {12, Round16((1.0f - 128.0f / 255.0f) * 65535.0f), 65535, 65535},        // half covered
    };
    for (const auto& k : cases) {
        const uint32_t p0 = Word(e->m_OilColor->plane(0), 5, k.x), p1 = Word(e->m_OilColor->plane(1), 5, k.x);
        EXPECT_EQ(p0 >> 16, k.amount) << k.x;
        EXPECT_EQ(p0 & 0xFFFFu, k.red) << k.x;
        EXPECT_EQ(p1 & 0xFFFFu, k.blue) << k.x;
    }
    // Lifting again onto the same layer keeps the lattice and the new-layer mark.
    EXPECT_TRUE(e->IsNewOilLayer());
    const uint32_t word[1] = {0x00120034u};
    ASSERT_TRUE(tile_store::put_row(e->m_Oil->plane(0), 7, 7, 1, word));
    e->m_IsDry = false;
    e->LiftOwnerToOil(l, owner, false);
    EXPECT_EQ(Word(e->m_Oil->plane(0), 7, 7), 0x00120034u);
    EXPECT_FALSE(e->IsNewOilLayer());

    // Removed without selecting: the current layer is never left pointing
    // at the layer that went.
    c->selected_cruiser = owner;
    e->DisposeTempWCLayer(false);
    EXPECT_EQ(c->selected_cruiser, owner);
    EXPECT_EQ(owner->link.next, &c->children);
    EXPECT_EQ(e->m_Layer, nullptr);
}

TEST_F(LatticeOilTest, OnePassTakesWaitingOilAndPicksUpColourUnderIt) {
    active_brush().bdef.pickup_rate = 0.4f;
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    // Half a unit of blue oil waiting over white canvas colour.
    Oil(l, Rect{100, 100, 110, 110}, 0.5f, 0xFF0000FFu);
    Rect touched{0, 0, 0, 0};
    EXPECT_FALSE(e->FlowOilTiles_D2Q9(active_brush().bdef, &touched));
    EXPECT_EQ(touched.top, 99) << "the wet area grows by a cell for the pass";

    // All of it came in: the layer holds no more waiting oil there.
    EXPECT_EQ(Word(l->water(), 105, 105), 0u);
    EXPECT_EQ(Word(l->sus_dye(), 105, 105), 0u);
    // The colour below lost the share the flow picked up.
    const float A3 = float(65534) * kHalfScale;
    const float p = 0.5f * 0.4f * A3;
    const float left = std::min(A3 - 1e-7f, float((double(A3) - 1e-7 - double(p)) / (1.0 - double(p))));
    EXPECT_EQ(Word(e->m_OilColor->plane(0), 105, 105) >> 16, store16(left));
    EXPECT_EQ(Word(e->m_OilColor->plane(1), 105, 105), 0xFFFFFFFFu) << "its colour stays";
    // The flowing oil: the blue laid over the picked-up white.
    float a = e->m_OilFixtureRate, r = 0.0f, g = 0.0f, b = 1.0f;
    float pa = p, pr = 65535 * kHalfScale, pg = pr, pb = pr;
    LBM_Watercolor::BlendPixels(a, r, g, b, pa, pr, pg, pb);
    const uint32_t o0 = Word(e->m_Oil->plane(0), 105, 105), o1 = Word(e->m_Oil->plane(1), 105, 105);
    EXPECT_EQ(o0 >> 16, store16(pa));
    EXPECT_EQ(o0 & 0xFFFFu, store16(pr));
    EXPECT_EQ(o1 >> 16, store16(pg));
    EXPECT_EQ(o1 & 0xFFFFu, store16(pb));
    // Outside the oil nothing is picked up.
    EXPECT_EQ(Word(e->m_OilColor->plane(0), 50, 50) >> 16, 65534u);
}

// One pass over half a unit of waiting oil on white: what the flowing oil
// and the colour below hold afterwards, by fixture rate, coverage of the
// waiting colour and pickup rate.
TEST_F(LatticeOilTest, IntakeFixtureAndPickupFigures) {
    const struct {
        const char* what;
        float fixture, pickup;
        uint32_t waiting;
        bool amount_kept; // the flowing oil's amount is the fixture rate's share
        uint32_t blue;    // the flowing oil's blue half
        uint32_t below;   // the amount of the colour below afterwards
    } cases[] = {
        {"blue oil", 0.5f, 0.0f, 0xFF0000FFu, true, 65535, 65534},
        {"no fixture: the amount goes", 0.0f, 0.0f, 0xFF0000FFu, false, 65535, 65534},
        {"clear waiting colour: only fluid comes in", 0.5f, 0.0f, 0x000000FFu, false, 0, 65534},
        {"pickup of the whole colour below", 0.5f, 3.0f, 0xFF0000FFu, true, 65535, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        active_brush().bdef.fixture_rate = k.fixture;
        active_brush().bdef.pickup_rate = k.pickup;
        Picture::canvas* c = Document(240, 240);
        water_color_layer* l = OilLayer(c);
        ASSERT_NE(l, nullptr);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        Oil(l, Rect{100, 100, 110, 110}, 0.5f, k.waiting);
        e->FlowOilTiles_D2Q9(active_brush().bdef, nullptr);
        const uint32_t o0 = Word(e->m_Oil->plane(0), 105, 105), o1 = Word(e->m_Oil->plane(1), 105, 105);
        if (k.pickup == 0.0f)
            EXPECT_EQ(o0 >> 16, k.amount_kept ? store16(e->m_OilFixtureRate) : 0u);
        else
            EXPECT_GT(o0 >> 16, 0u);
        EXPECT_EQ(o1 & 0xFFFFu, k.blue);
        EXPECT_EQ(Word(e->m_OilColor->plane(0), 105, 105) >> 16, k.below);
        EXPECT_EQ(Word(e->m_OilColor->plane(1), 105, 105), 0xFFFFFFFFu) << "the colour below keeps its colour";
        EXPECT_EQ(Word(l->water(), 105, 105), 0u) << "all the waiting oil came in";
        DisposeDocument();
    }
}

// Granulation lessens the pickup by the paper grain's differences toward
// every neighbour the lattice flows to: oil in a cell whose one neighbour
// lies on a grain peak picks up less of the colour below than on flat paper,
// whichever direction the peak lies in (on the five-velocity lattice only
// the four sides count), in the four-cell steps and the single cells alike.
TEST_F(LatticeOilTest, GranulationCountsTheGrainTowardEveryDirectionOfThePickup) {
    for (const bool nine : {true, false}) {
        SCOPED_TRACE(nine ? "nine velocities" : "five velocities");
        OilBrush(nine);
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.pickup_rate = 0.4f;
        b.granulation = 1.0f;
        b.paper_permeability = 0.0f;
        b.paper_absorption = 0.0f;
        Picture::canvas* c = Document(240, 480);
        water_color_layer* l = OilLayer(c);
        ASSERT_NE(l, nullptr);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        // Blue oil waiting over white, across the edge between two tiles:
        // the cells before the edge that no group of four takes lie inside.
        Oil(l, Rect{40, 200, 200, 280}, 0.5f, 0xFF0000FFu);
        // Flat paper, but for a peak beside each probe cell: one for each
        // direction and for each of the last four columns of the first tile,
        // far enough apart that each probe sees only its own peak.
        const std::vector<uint32_t> flatRow(480, 0u);
        for (int y = 0; y < 240; ++y) ASSERT_TRUE(tile_store::put_row(e->m_PaperGrain.get(), y, 0, 480, flatRow.data()));
        const int steps[8][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        const auto probeRow = [](int d, int column) { return 50 + 4 * (d * 4 + column - 236); };
        for (int d = 0; d < 8; ++d)
            for (int column = 236; column < 240; ++column) {
                const uint32_t peak = 255;
                ASSERT_TRUE(tile_store::put_row(e->m_PaperGrain.get(), probeRow(d, column) + steps[d][1],
                                                column + steps[d][0], 1, &peak));
            }
        const bool rest = nine ? e->FlowOilTiles_D2Q9(b, nullptr) : e->FlowOilTiles_D2Q5(b, nullptr);
        EXPECT_FALSE(rest);
        // The white picked up into the blue oil shows in its red: on flat
        // paper, far from every peak, and beside each peak.
        const auto red = [&](int y, int x) { return Word(e->m_Oil->plane(0), y, x) & 0xFFFFu; };
        const uint32_t flat = red(52, 220);
        ASSERT_GT(flat, 0u) << "some white was picked up";
        for (int d = 0; d < 8; ++d)
            for (int column = 236; column < 240; ++column) {
                SCOPED_TRACE(::testing::Message() << "toward " << steps[d][0] << ", " << steps[d][1] << " at column "
                                                  << column);
                const uint32_t beside = red(probeRow(d, column), column);
                if (nine || d < 4)
                    EXPECT_LT(beside, flat) << "less is picked up beside a peak";
                else
                    EXPECT_EQ(beside, flat) << "a corner is no neighbour of the five-velocity lattice";
            }
        DisposeDocument();
    }
}

TEST_F(LatticeOilTest, WithoutPickupTheColourBelowIsNeverTouched) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    Oil(l, Rect{100, 100, 110, 110}, 0.8f, 0xFF00FF00u);
    const std::vector<uint32_t> below = Plane(e->m_OilColor->plane(0), 240, 240);
    for (int pass = 0; pass < 5; ++pass) e->FlowOilTiles_D2Q9(active_brush().bdef, nullptr);
    EXPECT_EQ(Plane(e->m_OilColor->plane(0), 240, 240), below);
}

TEST_F(LatticeOilTest, MoreWaitingOilThanRoomStaysInTheLayerWithLessCoverage) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    Oil(l, Rect{100, 100, 104, 104}, 3.0f, 0xFF804020u);
    e->FlowOilTiles_D2Q9(active_brush().bdef, nullptr);
    // One unit of room was taken; two wait, under a reduced coverage.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(Word(l->water(), 101, 101)), 2.0f);
    const uint32_t w = Word(l->sus_dye(), 101, 101);
    const double alpha = (1.0 - 1e-7 - 1.0 / 3.0) / (1.0 - 1.0 / 3.0);
    EXPECT_EQ(w >> 24, uint32_t(alpha * 255.0 + 0.5));
    EXPECT_EQ(w & 0x00FFFFFFu, 0x804020u);
}

// The five-velocity pass differs from the nine-velocity one only in its
// fluid: two words a cell, the low field of the second and the third word
// empty, and rest weight 1/3 instead of 4/9.
TEST_F(LatticeOilTest, TheFiveVelocityLatticeKeepsTwoWordsACell) {
    struct Result {
        uint32_t w0, w1, w2, oil0;
        float relaxation;
    };
    auto run = [&](bool accurate) {
        OilBrush(accurate);
        Picture::canvas* c = Document(240, 240);
        water_color_layer* l = OilLayer(c);
        Oil(l, Rect{100, 100, 110, 110}, 0.6f, 0xFF0000FFu);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        Rect changed{0, 0, 0, 0};
        EXPECT_TRUE(l->suspension_loop(active_brush().bdef, &changed, true)) << "the driver picks the pass";
        Result r{Word(e->m_Water->plane(0), 105, 105), Word(e->m_Water->plane(1), 105, 105),
                 Word(e->m_Water->plane(2), 105, 105), Word(e->m_Oil->plane(0), 105, 105), e->m_Relaxation};
        DisposeDocument();
        return r;
    };
    const Result q9 = run(true), q5 = run(false);
    EXPECT_NE(q9.w2, 0u) << "diagonal populations on nine velocities";
    EXPECT_EQ(q5.w2, 0u);
    EXPECT_EQ(q5.w1 & 1023u, 0u);
    EXPECT_NE(q5.w1 >> 20, 0u);
    // Nothing streamed in yet: the rest populations relax toward their
    // equilibria, which stand as the weights (the cell had no momentum).
    const float rest9 = float(q9.w0 >> 20), rest5 = float(q5.w0 >> 20);
    EXPECT_NEAR(rest5 / rest9, (1.0f / 3.0f * q5.relaxation) / (4.0f / 9.0f * q9.relaxation), 0.02f);
    EXPECT_EQ(q9.oil0, q5.oil0) << "the oil record rides the same way";
}

TEST_F(LatticeOilTest, OilFlowsComesToRestAndEndsInTheCanvas) {
    for (bool accurate : {true, false}) {
        SCOPED_TRACE(accurate ? "nine velocities" : "five velocities");
        OilBrush(accurate);
        active_brush().bdef.blend_rate = 0.75f;
        Picture::canvas* c = Document(480, 480);
        water_color_layer* l = OilLayer(c);
        ASSERT_NE(l, nullptr);
        // Red oil across the tile corner, so the flow crosses tiles.
        Oil(l, Rect{220, 220, 260, 260}, 1.0f, 0xFFFF0000u);
        active_brush().bdef.diffuse_direction_amount = 0.8f;
        const int ticks = FlowUntilFinished(l, 600);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        EXPECT_LT(ticks, 600) << "the oil comes to rest";
        EXPECT_FALSE(e->m_IsOil);
        EXPECT_TRUE(emptyqueue(&c->children)) << "the temporary layer is gone";
        const uint32_t centre = Word(c->pixel_db.get(), 240, 240);
        EXPECT_GT(centre >> 16 & 255, 200u) << std::hex << centre;
        EXPECT_LT(centre & 255, 100u) << std::hex << centre;
        EXPECT_EQ(Word(c->pixel_db.get(), 20, 20), 0x00FFFFFFu) << "far away the canvas is untouched";
        DisposeDocument();
    }
}

TEST_F(LatticeOilTest, TheSameOilGivesTheSamePixelsOnAnyThreadCount) {
    auto run = [&](int threads) {
        omp_set_num_threads(threads);
        OilBrush(true);
        active_brush().bdef.granulation = 0.7f;
        active_brush().bdef.pickup_rate = 0.5f;
        active_brush().bdef.blend_rate = 0.6f;
        active_brush().bdef.diffuse_direction_amount = 0.5f;
        Picture::canvas* c = PatternDocument(480, 720);
        water_color_layer* l = OilLayer(c);
        Oil(l, Rect{100, 200, 180, 500}, 0.9f, 0xFF2040C0u);
        Oil(l, Rect{150, 230, 300, 260}, 1.5f, 0xC0F0A000u);
        const int ticks = FlowUntilFinished(l, 400);
        std::vector<uint32_t> pixels = Plane(c->pixel_db.get(), 480, 720);
        pixels.push_back(uint32_t(ticks));
        DisposeDocument();
        return pixels;
    };
    const int before = omp_get_max_threads();
    const std::vector<uint32_t> one = run(1), many = run(4);
    omp_set_num_threads(before);
    EXPECT_TRUE(one == many);
}

// FNV over whole words.
uint64_t OilHashWords(uint64_t h, const std::vector<uint32_t>& words) {
    return orvella_test::fnv_words(h, words);
}

struct OilDrop {
    Rect area;
    float amount;
    uint32_t colour;
};

// Oil flowed for a fixed number of passes over a patterned canvas leaves
// pinned bytes in every plane the pass reads or writes, on one thread and on
// several.
struct OilPassCase {
    const char* name;
    bool nine;  // the nine-velocity lattice, else the five
    int height, width;
    OilDrop drops[2];
    float wind, granulation, permeability, absorption, pickup, blend;
    bool delayed;  // only wet tiles and their neighbours flow
    int passes;
    uint64_t hash;
};

const OilPassCase kOilPassCases[] = {
    {"nine: oil across four tiles, every effect", true, 480, 480,
     {{Rect{200, 210, 270, 262}, 1.4f, 0xFF2040C0u}, {Rect{230, 100, 250, 400}, 0.6f, 0x80F0A000u}},
     0.6f, 0.5f, 0.8f, 0.4f, 0.5f, 0.6f, false, 9, 0x63234a40812ffec4ull},
    {"five: oil across four tiles, every effect", false, 480, 480,
     {{Rect{200, 210, 270, 262}, 1.4f, 0xFF2040C0u}, {Rect{230, 100, 250, 400}, 0.6f, 0x80F0A000u}},
     0.6f, 0.5f, 0.8f, 0.4f, 0.5f, 0.6f, false, 9, 0x851567e82feef25bull},
    // A thin drop drying in one corner while a thick one flows in the other:
    // whether the tiles next to the dry one flow rests on the flags it leaves.
    {"nine: one drop dries, the other flows", true, 720, 720,
     {{Rect{100, 100, 112, 112}, 0.05f, 0xFF00FF00u}, {Rect{560, 560, 640, 640}, 2.5f, 0xFFFF0000u}},
     0.2f, 0.3f, 0.5f, 0.25f, 0.3f, 0.75f, true, 12, 0xea45e4c503ee4364ull},
    {"five: one drop dries, the other flows", false, 720, 720,
     {{Rect{100, 100, 112, 112}, 0.05f, 0xFF00FF00u}, {Rect{560, 560, 640, 640}, 2.5f, 0xFFFF0000u}},
     0.2f, 0.3f, 0.5f, 0.25f, 0.3f, 0.75f, true, 12, 0xfbe80c8c1d95463dull},
    // Drops at both ends of a strip of 22 tiles: many tiles to a pass.
    {"nine: a strip of tiles", true, 240, 5280,
     {{Rect{100, 100, 110, 400}, 1.0f, 0xFF406080u}, {Rect{60, 4900, 180, 5180}, 2.0f, 0xFFA0C0E0u}},
     0.4f, 0.3f, 1.0f, 0.25f, 0.2f, 0.5f, true, 3, 0xb26b74cc6f3a2d89ull},
    {"five: a strip of tiles, every tile flows", false, 240, 5280,
     {{Rect{100, 100, 110, 400}, 1.0f, 0xFF406080u}, {Rect{60, 4900, 180, 5180}, 2.0f, 0xFFA0C0E0u}},
     0.4f, 0.3f, 1.0f, 0.25f, 0.2f, 0.5f, false, 3, 0xd65fe203ea58cfa8ull},
};

void PrintTo(const OilPassCase& k, std::ostream* os) { *os << k.name; }

class LatticeOilPinnedTest : public LatticeOilTest, public ::testing::WithParamInterface<OilPassCase> {
protected:
    // Lays the case's oil and runs its passes; the hash of the lattice's
    // fluid and oil planes (current and next), the colour below, the layer's
    // waiting oil, the tiles' flags, the wet rectangle and the passes' answers.
    uint64_t RunCase(const OilPassCase& k) {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        OilBrush(k.nine);
        BrushDef::BrushDefinition& b = active_brush().bdef;
        pin_lattice_settings(e, b, 0.1f);
        b.diffuse_direction_amount = k.wind;
        b.granulation = k.granulation;
        b.paper_permeability = k.permeability;
        b.paper_absorption = k.absorption;
        b.pickup_rate = k.pickup;
        b.blend_rate = k.blend;
        b.delayed_diffuse = k.delayed;
        Picture::canvas* c = PatternDocument(k.height, k.width);
        water_color_layer* l = OilLayer(c);
        EXPECT_NE(l, nullptr);
        if (l == nullptr) return 0;
        // The brush marks the tiles it paints as touched.
        const int across = (k.width + RIP::kTileSize - 1) / RIP::kTileSize;
        for (const OilDrop& d : k.drops) {
            Oil(l, d.area, d.amount, d.colour);
            for (int row = d.area.top / RIP::kTileSize; row <= (d.area.bottom - 1) / RIP::kTileSize; ++row)
                for (int col = d.area.left / RIP::kTileSize; col <= (d.area.right - 1) / RIP::kTileSize; ++col)
                    e->m_WetData.m_TouchedTileFlags[size_t(row * across + col)] = 1;
        }
        std::vector<uint32_t> answers;
        for (int i = 0; i < k.passes; ++i) {
            Rect touched{0, 0, 0, 0};
            const bool rest = k.nine ? e->FlowOilTiles_D2Q9(active_brush().bdef, &touched) : e->FlowOilTiles_D2Q5(active_brush().bdef, &touched);
            answers.push_back(uint32_t(rest));
            answers.push_back(uint32_t(touched.top) << 16 | uint16_t(touched.left));
            answers.push_back(uint32_t(touched.bottom) << 16 | uint16_t(touched.right));
        }
        uint64_t h = OilHashWords(0xCBF29CE484222325ull, answers);
        for (LBM_Water* w : {e->m_Water, e->m_WaterNext})
            for (int i = 0; i < 3; ++i) h = OilHashWords(h, Plane(w->plane(i), k.height, k.width));
        for (LBM_Oil* o : {e->m_Oil, e->m_OilNext, e->m_OilColor})
            for (int i = 0; i < 2; ++i) h = OilHashWords(h, Plane(o->plane(i), k.height, k.width));
        for (RIP::IPictureDatabase* db : {l->water(), l->sus_dye()}) h = OilHashWords(h, Plane(db, k.height, k.width));
        const int tiles = ((k.height + RIP::kTileSize - 1) / RIP::kTileSize) * ((k.width + RIP::kTileSize - 1) / RIP::kTileSize);
        for (const std::vector<uint8_t>* flags :
             {&e->m_WetData.m_WetTileFlags, &e->m_WetData.m_TouchedTileFlags, &e->m_WetData.m_FlowedTileFlags})
            h = OilHashWords(h, std::vector<uint32_t>(flags->begin(), flags->begin() + tiles));
        const Rect w = l->wet_rect;
        h = OilHashWords(h, {uint32_t(w.top), uint32_t(w.left), uint32_t(w.bottom), uint32_t(w.right), uint32_t(l->dry)});
        return h;
    }
};

TEST_P(LatticeOilPinnedTest, PassesGivePinnedBytesOnAnyThreadCount) {
    const OilPassCase& k = GetParam();
    const int before = omp_get_max_threads();
    for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        const uint64_t h = RunCase(k);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(h));
        EXPECT_EQ(h, k.hash) << k.name << " on " << threads << " threads: " << text;
        DisposeDocument();
    }
    omp_set_num_threads(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, LatticeOilPinnedTest, ::testing::ValuesIn(kOilPassCases));

TEST_F(LatticeOilTest, AfterUndoTheEngineFindsItsWetTilesAgain) {
    Picture::canvas* c = Document(480, 480);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    // Water only in the layer (tile 3), and in the lattice's rest
    // population (tile 0).
    const uint32_t one = std::bit_cast<uint32_t>(0.5f), rest = 200u << 20;
    ASSERT_TRUE(tile_store::put_row(l->water(), 300, 300, 1, &one));
    ASSERT_TRUE(tile_store::put_row(e->m_Water->plane(0), 10, 10, 1, &rest));
    const uint32_t junk = 0x12345678u;
    ASSERT_TRUE(tile_store::put_row(e->m_WaterNext->plane(1), 5, 5, 1, &junk));
    ASSERT_TRUE(tile_store::put_row(e->m_OilNext->plane(0), 5, 5, 1, &junk));
    e->UndoOilReset();
    EXPECT_TRUE(e->m_IsDry);
    EXPECT_TRUE(e->GetForceReflow());
    EXPECT_EQ(l->dry, 0);
    EXPECT_EQ(l->lattice_unfinalized, 1);
    EXPECT_EQ(l->wet_rect.top, 0);
    EXPECT_EQ(l->wet_rect.bottom, l->height - 1);
    EXPECT_EQ(l->wet_rect.right, l->width - 1);
    EXPECT_EQ(Word(e->m_WaterNext->plane(1), 5, 5), 0u);
    EXPECT_EQ(Word(e->m_OilNext->plane(0), 5, 5), 0u);
    const std::vector<uint8_t>& touched = e->m_WetData.m_TouchedTileFlags;
    EXPECT_EQ(touched[0], 1);
    EXPECT_EQ(touched[1], 0);
    EXPECT_EQ(touched[2], 0);
    EXPECT_EQ(touched[3], 1);

    // The undo of the stroke that made the layer takes the layer away.
    e->UndoTempWCLayer();
    EXPECT_TRUE(e->m_IsDry);
    EXPECT_FALSE(e->m_IsOil);
    EXPECT_FALSE(e->GetForceReflow());
    EXPECT_TRUE(emptyqueue(&c->children));
    EXPECT_EQ(std::count(touched.begin(), touched.end(), 1), 0);
}

// Undo of lattice watercolour rebuilds the same way, wiping the next
// pigment instead of the next oil.
TEST_F(LatticeOilTest, AfterUndoOfWatercolourTheNextPigmentIsWipedAndWetTilesTagged) {
    Picture::canvas* c = Document(480, 480);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    const uint32_t one = std::bit_cast<uint32_t>(0.5f), junk = 0x12345678u;
    ASSERT_TRUE(tile_store::put_row(l->water(), 300, 300, 1, &one));
    ASSERT_TRUE(tile_store::put_row(e->m_PigmentNext->plane(0), 5, 5, 1, &junk));
    ASSERT_TRUE(tile_store::put_row(e->m_OilNext->plane(0), 5, 5, 1, &junk));
    e->UndoWCReset();
    EXPECT_TRUE(e->m_IsDry);
    EXPECT_TRUE(e->GetForceReflow());
    EXPECT_EQ(l->lattice_unfinalized, 1);
    EXPECT_EQ(l->wet_rect.bottom, l->height - 1);
    EXPECT_EQ(Word(e->m_PigmentNext->plane(0), 5, 5), 0u);
    EXPECT_EQ(Word(e->m_OilNext->plane(0), 5, 5), junk) << "the oil's next state is not the watercolour's";
    EXPECT_EQ(e->m_WetData.m_TouchedTileFlags[3], 1) << "water only in the layer is tagged";
    EXPECT_EQ(e->m_WetData.m_TouchedTileFlags[1], 0);
}

// A cell whose flow runs east at full speed takes its west neighbour's oil
// record whole, amount and colour.
TEST_F(LatticeOilTest, FullSpeedFlowCarriesTheUpwindRecordWhole) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    const uint32_t east = 1023u << 20; // population 1 (east) full, plane 1
    ASSERT_TRUE(tile_store::put_row(e->m_Water->plane(1), 50, 60, 1, &east));
    const uint32_t west0 = 30000u << 16 | 1234u, west1 = 4321u << 16 | 65535u;
    const uint32_t own0 = 60000u << 16 | 50000u, own1 = 40000u << 16 | 20000u;
    ASSERT_TRUE(tile_store::put_row(e->m_Oil->plane(0), 50, 59, 1, &west0));
    ASSERT_TRUE(tile_store::put_row(e->m_Oil->plane(1), 50, 59, 1, &west1));
    ASSERT_TRUE(tile_store::put_row(e->m_Oil->plane(0), 50, 60, 1, &own0));
    ASSERT_TRUE(tile_store::put_row(e->m_Oil->plane(1), 50, 60, 1, &own1));
    l->dry = 0;
    l->wet_rect = Rect{45, 55, 55, 65};
    // Nothing was painted: the tile takes part as one that held water.
    e->m_WetData.m_TouchedTileFlags[0] = 1;
    e->FlowOilTiles_D2Q9(active_brush().bdef, nullptr);
    EXPECT_EQ(Word(e->m_Oil->plane(0), 50, 60), west0);
    EXPECT_EQ(Word(e->m_Oil->plane(1), 50, 60), west1);
    // The dry west neighbour keeps its record; its populations are 0.
    EXPECT_EQ(Word(e->m_Oil->plane(0), 50, 59), west0);
    EXPECT_EQ(Word(e->m_Water->plane(0), 50, 59) & 0x3FFFFFFFu, 0u);
}

// Whatever needs a finished picture finishes wet oil first: the paint still
// waiting is rendered into the owner and the temporary layer goes, unless a
// wet-oil layer is being made at the moment.
TEST_F(LatticeOilTest, FinalizingRendersWaitingOilIntoTheOwner) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    Oil(l, Rect{10, 10, 20, 20}, 0.5f, 0xFF0000FFu);
    e->PreCreateOilLayer();
    e->Finalize(true, false);
    EXPECT_TRUE(e->m_IsOil) << "left alone while a wet-oil layer is made";
    EXPECT_EQ(Word(c->pixel_db.get(), 15, 15), 0x00FFFFFFu);
    e->PostCreateOilLayer();
    e->Finalize(true, false);
    EXPECT_FALSE(e->m_IsOil);
    EXPECT_TRUE(emptyqueue(&c->children));
    const uint32_t p = Word(c->pixel_db.get(), 15, 15);
    EXPECT_EQ(p & 0x00FFFF00u, 0u) << std::hex << p << ": the blue oil covers the white";
    EXPECT_GT(p & 255u, 200u);
    EXPECT_EQ(Word(c->pixel_db.get(), 30, 30), 0x00FFFFFFu);
}

// The temporary layer never leaves a pointer to itself behind: removed
// without re-selecting while it is current, its owner becomes current; and
// destroyed with its document, the engine lets go of the owner too.
TEST_F(LatticeOilTest, NothingPointsAtARemovedTemporaryLayer) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    ASSERT_EQ(c->selected_cruiser, l);
    e->DisposeTempWCLayer(false);
    EXPECT_EQ(c->selected_cruiser, nullptr) << "the canvas, its owner, is current";
    EXPECT_EQ(e->m_Layer, nullptr);
    EXPECT_FALSE(e->m_IsOil);

    water_color_layer* again = OilLayer(c);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(e->m_IsOil);
    Utility::remqueue(&again->link);
    again->link.next = again->link.prev = nullptr;
    c->selected_cruiser = nullptr;
    Picture::dispose_cruiser(again);
    EXPECT_EQ(e->m_Layer, nullptr);
    EXPECT_FALSE(e->m_IsOil);
    EXPECT_EQ(e->m_OilOwner, nullptr);
}

// A new wet-oil layer made while another still holds wet oil removes the
// old one; the making stays bracketed, so nothing finishes the new layer
// before it is current.
TEST_F(LatticeOilTest, ANewWetOilLayerReplacesTheOldOneInsideItsBracket) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* first = OilLayer(c);
    ASSERT_NE(first, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    c->selected_cruiser = nullptr;
    e->PreCreateOilLayer();
    water_color_layer* second = water_color_layer::CreateWetOilLayer(active_brush().bdef, c, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(e->m_LayerChangeInProgress);
    e->Finalize(true, false);
    EXPECT_EQ(e->m_Layer, second) << "not finished while it is being made";
    e->PostCreateOilLayer();
    EXPECT_FALSE(e->m_LayerChangeInProgress);
    EXPECT_EQ(c->children.next, &second->link);
    EXPECT_EQ(second->link.next, &c->children) << "the first layer is gone";
}

// Removing the temporary layer makes every undo entry that refers to it
// forget it, the members of groups too, also past entries of other layers:
// none is left pointing at the disposed layer.
TEST_F(LatticeOilTest, RemovingTheTemporaryLayerDetachesItFromTheUndoStack) {
    Picture::canvas* c = Document(240, 240);
    Picture::layer* other = Picture::make_picture_scrap(240, 240, 0xFF000000u, false);
    append_cruiser(&c->children, other);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(init_floating_undo(c, other, false, 1, nullptr, true));
    ASSERT_TRUE(init_floating_undo(c, l, false, 1, nullptr, true));
    LBM_Watercolor* e = LBM_Watercolor::instance();
    auto targets = [](Utility::queue* list) {
        std::vector<Picture::picture*> out;
        for (Utility::queue* q = list->next; q != list; q = q->next)
            out.push_back(static_cast<Picture::undo_stack_entry*>(Picture::base_undo_stack_entry::FromLink(q))->target);
        return out;
    };
    e->DisposeTempWCLayer(true);
    EXPECT_EQ(targets(&c->undo_queue), (std::vector<Picture::picture*>{nullptr, other, nullptr}));

    // The newest entry a group whose members for the layer and another interleave.
    l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    c->startMetaUndo(0, 12);
    for (Picture::layer* t : {static_cast<Picture::layer*>(l), other, static_cast<Picture::layer*>(l)})
        ASSERT_TRUE(init_floating_undo(c, t, false, 12, nullptr, true));
    c->finalizeMetaUndo(true);
    Picture::base_undo_stack_entry* newest = Picture::base_undo_stack_entry::FromLink(c->undo_queue.next);
    ASSERT_TRUE(newest->is_group);
    Utility::queue* members = &static_cast<Picture::group_undo_stack_entry*>(newest)->members;
    e->DisposeTempWCLayer(true);
    const std::vector<Picture::picture*> after = targets(members);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], nullptr);
    EXPECT_EQ(after[1], other);
    EXPECT_EQ(after[2], nullptr) << "also past another layer's member";
}

TEST_F(LatticeOilTest, UnlinkingAnotherLayerChangesNothing) {
    Picture::canvas* c = Document(240, 240);
    water_color_layer* l = OilLayer(c);
    ASSERT_NE(l, nullptr);
    water_color_layer other;
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->UnlinkWCLayer(&other);
    EXPECT_EQ(e->m_Layer, l);
    EXPECT_TRUE(e->m_IsOil);
}

} // namespace
