// Watercolour on five velocities in the started program: a script makes a
// watercolour layer, picks the shipped Fast Wash (lattice watercolour with
// accurate diffusion off), paints a stroke and ticks the layer; the water
// flows on the five-velocity lattice and the layer's pixels change from tick
// to tick, and differ from those of Lattice Wash, the same variant with
// accurate diffusion on.
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "wet/lattice_engine.h"
#include "wet/water_color_layer.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_five_velocity_flow_test {

class ProgramFiveVelocityFlow : public app_test::DocumentProgramTest {
protected:
    // A stroke of a Digital Watercolor variant on a new
    // watercolour layer.
    static std::string Stroke(const char* variant) {
        std::string s = "create_new_water_color_layer\n";
        s += std::string("variant \"Orvella Brushes\" \"Digital Watercolor\" \"") + variant + "\"\n";
        s += "stroke_start\n";
        for (int i = 0; i < 16; ++i)
            s += "pnt x " + std::to_string(40 + 10 * i) + ".0 y " + std::to_string(60 + (i % 5) * 4) + ".0 time " +
                 std::to_string(100 + i) + " prs 1.0\n";
        return s + "stroke_end\n";
    }
    // Plays `lines` as a script of the version shipped variants are named in.
    std::string PlayScript(const std::string& name, const std::string& lines) {
        return shell->handle({"play", scratch.write(name, "is_orvella_3\nscript_version_number version 1\n" + lines)});
    }
    static std::string Ticks(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "diffuse_water_color_layer\n";
        return s;
    }
    // What the program told the user, for a failure's message.
    std::string Said() const {
        std::string s;
        for (const std::string& t : alerts.texts) s += t + "; ";
        for (const std::string& t : reporter.lines) s += t + "; ";
        return s;
    }
    water_color_layer* Layer() { return as_water_color_layer(doc->selected_cruiser); }
    std::vector<uint32_t> LayerPixels() {
        water_color_layer* l = Layer();
        std::vector<uint32_t> out(size_t(l->width) * size_t(l->height));
        for (int y = 0; y < l->height; ++y)
            EXPECT_TRUE(tile_store::get_row(l->image(), y, 0, l->width, out.data() + size_t(y) * size_t(l->width)));
        return out;
    }
    // Whether the third water plane of both lattice states is empty (the
    // five-velocity pass never writes it) while the first holds water.
    bool FlowsOnFiveVelocities() {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        water_color_layer* l = Layer();
        bool third_empty = true, water = false;
        std::vector<uint32_t> row(size_t(l->width));
        for (LBM_Water* w : {e->m_Water, e->m_WaterNext})
            for (int y = 0; y < l->height; ++y) {
                EXPECT_TRUE(tile_store::get_row(w->plane(2), y, 0, l->width, row.data()));
                third_empty = third_empty && std::all_of(row.begin(), row.end(), [](uint32_t v) { return v == 0; });
                EXPECT_TRUE(tile_store::get_row(w->plane(0), y, 0, l->width, row.data()));
                water = water || std::any_of(row.begin(), row.end(), [](uint32_t v) { return v != 0; });
            }
        return third_empty && water;
    }
};

TEST_F(ProgramFiveVelocityFlow, AScriptFlowsWatercolourOnFiveVelocitiesAndThePixelsChange) {
    ASSERT_EQ(PlayScript("stroke.txt", Stroke("Fast Wash") + Ticks(2)), "") << Said();
    ASSERT_NE(Layer(), nullptr) << "the script made a watercolour layer";
    EXPECT_EQ(active_brush().bdef.diffuse_accurate, 0) << "Fast Wash diffuses without accuracy";
    EXPECT_EQ(active_brush().bdef.pen_type, 25) << "on the lattice";
    ASSERT_EQ(Layer()->dry, 0) << "the paint is still wet";
    EXPECT_TRUE(FlowsOnFiveVelocities());
    const std::vector<uint32_t> early = LayerPixels();
    const int painted = int(std::count_if(early.begin(), early.end(), [](uint32_t p) { return p != 0xFFFFFFFFu; }));
    EXPECT_GT(painted, 200) << "the stroke shows on the layer";
    ASSERT_EQ(PlayScript("ticks.txt", Ticks(6)), "");
    EXPECT_TRUE(Layer()->dry || FlowsOnFiveVelocities());
    const std::vector<uint32_t> later = LayerPixels();
    EXPECT_NE(early, later) << "the flow changed the pixels";

    // The same strokes and ticks with Lattice Wash flow on nine velocities
    // and leave other pixels.
    ASSERT_EQ(PlayScript("accurate.txt", Stroke("Lattice Wash") + Ticks(8)), "") << Said();
    EXPECT_EQ(active_brush().bdef.diffuse_accurate, 1);
    const std::vector<uint32_t> accurate = LayerPixels();
    EXPECT_NE(accurate, later) << "the lattice the brush chose made no difference";
}

} // namespace program_five_velocity_flow_test
