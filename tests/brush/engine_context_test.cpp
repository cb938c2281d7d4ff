// The host context handed over at start-up, the engine state of the brush's
// owner, the brush's own dab transforms and the pen picture's sampling.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/color_mix.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

class EngineContextTest : public ::testing::Test {
protected:
    void SetUp() override { saved_tables = Utility::BSR; }
    void TearDown() override {
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        Utility::BSR = saved_tables;
        // The engine starts with the identity pen matrices; the tests after
        // these lay their dabs through them.
        constexpr int32_t identity[4] = {0x10000, 0, 0, 0x10000};
        std::copy(identity, identity + 4, engine().pdef_forwards);
        std::copy(identity, identity + 4, engine().pdef_backwards);
    }
    Utility::BrushStateRec saved_tables;
};

TEST_F(EngineContextTest, InitCopiesTheContextAndTheAddressesKeepFollowingTheHost) {
    int32_t host_radius = 7;
    uint32_t host_colour = 0x00ABCDEF;
    Brush::EngineContext context;
    Brush::ActiveBrush start;
    context.cur_radius = &host_radius;
    context.last_dab_color = &host_colour;
    start.bdef.radius = 12.0f;
    short atab[256] = {};
    unsigned char dtab[256] = {};
    active_brush().BSR.atab = atab;
    active_brush().BSR.dtab = dtab;
    short core_atab[256] = {};
    unsigned char core_dtab[256] = {};
    Utility::BSR = {core_atab, core_dtab};
    BEInit(Brush::ActiveBrushOwner::get(), context, start);

    EXPECT_EQ(active_brush().bdef.radius, 12.0f);
    // The engine writes the host's own variables through the addresses.
    *engine_context().cur_radius = 0x50000;
    EXPECT_EQ(host_radius, 0x50000);
    host_colour = 0x00112233;
    EXPECT_EQ(*engine_context().last_dab_color, 0x00112233u);
    // A start that brings no tables keeps the ones the brush had; the core
    // library's own record stays as it was.
    EXPECT_EQ(active_brush().BSR.atab, atab);
    EXPECT_EQ(active_brush().BSR.dtab, dtab);
    EXPECT_EQ(Utility::BSR.atab, core_atab);
    EXPECT_EQ(Utility::BSR.dtab, core_dtab);
    // Started again, it still keeps them.
    BEInit(Brush::ActiveBrushOwner::get(), context, start);
    EXPECT_EQ(active_brush().BSR.atab, atab);
    EXPECT_EQ(active_brush().BSR.dtab, dtab);
    // A start with tables of its own paints with those.
    short own_atab[256] = {};
    Brush::ActiveBrush own = start;
    own.BSR.atab = own_atab;
    BEInit(Brush::ActiveBrushOwner::get(), context, own);
    EXPECT_EQ(active_brush().BSR.atab, own_atab);
    EXPECT_EQ(active_brush().BSR.dtab, dtab);
    // A brush without any takes the tables the core library has loaded.
    active_brush().BSR.atab = nullptr;
    active_brush().BSR.dtab = nullptr;
    BEInit(Brush::ActiveBrushOwner::get(), context, start);
    EXPECT_EQ(active_brush().BSR.atab, core_atab);
    EXPECT_EQ(active_brush().BSR.dtab, core_dtab);
}

// An owner made before it is registered (as the program's is) has its own
// engine over its own brush; registered, it answers and starts with nothing of
// the stand-in's; let go, the stand-in answers again as it was left.
TEST_F(EngineContextTest, ARegisteredOwnerAnswersItsOwnEngineOverItsBrush) {
    Brush::IActiveBrushOwner* const before = Brush::ActiveBrushOwner::set(nullptr);
    Brush::brush_engine& standin = engine();
    Brush::EngineContext standin_context;
    standin_context.main_rsrcid = 5;
    BEInit(Brush::ActiveBrushOwner::get(), standin_context);
    Brush::ActiveBrush& standin_brush = active_brush();

    const auto owner = std::make_unique<OwnEngineOwner>();
    EXPECT_EQ(owner->own_engine.stroke.painting, &owner->own_brush);
    EXPECT_FALSE(owner->own_engine.stroke.handed) << "its own brush, though the stand-in still answers";
    Brush::ActiveBrushOwner::set(owner.get());
    EXPECT_EQ(&engine(), &owner->own_engine);
    EXPECT_EQ(&active_brush(), &owner->own_brush);
    EXPECT_EQ(engine_context().main_rsrcid, 0);
    Brush::EngineContext context;
    context.main_rsrcid = 9;
    BEInit(Brush::ActiveBrushOwner::get(), context);
    EXPECT_EQ(engine_context().main_rsrcid, 9);
    EXPECT_EQ(g_engine_stroke().painting, &owner->own_brush);
    EXPECT_FALSE(g_engine_stroke().handed);

    Brush::ActiveBrushOwner::set(nullptr);
    EXPECT_EQ(&engine(), &standin);
    EXPECT_EQ(engine_context().main_rsrcid, 5);
    BEInit(Brush::ActiveBrushOwner::get(), Brush::EngineContext{});
    EXPECT_EQ(&active_brush(), &standin_brush);
    Brush::ActiveBrushOwner::set(before);
}

TEST_F(EngineContextTest, UnfilledAddressesPointAtStandIns) {
    const Brush::EngineContext context{};
    for (const void* p : {static_cast<const void*>(context.cur_radius),
                          static_cast<const void*>(context.main_drawing_picture),
                          static_cast<const void*>(context.replaying_stroke),
                          static_cast<const void*>(context.colormodifyproc)})
        EXPECT_NE(p, nullptr);
}

TEST_F(EngineContextTest, DabTransformsAreInverseMatrices) {
    struct Case {
        float angle, thinness;
        int32_t forwards[4], backwards[4];
    };
    const float half_turn = float(std::numbers::pi / 2);
    const Case cases[] = {
        {0.0f, 1.0f, {0x10000, 0, 0, 0x10000}, {0x10000, 0, 0, 0x10000}},
        {0.0f, 0.5f, {0x10000, 0, 0, 0x20000}, {0x10000, 0, 0, 0x8000}},
        {half_turn, 0.5f, {0, -0x10000, 0x20000, 0}, {0, 0x8000, -0x10000, 0}},
    };
    for (const Case& c : cases) {
        active_brush().bdef.base_angle = c.angle;
        active_brush().bdef.thinness = c.thinness;
        update_transform(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(engine().pdef_forwards[i], c.forwards[i], 1) << c.angle << " " << i;
            EXPECT_NEAR(engine().pdef_backwards[i], c.backwards[i], 1) << c.angle << " " << i;
        }
    }
}

TEST_F(EngineContextTest, ZeroThinnessSaturatesInsteadOfOverflowing) {
    active_brush().bdef.base_angle = 0.5f;
    active_brush().bdef.thinness = 0.0f;
    update_transform(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef);
    EXPECT_EQ(engine().pdef_forwards[2], INT32_MAX);
    EXPECT_EQ(engine().pdef_forwards[3], INT32_MAX);
    EXPECT_EQ(engine().pdef_backwards[1], 0);
}

TEST_F(EngineContextTest, PenPictureSamplesBilinearlyAndClampsToItsEdges) {
    // 3 x 2 picture: rows 0 10 20 / 100 110 120.
    unsigned char pixels[] = {0, 10, 20, 100, 110, 120};
    unsigned char* image = pixels;
    int16_t w = 3, h = 2;
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {0, 0, 0},                       // the first pixel
        {0x8000, 0x8000, 0},             // its centre
        {0x10000, 0x8000, 5},            // half way to the next column
        {0x8000, 0x10000, 50},           // half way down
        {0x7FFFFFFF, 0x7FFFFFFF, 118},   // beyond: the last row and column (15-bit weights)
        {-0x7FFFFFFF, 0x7FFFFFFF, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brush::penpic_get_tmap(&image, w, h, c.x, c.y), c.expected) << c.x << "," << c.y;
}

} // namespace
