// Drying and wetting a whole watercolour layer: which pixels change and to
// what, the water wetting gives by grain and wetness, the layer's state
// afterwards, the undo step each leaves (and undoing it), and the layers
// left alone; and a new layer the lattice engine refuses leaves the layer
// tree and the undo list as they were.
#include "wet_fixture.h"

#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "layers/layers_model.h"
#include "picture/undo.h"
#include "support/current_brush.h"
#include "support/test_support.h"
#include "wet/lattice_grain.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

using WaterColorDryTest = WetTest;

uint32_t Dye(uint32_t r, uint32_t g, uint32_t b) { return r << 20 | g << 10 | b; }
float Water(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Every cell of the three planes, for comparing before and after.
struct Planes {
    std::vector<uint32_t> paper, sus, water;
    bool operator==(const Planes&) const = default;
};

class WetLayerTest : public WaterColorDryTest {
protected:
    void SetUp() override {
        WaterColorDryTest::SetUp();
        active_brush().bdef.pen_type = 22; // classic watercolour
        mLayer = Layer(240, 240);
        ASSERT_NE(mLayer, nullptr);
        Picture::done_with_undo();
    }
    void Put(int x, int y, uint32_t paper, uint32_t sus, float water) {
        const uint32_t w = float_bits(water);
        ASSERT_TRUE(tile_store::put_row(mLayer->paper_dye(), y, x, 1, &paper));
        ASSERT_TRUE(tile_store::put_row(mLayer->sus_dye(), y, x, 1, &sus));
        ASSERT_TRUE(tile_store::put_row(mLayer->water(), y, x, 1, &w));
    }
    Planes Read() {
        const int h = mLayer->height, w = mLayer->width;
        return Planes{Plane(mLayer->paper_dye(), h, w), Plane(mLayer->sus_dye(), h, w), Plane(mLayer->water(), h, w)};
    }
    size_t At(int x, int y) const { return size_t(y) * size_t(mLayer->width) + size_t(x); }
    int Steps() { return countqueue(&mCanvas->undo_queue); }
    short NewestCode() {
        Picture::undo_stack_entry* e = newest_undo_entry(mCanvas);
        return e ? e->name_code : short(-1);
    }
    water_color_layer* mLayer = nullptr;
};

// A paper whose grain is the same everywhere.
class EvenGrain : public ILatticeGrain {
public:
    explicit EvenGrain(uint8_t g) : grain(g) {}
    void paper_grain(int, int, int count, uint8_t* out) override { std::fill_n(out, count, grain); }
    uint8_t grain;
};

TEST_F(WetLayerTest, DryingSettlesThePigmentOfPixelsHoldingWater) {
    const struct {
        int x;
        uint32_t paper, sus;
        float water;
        uint32_t paper_after, sus_after;
        float water_after;
    } cases[] = {
        // Red 600 + 900 is held at 1023.
        {0, Dye(600, 0, 0), Dye(900, 0, 0), 0.5f, Dye(1023, 0, 0), 0, 0.0f},
        {1, Dye(1, 10, 0), Dye(2, 20, 5), 1.0f, Dye(3, 30, 5), 0, 0.0f},
        // Without water the suspended pigment stays where it is.
        {2, Dye(7, 7, 7), Dye(100, 0, 0), 0.0f, Dye(7, 7, 7), Dye(100, 0, 0), 0.0f},
        // Water alone is dried off.
        {3, 0, 0, 0.25f, 0, 0, 0.0f},
    };
    for (const auto& k : cases) Put(k.x, 5, k.paper, k.sus, k.water);
    const Planes before = Read();
    const int steps = Steps();
    mLayer->dry = 0;
    ASSERT_TRUE(water_color_layer::dry_water_color_layer(active_brush().bdef));
    const Planes after = Read();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        EXPECT_EQ(after.paper[At(k.x, 5)], k.paper_after);
        EXPECT_EQ(after.sus[At(k.x, 5)], k.sus_after);
        EXPECT_EQ(Water(after.water[At(k.x, 5)]), k.water_after);
    }
    EXPECT_EQ(mLayer->dry, 1);
    EXPECT_EQ(mLayer->wet_rect.top, 0);
    EXPECT_EQ(mLayer->wet_rect.left, 0);
    EXPECT_EQ(mLayer->wet_rect.bottom, mLayer->height);
    EXPECT_EQ(mLayer->wet_rect.right, mLayer->width);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestCode(), 321);
    // The image shows the settled pigment.
    uint32_t pixel = 0;
    ASSERT_TRUE(tile_store::get_row(mLayer->image(), 5, 0, 1, &pixel));
    const uint32_t blank = water_color_layer::dtab[0];
    EXPECT_EQ(pixel, uint32_t(water_color_layer::dtab[1023]) << 16 | blank << 8 | blank);

    Picture::undo(false);
    EXPECT_TRUE(Read() == before) << "undo gives back the water and the suspended pigment";
}

TEST_F(WetLayerTest, DryingALayerWithoutWaterStillLeavesAStepEachTime) {
    Put(4, 4, Dye(5, 5, 5), Dye(9, 0, 0), 0.0f);
    const Planes before = Read();
    const int steps = Steps();
    ASSERT_TRUE(water_color_layer::dry_water_color_layer(active_brush().bdef));
    ASSERT_TRUE(water_color_layer::dry_water_color_layer(active_brush().bdef));
    EXPECT_TRUE(Read() == before);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(NewestCode(), 321);
    EXPECT_EQ(mLayer->dry, 1);
}

TEST_F(WetLayerTest, WettingLiftsPaperPigmentUnderWaterByGrainAndWetness) {
    EvenGrain grain(255);
    orvella_test::ScopedSlot<LatticeGrain> paper(&grain);
    const struct {
        float wetness;
        uint8_t grain;
    } settings[] = {{1.0f, 255}, {0.5f, 100}, {0.0f, 255}};
    for (const auto& s : settings) {
        SCOPED_TRACE(s.wetness);
        active_brush().bdef.wetness = s.wetness;
        grain.grain = s.grain;
        Put(0, 7, Dye(10, 20, 30), Dye(1, 1, 1), 0.75f); // paper pigment: lifted, its water replaced
        Put(1, 7, 0, Dye(50, 0, 0), 0.5f);                // none: its suspension and water go
        const int steps = Steps();
        ASSERT_TRUE(water_color_layer::wet_entire_water_color_layer(active_brush().bdef));
        const Planes after = Read();
        EXPECT_EQ(after.sus[At(0, 7)], Dye(10, 20, 30));
        EXPECT_EQ(after.paper[At(0, 7)], 0u);
        EXPECT_EQ(after.water[At(0, 7)], float_bits(s.wetness * (float(s.grain) * 0.00392157f)));
        EXPECT_EQ(after.sus[At(1, 7)], 0u);
        EXPECT_EQ(after.water[At(1, 7)], 0u);
        EXPECT_EQ(mLayer->dry, 0);
        EXPECT_EQ(mLayer->wet_rect.bottom, mLayer->height);
        EXPECT_EQ(mLayer->wet_rect.right, mLayer->width);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(NewestCode(), 322);
    }
    // Full grain and wetness 1 give the float nearest 255 x 0.00392157, not 1.
    active_brush().bdef.wetness = 1.0f;
    grain.grain = 255;
    Put(2, 9, Dye(1, 0, 0), 0, 0.0f);
    ASSERT_TRUE(water_color_layer::wet_entire_water_color_layer(active_brush().bdef));
    const float w = Water(Read().water[At(2, 9)]);
    EXPECT_NE(w, 1.0f);
    EXPECT_FLOAT_EQ(w, 1.0000002384f);
}

TEST_F(WetLayerTest, WettingThenDryingAreEachUndoneInOneStep) {
    Put(3, 3, Dye(200, 100, 50), 0, 0.0f);
    Put(4, 3, Dye(1, 2, 3), Dye(4, 5, 6), 0.0f);
    const Planes start = Read();
    ASSERT_TRUE(water_color_layer::wet_entire_water_color_layer(active_brush().bdef));
    const Planes wet = Read();
    EXPECT_FALSE(wet == start);
    ASSERT_TRUE(water_color_layer::dry_water_color_layer(active_brush().bdef));
    // Dried again, the lifted pigment is back on the paper.
    EXPECT_EQ(Read().paper[At(3, 3)], Dye(200, 100, 50));
    Picture::undo(false);
    EXPECT_TRUE(Read() == wet);
    Picture::undo(false);
    EXPECT_TRUE(Read() == start);
}

TEST_F(WetLayerTest, LockedOrOtherLayersAreNeitherDriedNorWetted) {
    Put(0, 0, Dye(9, 9, 9), Dye(9, 0, 0), 1.0f);
    const Planes before = Read();
    const int steps = Steps();
    mLayer->flags |= Picture::kCruiserLocked;
    EXPECT_FALSE(water_color_layer::dry_water_color_layer(active_brush().bdef));
    EXPECT_FALSE(water_color_layer::wet_entire_water_color_layer(active_brush().bdef));
    mLayer->flags &= ~Picture::kCruiserLocked;
    mCanvas->selected_cruiser = nullptr; // the canvas itself is current
    EXPECT_FALSE(water_color_layer::dry_water_color_layer(active_brush().bdef));
    EXPECT_FALSE(water_color_layer::wet_entire_water_color_layer(active_brush().bdef));
    EXPECT_TRUE(Read() == before);
    EXPECT_EQ(Steps(), steps);
}

// A new layer for a lattice watercolour brush that the engine cannot take
// (a layer of whole tiles taller than its wet-area arrays hold rows) is
// refused before it is placed in the tree or recorded for undo.
TEST_F(WaterColorDryTest, ANewLayerTheEngineRefusesLeavesTreeAndUndoAlone) {
    ASSERT_TRUE(Layers::composite_init());
    Picture::canvas* c = Document(16360, 240);
    ASSERT_NE(c, nullptr);
    const int steps = countqueue(&c->undo_queue);
    ASSERT_EQ(active_brush().bdef.pen_type, 25);
    EXPECT_EQ(water_color_layer::Create(active_brush().bdef, c, true, false, nullptr), nullptr);
    EXPECT_TRUE(emptyqueue(&c->children));
    EXPECT_EQ(countqueue(&c->undo_queue), steps);
    EXPECT_EQ(c->selected_cruiser, nullptr);
    // A size the engine takes makes the layer, current and undoable.
    DisposeDocument();
    Picture::canvas* small = Document(240, 240);
    water_color_layer* l = water_color_layer::Create(active_brush().bdef, small, true, false, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(small->selected_cruiser, l);
    EXPECT_EQ(countqueue(&small->undo_queue), 1);
    Registered<Picture::ILayersModel>::set(nullptr);
}

// The wet state a layer takes from its water (after a document is read or
// an undo exchanged its planes): the rectangle around every pixel holding
// water, across tiles; water that is not above zero counts as dry.
TEST_F(WaterColorDryTest, WetStateIsTakenFromTheWater) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<std::tuple<int, int, float>> water; // x, y, amount
        Rect wet;
        int dry, flow_before, flow_after;
    } cases[] = {
        {"no water", {}, {32767, 32767, -32768, -32768}, 1, kFlowClassic, kFlowNone},
        {"one pixel", {{5, 7, 0.5f}}, {7, 5, 8, 6}, 0, kFlowNone, kFlowClassic},
        {"pixels in two tiles", {{5, 7, 0.5f}, {300, 250, 0.01f}, {100, 20, 1.0f}}, {7, 5, 251, 301}, 0,
         kFlowNone, kFlowClassic},
        {"the last pixel", {{479, 299, 2.0f}}, {299, 479, 300, 480}, 0, kFlowClassic, kFlowClassic},
        {"negative and not a number", {{5, 7, -0.5f}, {9, 9, nan}, {10, 10, -0.0f}}, {32767, 32767, -32768, -32768},
         1, kFlowClassic, kFlowNone},
    };
    water_color_layer* l = Layer(300, 480);
    ASSERT_NE(l, nullptr);
    const std::vector<uint32_t> dryRow(size_t(l->width), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int y = 0; y < l->height; ++y) ASSERT_TRUE(tile_store::put_row(l->water(), y, 0, l->width, dryRow.data()));
        for (const auto& [x, y, amount] : c.water) {
            const uint32_t bits = float_bits(amount);
            ASSERT_TRUE(tile_store::put_row(l->water(), y, x, 1, &bits));
        }
        l->dry = uint8_t(1 - c.dry);
        l->wet_rect = Rect{0, 0, 1, 1};
        l->flow_type = c.flow_before;
        l->TakeWetStateFromWater();
        EXPECT_EQ(l->dry, c.dry);
        EXPECT_EQ(l->wet_rect.top, c.wet.top);
        EXPECT_EQ(l->wet_rect.left, c.wet.left);
        EXPECT_EQ(l->wet_rect.bottom, c.wet.bottom);
        EXPECT_EQ(l->wet_rect.right, c.wet.right);
        EXPECT_EQ(l->flow_type, c.flow_after);
    }
}

} // namespace
