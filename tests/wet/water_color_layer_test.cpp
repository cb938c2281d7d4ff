// The watercolour layer: its size in whole tiles, a new one reaching beyond
// the canvas, the classic redraw of its image from the dye planes, rows that
// run past its edges, a tick of a dry layer, the idle tick after the steps
// that leave paint flowing and its recorded line, the diffusion's draws
// from a session's seed, and the switch between the two simulations.
#include "wet_fixture.h"

#include <optional>

#include "layers/layers_model.h"
#include "picture/paint_surface.h"
#include "script/stroke_driver.h"
#include "support/current_brush.h"
#include "support/test_support.h"
#include "script/meta_tokens.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "wet/water_color_commands.h"
#include "wet/wet_buffers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using WaterColorLayerTest = WetTest;

TEST_F(WaterColorLayerTest, IsMadeDryInWholeTiles) {
    Picture::canvas* c = Document(500, 1000);
    water_color_layer* l = water_color_layer::Create(c, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->width, 1200);
    EXPECT_EQ(l->height, 720);
    EXPECT_EQ(l->kind, Picture::kCruiserWaterColor);
    EXPECT_EQ(l->dry, 1);
    EXPECT_EQ(l->flow_type, kFlowNone);
    EXPECT_TRUE(l->image() && l->water() && l->paper_dye() && l->sus_dye());
    Picture::dispose_cruiser(l);
}

// A new layer as the menu item, the script line and a brush's press make it
// reaches 50 pixels beyond each side of the canvas, so paint can flow off
// the canvas's edges; its planes are whole tiles. The canvas's background
// loads into the layer where it lies: canvas pixel (x, y) into layer pixel
// (x + 50, y + 50).
TEST_F(WaterColorLayerTest, ANewLayerReachesFiftyPixelsBeyondTheCanvas) {
    ASSERT_TRUE(Layers::composite_init());
    Picture::canvas* c = Document(800, 1000);
    water_color_layer* l = water_color_layer::Create(active_brush().bdef, c, true, false, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(c->selected_cruiser, l);
    EXPECT_EQ(l->h, -50);
    EXPECT_EQ(l->v, -50);
    EXPECT_EQ(l->bounds.top, -50);
    EXPECT_EQ(l->bounds.left, -50);
    EXPECT_EQ(l->bounds.bottom, 850);
    EXPECT_EQ(l->bounds.right, 1050);
    EXPECT_EQ(l->width, 1200);
    EXPECT_EQ(l->height, 960);
    EXPECT_EQ(c->height, 800) << "the canvas keeps its size";
    EXPECT_EQ(c->width, 1000);

    const uint32_t dark[1] = {0x00102030u};
    for (auto [x, y] : {std::pair{0, 0}, std::pair{999, 799}})
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, x, 1, dark));
    ASSERT_TRUE(Wet::load_background_into_water_color_layer(active_brush().bdef, false));
    auto paper_at = [&](int x, int y) {
        uint32_t word = 0;
        EXPECT_TRUE(tile_store::get_row(l->paper_dye(), y, x, 1, &word));
        return word;
    };
    EXPECT_NE(paper_at(50, 50), 0u);
    EXPECT_NE(paper_at(1049, 849), 0u);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{49, 50}, std::pair{50, 49}, std::pair{51, 51}, std::pair{1050, 849}})
        EXPECT_EQ(paper_at(x, y), 0u) << x << ", " << y;
    uint32_t canvas_pixel = 0;
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 0, 0, 1, &canvas_pixel));
    EXPECT_EQ(canvas_pixel, 0x00FFFFFFu) << "the loaded pixel turns white";
    Registered<Picture::ILayersModel>::set(nullptr);
}

TEST_F(WaterColorLayerTest, ClassicRedrawTurnsDensitiesIntoPixels) {
    active_brush().bdef.pen_type = 22; // a classic watercolour method
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    // Paper dye at (0, 0), suspended dye at (0, 1); (0, 2) holds nothing.
    const uint32_t paper[1] = {dyePixel::StoreLimit(1023, 0, 0)};
    const uint32_t sus[1] = {dyePixel::StoreLimit(0, 0, 2000)};
    ASSERT_TRUE(tile_store::put_row(l->paper_dye(), 0, 0, 1, paper));
    ASSERT_TRUE(tile_store::put_row(l->sus_dye(), 0, 1, 1, sus));
    const Rect area{0, 0, 1, 3};
    l->draw_R(active_brush().bdef, &area, false);
    uint32_t px[4] = {};
    ASSERT_TRUE(tile_store::get_row(l->image(), 0, 0, 4, px));
    const uint8_t* dtab = water_color_layer::dtab;
    EXPECT_EQ(px[0], uint32_t(dtab[1023]) << 16 | 0xFFFFu) << "opaque: transparency byte 0";
    EXPECT_EQ(px[1], 0x00FFFF00u | dtab[1023]);
    EXPECT_EQ(px[2], 0xFFFFFFFFu) << "pure white is written transparent";
    EXPECT_EQ(px[3], 0xFFFFFFFFu) << "outside the area: untouched";
    // An area wholly outside the layer writes nothing.
    ASSERT_TRUE(tile_store::put_row(l->paper_dye(), 5, 5, 1, paper));
    const Rect outside{300, 300, 310, 310};
    l->draw_R(active_brush().bdef, &outside, false);
    ASSERT_TRUE(tile_store::get_row(l->image(), 5, 5, 1, px));
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
}

TEST_F(WaterColorLayerTest, RowsPastTheEdgesAreClipped) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    std::vector<uint32_t> in(20);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint32_t(i);
    struct Case {
        int16_t row, column, count;
        int first_written, written;
        uint32_t first_value;
    };
    const Case cases[] = {
        {-1, 0, 20, 0, 0, 0},   // above the layer
        {240, 0, 20, 0, 0, 0},  // below it
        {3, -10, 20, 0, 10, 10}, // starts left of it: the 11th pixel lands at 0
        {4, 230, 20, 230, 10, 0}, // runs past the right edge
        {5, -20, 20, 0, 0, 0},  // ends at column 0
    };
    for (const Case& k : cases) {
        std::vector<uint32_t> before = Plane(l->image(), 240, 240);
        l->put_extended(l->image(), k.row, k.column, k.count, in.data());
        std::vector<uint32_t> after = Plane(l->image(), 240, 240);
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
        // Writing 0 over the fill counts as a change, so the expected count
        // is the number of pixels written.
        EXPECT_EQ(changed, k.written) << "row " << k.row << " column " << k.column;
        if (k.written > 0)
            EXPECT_EQ(after[size_t(k.row) * 240 + size_t(k.first_written)], k.first_value);
    }
}

// A store that cannot write one row of one plane, as a full one cannot.
class WetRefusedRowSurface : public Picture::IPaintSurface {
public:
    WetRefusedRowSurface(RIP::IPictureDatabase* plane, int row) : mPlane(plane), mRow(row) {}
    Picture::pixel_status write_row(RIP::IPictureDatabase* plane, int row, int column, int count, const uint32_t* src) override {
        if (plane != mPlane || row != mRow) return Picture::IPaintSurface::write_row(plane, row, column, count, src);
        note_failure(Picture::pixel_status::unwritable);
        return Picture::pixel_status::unwritable;
    }

private:
    RIP::IPictureDatabase* mPlane;
    int mRow;
};

// A redraw whose image rows cannot all be written draws the others and says
// so; the end of a stroke tells the user once, until a redraw succeeds.
TEST_F(WaterColorLayerTest, AnImageRowThatCannotBeWrittenIsTold) {
    active_brush().bdef.pen_type = 22; // a classic watercolour method
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    const uint32_t paper[1] = {dyePixel::StoreLimit(1023, 0, 0)};
    for (int y : {0, 1}) ASSERT_TRUE(tile_store::put_row(l->paper_dye(), y, 0, 1, paper));
    const Rect area{0, 0, 2, 1};
    WetRefusedRowSurface refusing(l->image(), 0);
    uint32_t px = 0;
    {
        orvella_test::ScopedSlot<Picture::PaintSurface> failing(&refusing);
        EXPECT_FALSE(l->draw_R(active_brush().bdef, &area, false));
    }
    ASSERT_TRUE(tile_store::get_row(l->image(), 1, 0, 1, &px));
    EXPECT_NE(px, 0xFFFFFFFFu) << "the row that could be written is drawn";
    EXPECT_TRUE(l->draw_R(active_brush().bdef, &area, false));

    l->dry = 0;
    l->delayed_diffusion = 1; // no tick at the end of the stroke
    l->wet_rect = area;
    const struct {
        bool refuse;
        size_t alerts;
    } strokes[] = {{true, 1}, {true, 1}, {false, 1}, {true, 2}};
    mAlerts.shown.clear();
    for (const auto& k : strokes) {
        std::optional<orvella_test::ScopedSlot<Picture::PaintSurface>> failing;
        if (k.refuse) failing.emplace(&refusing);
        WetStrokeOutput::get().stroke_ended(l);
        EXPECT_EQ(mAlerts.shown.size(), k.alerts);
    }
}

TEST_F(WaterColorLayerTest, ADryLayerTicksNothing) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    l->flow_type = kFlowLatticeWatercolor;
    Rect changed{1, 2, 3, 4};
    EXPECT_FALSE(l->suspension_loop(active_brush().bdef, &changed, false));
    EXPECT_EQ(changed.right - changed.left, 0);
    EXPECT_EQ(changed.bottom - changed.top, 0);
    EXPECT_EQ(l->flow_type, kFlowNone);
}

// A tick runs the simulation of the brush it is handed, whichever brush is
// chosen: a lattice watercolour brush's tick is a pass of the engine, a
// classic brush's tick the classic steps.
TEST_F(WaterColorLayerTest, ATickRunsForTheBrushItIsHanded) {
    for (const bool handedLattice : {true, false}) {
        SCOPED_TRACE(handedLattice);
        Zantiq::Orvella::BrushDef::BrushDefinition handed = active_brush().bdef; // lattice watercolour
        (handedLattice ? active_brush().bdef : handed).pen_type = 22;          // classic watercolour
        water_color_layer* l = Layer(240, 240);
        ASSERT_NE(l, nullptr);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        ASSERT_TRUE(e->IsReady(l->width, l->height, true));
        Wet(l, Rect{100, 100, 120, 120}, 1.0f, 0x10040100u);
        const uint64_t passes = e->m_PassCount;
        Rect changed{0, 0, 0, 0};
        ASSERT_TRUE(l->suspension_loop(handed, &changed, false));
        EXPECT_EQ(e->m_PassCount - passes, handedLattice ? 1u : 0u);
        EXPECT_EQ(l->flow_type == kFlowClassic, !handedLattice);
        DisposeDocument();
        LatticeBrush();
    }
}

// The idle tick follows the layer only after the steps that leave it
// flowing, told apart by their name codes: a stroke, an auto-painting stroke,
// a stroked selection and wetting the whole layer; any other step on the
// layer (an effect's pixels) stops it.
TEST_F(WaterColorLayerTest, TheIdleTickRunsOnlyAfterAFlowingStep) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    Picture::done_with_undo();
    active_brush().bdef.pen_type = 22; // classic watercolour
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const struct {
        short name_code;
        bool ticks;
    } steps[] = {{1, true}, {72, true}, {151, true}, {322, true}, {117, false}};
    for (const auto& k : steps) {
        SCOPED_TRACE(k.name_code);
        ASSERT_TRUE(init_floating_undo(c, l, false, k.name_code, nullptr, false));
        Wet(l, Rect{100, 100, 102, 102}, 2.0f, 0);
        Picture::done_with_undo();
        l->flow_type = kFlowClassic;
        l->delayed_diffusion = 0;
        const std::vector<uint32_t> before = Plane(l->water(), 240, 240);
        EXPECT_EQ(Wet::watercolour_idle_step(active_brush().bdef), k.ticks);
        EXPECT_EQ(Plane(l->water(), 240, 240) != before, k.ticks) << "a tick moves the water";
    }
}

// The ticks the layer's timer runs between strokes are recorded, one
// diffusion line a tick, so that a replay runs the same ticks; the tick a
// stroke's end runs itself is not, as the replayed stroke runs it again.
TEST_F(WaterColorLayerTest, TheTimersTicksAreRecordedAndTheStrokesOwnIsNot) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    Picture::done_with_undo();
    active_brush().bdef.pen_type = 22; // classic watercolour
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(init_floating_undo(c, l, false, 1, nullptr, false));
    Wet(l, Rect{100, 100, 104, 104}, 2.0f, 0);
    Picture::done_with_undo();
    l->flow_type = kFlowClassic;
    l->delayed_diffusion = 0;
    session_channel* recording = token_start(1, 0);
    recording->flags |= kChannelReceives;
    WetStrokeOutput::get().stroke_ended(l);
    for (int tick = 0; tick < 3; ++tick) ASSERT_TRUE(Wet::watercolour_idle_step(active_brush().bdef)) << tick;
    token_end(recording);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*recording->buffer);
    std::vector<int> tokens;
    for (int32_t at = 0; at + 8 <= channel_bytes_written(recording);) {
        tokens.push_back(bytes[at] << 8 | bytes[at + 1]);
        at += int32_t(uint32_t(bytes[at + 4]) << 24 | uint32_t(bytes[at + 5]) << 16 | uint32_t(bytes[at + 6]) << 8 |
                      bytes[at + 7]);
    }
    session_dispose(recording);
    EXPECT_EQ(tokens, (std::vector<int>{324, 324, 324}));
}

// A session's seed ("start_random", as a recording starts and as its line
// replays) starts the diffusion's table of draws again: whatever was drawn
// before, the draws after it are the same.
TEST_F(WaterColorLayerTest, ASessionsSeedStartsTheDiffusionsDrawsAgain) {
    RandomBuffer& table = RandomBuffer::instance();
    auto draws = [&table] {
        std::vector<float> v;
        for (int i = 0; i < 40; ++i) v.push_back(table.Next());
        return v;
    };
    Zantiq::Orvella::Script::ScriptRandomSources::get().restart(4321);
    const std::vector<float> first = draws();
    for (int i = 0; i < 777; ++i) (void)table.Next(); // a stroke's diffusion, a preview's
    table.Reset(99);
    Zantiq::Orvella::Script::ScriptRandomSources::get().restart(4321);
    EXPECT_EQ(draws(), first);
}

TEST_F(WaterColorLayerTest, ChangingSimulationFinishesTheOthersPaint) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    // Lattice paint stays while the brush is a lattice watercolour brush.
    l->SetFlowType(active_brush().bdef);
    EXPECT_EQ(l->flow_type, kFlowLatticeWatercolor);
    EXPECT_FALSE(l->CheckForWetMediaSwitch(active_brush().bdef, false));
    // A classic brush finalises it.
    active_brush().bdef.pen_type = 22;
    EXPECT_TRUE(l->CheckForWetMediaSwitch(active_brush().bdef, false));
    EXPECT_EQ(l->flow_type, kFlowNone);
    // Wet oil with an oil brush goes on, except after auto-painting when the
    // last step is not the auto-painter's.
    active_brush().bdef.pen_type = 30;
    l->flow_type = kFlowLatticeOil;
    EXPECT_FALSE(l->CheckForWetMediaSwitch(active_brush().bdef, false));
    Picture::done_with_undo();
    EXPECT_FALSE(l->CheckForWetMediaSwitch(active_brush().bdef, true)) << "the last step is a painting step";
    Picture::canvas::GetCanvasMainBuffer()->get_latest_commited_undo()->name_code = 72; // the auto-painter's
    EXPECT_TRUE(l->CheckForWetMediaSwitch(active_brush().bdef, true));
}

} // namespace
