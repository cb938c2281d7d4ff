// The lattice road from wet paint to dry pigment: the engine's databases for
// the layer's size, a drop of coloured water flowing over the tiles, settling
// and drying into the layer's settled pigment, the same pixels on one thread
// and on several (also on a layer whose origin is not the document's, over
// the document's grain), rendering, finalising and the pause switch.
#include <omp.h>

#include <algorithm>
#include <bit>

#include "brush/engine/grain_source.h"
#include "support/current_brush.h"
#include "wet/lattice_grain.h"
#include "wet/lattice_settings.h"
#include "wet_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using LatticeFlowTest = WetTest;

// Densities (red, green, blue): a dye that absorbs blue most, so it looks
// yellow-orange.
constexpr uint32_t kYellow = 0u << 20 | 300u << 10 | 700u;

// Counts the cells of a dye plane that hold any density.
int Coloured(const std::vector<uint32_t>& plane) {
    return int(std::count_if(plane.begin(), plane.end(), [](uint32_t w) { return (w & 0x3FFFFFFFu) != 0; }));
}

TEST_F(LatticeFlowTest, DatabasesFollowTheLayerSize) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    EXPECT_TRUE(e->IsReady(480, 240, false));
    RIP::IPictureDatabase* first = e->m_Water->plane(0);
    EXPECT_TRUE(e->IsReady(480, 240, false));
    EXPECT_EQ(e->m_Water->plane(0), first) << "made once for a size";
    EXPECT_TRUE(e->IsReady(720, 480, false));
    EXPECT_EQ(e->m_Width, 720);
    EXPECT_EQ(e->m_Height, 480);
    EXPECT_TRUE(e->DatabasesAreCreated());
    // Sizes the wet-area bookkeeping cannot hold are refused.
    EXPECT_FALSE(e->IsReady(240, 20000, false));
    EXPECT_FALSE(e->DatabasesAreCreated());
}

TEST_F(LatticeFlowTest, WipingWetDatabasesClearsLatticeAndLayerButNotGrain) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    ASSERT_TRUE(e->IsReady(240, 240, false));
    e->AssignWCLayer(l);
    const uint32_t word[1] = {0x12345u};
    ASSERT_TRUE(tile_store::put_row(e->m_Water->plane(1), 3, 3, 1, word));
    ASSERT_TRUE(tile_store::put_row(l->sus_dye(), 3, 3, 1, word));
    ASSERT_TRUE(tile_store::put_row(e->m_PaperGrain.get(), 3, 3, 1, word));
    e->m_IsDry = true;
    ASSERT_TRUE(e->IsReady(240, 240, true));
    uint32_t got = 0;
    ASSERT_TRUE(tile_store::get_row(e->m_Water->plane(1), 3, 3, 1, &got));
    EXPECT_EQ(got, 0x12345u) << "a dry engine is not wiped";
    e->m_IsDry = false;
    ASSERT_TRUE(e->IsReady(240, 240, true));
    EXPECT_TRUE(e->m_IsDry);
    ASSERT_TRUE(tile_store::get_row(e->m_Water->plane(1), 3, 3, 1, &got));
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(tile_store::get_row(l->sus_dye(), 3, 3, 1, &got));
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(tile_store::get_row(e->m_PaperGrain.get(), 3, 3, 1, &got));
    EXPECT_EQ(got, 0x12345u);
}

TEST_F(LatticeFlowTest, ADropFlowsSettlesAndDriesIntoThePaper) {
    water_color_layer* l = Layer(480, 480);
    ASSERT_NE(l, nullptr);
    // A drop across the tile border, so the flow crosses tiles.
    Wet(l, Rect{220, 220, 260, 260}, 2.0f, kYellow);
    const int ticks = FlowUntilDry(l, 400);
    EXPECT_LT(ticks, 400) << "the flow comes to an end";
    EXPECT_EQ(l->dry, 1);
    EXPECT_EQ(l->flow_type, kFlowNone);
    EXPECT_TRUE(LBM_Watercolor::instance()->m_IsDry);
    const std::vector<uint32_t> paper = Plane(l->paper_dye(), 480, 480);
    // The pigment settled beyond the drop's square.
    int outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x)
            if ((paper[size_t(y) * 480 + size_t(x)] & 0x3FFFFFFFu) != 0 &&
                (y < 220 || y >= 260 || x < 220 || x >= 260))
                ++outside;
    EXPECT_GT(outside, 0) << "water carried pigment out of the drop";
    EXPECT_GT(Coloured(paper), 40 * 40 / 2);
    // Nothing is left pending or in the lattice; the image shows the pigment.
    EXPECT_EQ(Coloured(Plane(l->sus_dye(), 480, 480)), 0);
    uint32_t centre = 0;
    ASSERT_TRUE(tile_store::get_row(l->image(), 240, 240, 1, &centre));
    EXPECT_NE(centre, 0xFFFFFFFFu);
    EXPECT_EQ(centre >> 24, 0u) << "painted pixels are opaque";
    EXPECT_GT(centre >> 16 & 255, centre & 255) << "the dye absorbs blue: more red than blue shows";
}

// The whole flow of the same drop, as pixels and settled pigment.
struct FlowResult {
    std::vector<uint32_t> image, paper;
    int ticks;
};

TEST_F(LatticeFlowTest, TheSameDropGivesTheSamePixelsOnAnyThreadCount) {
    auto run = [&](int threads) {
        omp_set_num_threads(threads);
        water_color_layer* l = Layer(480, 720);
        Wet(l, Rect{100, 200, 180, 500}, 1.5f, kYellow);
        Wet(l, Rect{150, 230, 300, 260}, 0.8f, 900u << 20 | 100u);
        active_brush().bdef.diffuse_direction_amount = 0.6f; // wind
        active_brush().bdef.granulation = 0.5f;
        FlowResult r;
        r.ticks = FlowUntilDry(l, 300);
        r.image = Plane(l->image(), 480, 720);
        r.paper = Plane(l->paper_dye(), 480, 720);
        DisposeDocument();
        return r;
    };
    const int before = omp_get_max_threads();
    const FlowResult one = run(1);
    const FlowResult many = run(4);
    omp_set_num_threads(before);
    EXPECT_EQ(one.ticks, many.ticks);
    EXPECT_TRUE(one.paper == many.paper) << "settled pigment differs between thread counts";
    EXPECT_TRUE(one.image == many.image) << "pixels differ between thread counts";
    EXPECT_GT(Coloured(one.paper), 0);
}

// A paper whose grain tells the document position it is read at (the grain
// offsets included), registered as the engine's grain for a test's length.
uint8_t GrainAt(int h, int v) { return uint8_t((h * 7 + v * 13) & 0xFF); }

class PositionGrainRows : public Brush::IGrainRows {
public:
    const unsigned char* row(int h, int v, int count, int32_t ox, int32_t oy) const override {
        thread_local unsigned char run[2048];
        for (int i = 0; i < count && i < 2048; ++i) run[i] = GrainAt(h + ox + i, v + oy);
        return run;
    }
};

class PositionGrainSource : public Brush::IGrainSource {
public:
    std::shared_ptr<const Brush::IGrainRows> capture() override {
        return std::make_shared<const PositionGrainRows>();
    }
};

class OffsetLayerFlowTest : public WetTest {
protected:
    void SetUp() override {
        WetTest::SetUp();
        Brush::GrainSource::set(&mGrain);
        capture_engine_grain(Brush::ActiveBrushOwner::get().engine());
        mLatticeBefore = LatticeGrain::set(&mLatticeGrain);
    }
    void TearDown() override {
        LatticeGrain::set(mLatticeBefore);
        *engine_context().main_drawing_picture = nullptr;
        Brush::GrainSource::set(nullptr);
        capture_engine_grain(Brush::ActiveBrushOwner::get().engine());
        WetTest::TearDown();
    }
    // A layer reaching 50 pixels beyond each side of a document of the
    // given size: its origin at (-50, -50).
    water_color_layer* OffsetLayer(int height, int width) {
        Picture::canvas* c = Document(height, width);
        const Rect r{-50, -50, int16_t(height + 50), int16_t(width + 50)};
        return Place(c, water_color_layer::Create(c, &r));
    }
    PositionGrainSource mGrain;
    // The lattice reads the paper grain of the engine the brush paints
    // with, as the program registers it.
    EngineLatticeGrain mLatticeGrain{Brush::ActiveBrushOwner::get().engine()};
    ILatticeGrain* mLatticeBefore = nullptr;
};

// The lattice's grain planes hold the paper under each cell's pixel in the
// document, whichever picture was being drawn into when they were made (the
// engine is made ready when the layer is made, or at a stroke's press).
TEST_F(OffsetLayerFlowTest, TheGrainUnderEachCellIsTheDocumentsWhateverIsDrawn) {
    enum Drawing { kNothing, kTheLayer, kTheCanvas };
    for (Drawing drawing : {kNothing, kTheLayer, kTheCanvas}) {
        SCOPED_TRACE(int(drawing));
        water_color_layer* l = OffsetLayer(240, 240);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->h, -50);
        ASSERT_EQ(l->v, -50);
        *engine_context().main_drawing_picture = drawing == kTheLayer ? static_cast<Picture::picture*>(l)
                                           : drawing == kTheCanvas ? static_cast<Picture::picture*>(mCanvas)
                                                                   : nullptr;
        LBM_Watercolor* e = LBM_Watercolor::instance();
        ASSERT_TRUE(e->IsReady(l->width, l->height, true));
        *engine_context().main_drawing_picture = nullptr;
        Wet(l, Rect{100, 100, 120, 120}, 1.0f, kYellow);
        Rect changed{0, 0, 0, 0};
        ASSERT_TRUE(l->suspension_loop(active_brush().bdef, &changed, true));
        for (RIP::IPictureDatabase* db : {e->m_PaperGrain.get(), e->m_FlowGrain.get()})
            for (auto [x, y] : {std::pair{0, 0}, std::pair{50, 50}, std::pair{70, 30}, std::pair{479, 300}}) {
                uint32_t got = 0;
                ASSERT_TRUE(tile_store::get_row(db, y, x, 1, &got));
                EXPECT_EQ(got, GrainAt(x - 50, y - 50)) << "layer cell " << x << ", " << y;
            }
        DisposeDocument();
    }
}

// The lattice's grain is the paper of the engine it was made over, not the
// registered owner's; with no grain registered the paper is smooth.
TEST_F(OffsetLayerFlowTest, TheGrainIsThePaperOfTheEngineItWasMadeOver) {
    OwnEngineOwner other;
    capture_engine_grain(other.own_engine);
    Brush::GrainSource::set(nullptr);
    capture_engine_grain(Brush::ActiveBrushOwner::get().engine());
    EngineLatticeGrain others(other.own_engine);
    ILatticeGrain smooth;
    struct Case {
        ILatticeGrain* grain;
        bool positional;
    };
    for (const Case& k : {Case{&others, true}, Case{&mLatticeGrain, false}, Case{&smooth, false}}) {
        uint8_t row[6] = {};
        k.grain->paper_grain(9, 40, 6, row);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(row[i], k.positional ? GrainAt(40 + i, 9) : 128) << i;
    }
}

// A wash on a layer whose origin is not the document's, over a grain that
// takes part (granulation), settles to the same bytes on one and on four
// threads.
TEST_F(OffsetLayerFlowTest, AWashOnAnOffsetLayerGivesTheSameBytesOnAnyThreadCount) {
    auto run = [&](int threads) {
        omp_set_num_threads(threads);
        water_color_layer* l = OffsetLayer(480, 600);
        active_brush().bdef.granulation = 0.8f;
        active_brush().bdef.diffuse_direction_amount = 0.4f;
        // Across the tile borders at layer rows and columns 240 and 480.
        Wet(l, Rect{200, 220, 300, 520}, 1.5f, kYellow);
        Wet(l, Rect{40, 450, 260, 500}, 0.9f, 900u << 20 | 100u);
        FlowResult r;
        r.ticks = FlowUntilDry(l, 300);
        r.image = Plane(l->image(), l->height, l->width);
        r.paper = Plane(l->paper_dye(), l->height, l->width);
        DisposeDocument();
        return r;
    };
    const int before = omp_get_max_threads();
    const FlowResult one = run(1);
    const FlowResult many = run(4);
    omp_set_num_threads(before);
    EXPECT_LT(one.ticks, 300);
    EXPECT_EQ(one.ticks, many.ticks);
    EXPECT_TRUE(one.paper == many.paper) << "settled pigment differs between thread counts";
    EXPECT_TRUE(one.image == many.image) << "pixels differ between thread counts";
    EXPECT_GT(Coloured(one.paper), 0);
}

TEST_F(LatticeFlowTest, RenderShowsPendingWaterAndSaturates) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    ASSERT_TRUE(e->IsReady(240, 240, false));
    // Pending dye with half a unit of water, dense dye with plenty, nothing.
    Wet(l, Rect{0, 0, 1, 1}, 0.5f, 1000u << 20 | 1000u << 10 | 1000u);
    const uint32_t dense[1] = {dyePixel::StoreLimit(1023, 1023, 1023)};
    ASSERT_TRUE(tile_store::put_row(l->paper_dye(), 0, 1, 1, dense));
    const float water = 1.0f;
    const uint32_t water_word[1] = {std::bit_cast<uint32_t>(water)};
    ASSERT_TRUE(tile_store::put_row(l->water(), 0, 1, 1, water_word));
    ASSERT_TRUE(tile_store::put_row(l->sus_dye(), 0, 1, 1, dense));
    const uint32_t lattice_ink[1] = {0xFFFFFFFFu};
    ASSERT_TRUE(tile_store::put_row(e->m_PigmentDeposit->plane(0), 0, 1, 1, lattice_ink));
    e->AssignWCLayer(l);
    e->m_IsDry = false;
    e->m_WetData.m_FlowedTileFlags[0] = 1; // a pass went over the tile
    const Rect area{0, 0, 0, 2};
    e->Render(l, &area);
    uint32_t px[3];
    ASSERT_TRUE(tile_store::get_row(l->image(), 0, 0, 3, px));
    const uint8_t* dtab = water_color_layer::dtab;
    EXPECT_EQ(px[0] & 0xFFu, dtab[500]) << "half the pending dye shows";
    EXPECT_EQ(px[1], 0u) << "saturated paint is black";
    EXPECT_EQ(px[2], 0xFFFFFFFFu) << "an empty cell is clear white";
}

TEST_F(LatticeFlowTest, FinalizingFoldsEverythingIntoThePaper) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    // Without databases there is nothing to do.
    e->Finalize(true, false);
    EXPECT_FALSE(e->DatabasesAreCreated());
    Wet(l, Rect{10, 10, 20, 20}, 1.0f, kYellow);
    Rect changed{0, 0, 0, 0};
    ASSERT_TRUE(l->suspension_loop(active_brush().bdef, &changed, true));
    ASSERT_FALSE(l->dry);
    // Pending paint lying outside the area of the flow in the same tile is
    // kept too.
    Wet(l, Rect{200, 200, 201, 201}, 1.0f, kYellow);
    l->dry = 0;
    e->Finalize(true, false);
    EXPECT_TRUE(e->m_IsDry);
    EXPECT_EQ(l->dry, 1);
    uint32_t far = 0;
    ASSERT_TRUE(tile_store::get_row(l->paper_dye(), 200, 200, 1, &far));
    EXPECT_EQ(far, kYellow) << "pending dye made permanent";
    EXPECT_EQ(Coloured(Plane(l->sus_dye(), 240, 240)), 0);
    EXPECT_GT(Coloured(Plane(l->paper_dye(), 240, 240)), 100);
    // A second finalise only marks the layer dry.
    const std::vector<uint32_t> paper = Plane(l->paper_dye(), 240, 240);
    e->Finalize(true, false);
    EXPECT_TRUE(Plane(l->paper_dye(), 240, 240) == paper);
}

TEST_F(LatticeFlowTest, PausedDiffusionHoldsThePaintStill) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    Wet(l, Rect{10, 10, 20, 20}, 1.0f, kYellow);
    auto& pause = Zantiq::Orvella::Wet::LBM_WatercolorUI::PauseDiffusion();
    pause.setValue(true, nullptr);
    const std::vector<uint32_t> water = Plane(l->water(), 240, 240);
    Rect changed{0, 0, 0, 0};
    EXPECT_TRUE(l->suspension_loop(active_brush().bdef, &changed, true));
    pause.setValue(false, nullptr);
    EXPECT_EQ(changed.top, 10);
    EXPECT_EQ(changed.right, 20);
    EXPECT_TRUE(Plane(l->water(), 240, 240) == water);
    EXPECT_FALSE(LBM_Watercolor::instance()->IsAnimating());
}

TEST_F(LatticeFlowTest, StepsRunTheirBudgetOfPasses) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    Wet(l, Rect{100, 100, 140, 140}, 2.0f, kYellow);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    struct Case {
        float step;
        bool delayed;
        uint64_t passes;
    };
    for (const Case& k : {Case{0.0f, false, 1}, Case{3.0f, false, 3}, Case{3.0f, true, 4}}) {
        active_brush().bdef.animation_step = k.step;
        active_brush().bdef.delayed_diffuse = k.delayed;
        const uint64_t before = e->m_PassCount;
        Rect changed{0, 0, 0, 0};
        ASSERT_TRUE(l->suspension_loop(active_brush().bdef, &changed, true));
        EXPECT_EQ(e->m_PassCount - before, k.passes) << "animation step " << k.step;
    }
}

TEST_F(LatticeFlowTest, NoStepOfTheLayerMeansNoFlow) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    Wet(l, Rect{10, 10, 20, 20}, 1.0f, kYellow);
    // A step of another picture is the latest: the pass does nothing.
    ASSERT_TRUE(init_undo(mCanvas, false, 1, nullptr));
    const std::vector<uint32_t> water = Plane(l->water(), 240, 240);
    Rect changed{0, 0, 0, 0};
    l->suspension_loop(active_brush().bdef, &changed, true);
    EXPECT_TRUE(Plane(l->water(), 240, 240) == water);
}

} // namespace

namespace {

using LatticeUndoTest = WetTest;

// Undo of a stroke whose paint flowed and dried after the stroke ended takes
// the layer back to before the stroke: every tile the flow changed was saved
// into the stroke's step.
TEST_F(LatticeUndoTest, UndoTakesFlowedAndDriedPaintBack) {
    water_color_layer* l = Layer(480, 480);
    ASSERT_NE(l, nullptr);
    const std::vector<uint32_t> paper_before = Plane(l->paper_dye(), 480, 480);
    const std::vector<uint32_t> image_before = Plane(l->image(), 480, 480);
    Wet(l, Rect{200, 200, 240, 250}, 2.0f, kYellow);
    Picture::done_with_undo(); // the stroke ends; the flow goes on in idle ticks
    ASSERT_LT(FlowUntilDry(l, 400), 400);
    ASSERT_NE(Plane(l->paper_dye(), 480, 480), paper_before);
    Picture::undo(false);
    EXPECT_TRUE(Plane(l->paper_dye(), 480, 480) == paper_before) << "settled pigment outside the stroke's tiles";
    EXPECT_TRUE(Plane(l->image(), 480, 480) == image_before);
    EXPECT_EQ(Coloured(Plane(l->sus_dye(), 480, 480)), 0);
}

} // namespace
