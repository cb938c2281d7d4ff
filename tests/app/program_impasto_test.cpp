// Impasto from the started program: the display switch, a lighting set by its
// script line, Clear Impasto from the menu and its script line, and the
// lighting saved in a native document and reopened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "commands/command_table.h"
#include "color/current_color.h"
#include "picture/canvas.h"
#include "picture/emap.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_impasto_test {

using app_test::DocumentProgramTest;

const char* const kLighting =
    "impasto_lighting amount 150 picture 4096 shine 2500 refl 0 exposure  1.000 nlights 2\n"
    "light brightness  1.500 conc 6 dir_x  0.600 dir_y -0.300 dir_z  0.700 red  1.000 green  0.700 blue  0.400\n"
    "light brightness  0.700 conc 20 dir_x -0.500 dir_y  0.500 dir_z  0.700 red  0.300 green  0.600 blue  1.000\n"
    "end_impasto_lighting\n";

class ProgramImpasto : public DocumentProgramTest {
protected:
    std::vector<uint32_t> Composite(Picture::canvas* c) {
        std::vector<uint32_t> out(size_t(c->width) * size_t(c->height));
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
                c, y, 0, c->width, out.data() + size_t(y) * c->width));
        return out;
    }
    // Raised paint: ridges across the canvas's depth plane.
    void Ridges(Picture::canvas* c) {
        ASSERT_TRUE(c->depth_db.valid());
        std::vector<uint32_t> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = 0x8000 + uint32_t(((x + y / 2) % 24) * 90);
            ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, c->width, row.data()));
        }
    }
    static std::vector<uint8_t> Record(const Picture::canvas* c) {
        Picture::packed_emap_impasto record;
        c->impasto->pack_values(&record);
        return std::vector<uint8_t>(record.bytes, record.bytes + Picture::packed_emap_impasto::kSize);
    }
};

TEST_F(ProgramImpasto, LightingShowsInTheCompositeClearsFlatAndTravelsInTheDocument) {
    // Paint of varied colours over the canvas.
    std::vector<uint32_t> row(size_t(doc->width));
    for (int y = 0; y < doc->height; ++y) {
        for (int x = 0; x < doc->width; ++x)
            row[size_t(x)] = uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 | uint32_t(60 + (x + y) % 120);
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    const std::vector<uint32_t> unlit = Composite(doc);

    ASSERT_EQ(Play("impasto_toggle visible 1\n"), "");
    ASSERT_TRUE(doc->impasto_enabled);
    ASSERT_NE(doc->impasto, nullptr);
    Ridges(doc);
    const std::vector<uint32_t> byDefault = Composite(doc);
    EXPECT_NE(byDefault, unlit) << "the ridges are lit";

    ASSERT_EQ(Play(kLighting), "");
    EXPECT_EQ(doc->impasto->num_illuminants, 2);
    EXPECT_EQ(doc->impasto->amount, 150);
    const std::vector<uint32_t> lit = Composite(doc);
    EXPECT_NE(lit, unlit);
    EXPECT_NE(lit, byDefault) << "the script's lights, not the default one";

    // Saved and reopened: the same lighting record, shown, and the same pixels.
    const std::vector<uint8_t> record = Record(doc);
    const std::string path = scratch.path() + "/impasto.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    ASSERT_NE(opened->impasto, nullptr);
    EXPECT_TRUE(opened->impasto_enabled);
    EXPECT_EQ(Record(opened), record);
    EXPECT_EQ(Composite(opened), lit);

    // Clear Impasto from the menu brings the reopened surface back flat, and so
    // does its script line.
    ASSERT_TRUE(execute_command("MenuCanvas|Clear_Impasto",
                                CMDParams(0, 0, "MenuCanvas|Clear_Impasto", "", "MenuCanvas|Clear_Impasto")));
    EXPECT_EQ(Composite(opened), unlit);
    Ridges(opened);
    EXPECT_EQ(Composite(opened), lit);
    ASSERT_EQ(Play("clear_impasto\n"), "");
    EXPECT_EQ(Composite(opened), unlit);

    // The display switch from the menu turns the light off and on again.
    Picture::canvas* shown = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(shown, nullptr);
    const bool before = shown->impasto_enabled;
    ASSERT_TRUE(execute_command("MenuOther|Toggle_Impasto",
                                CMDParams(0, 0, "MenuOther|Toggle_Impasto", "", "MenuOther|Toggle_Impasto")));
    EXPECT_NE(shown->impasto_enabled, before);
}

// A brush that paints depth and plows carries a well of depth that each dab
// tops up by the brush's depth: a played stroke over flat paper lays depth
// above the paper's, which the plowed paper alone could not.
TEST_F(ProgramImpasto, APlowingDepthBrushResaturatesItsWellAlongTheStroke) {
    ASSERT_EQ(Play("impasto_toggle visible 1\nvariant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"), "");
    ASSERT_TRUE(doc->depth_db.valid());
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.z_drawing_mask = 3; // colour and depth
    b.z_drawing_type = 1; // the pen's depth
    b.depth = 1.0f;
    b.plow = 0.5f;
    set_pen_type(Brush::ActiveBrushOwner::get()); // as the panel's change does
    std::ostringstream lines;
    lines << "stroke_start\n";
    for (int i = 0; i <= 50; ++i) lines << "pnt x " << 40 + 6 * i << ".0 y 100.0 time " << 100 + i << " prs 1.0\n";
    lines << "stroke_end\n";
    ASSERT_EQ(Play("stroke.txt", lines.str()), "");
    std::vector<uint32_t> row(size_t(doc->width));
    ASSERT_TRUE(tile_store::get_row(doc->depth_db.get(), 100, 0, doc->width, row.data()));
    // Flat paper is 32768; away from the stroke's ends (where the well is
    // still filling) the laid depth stands above it by the resaturation.
    EXPECT_EQ(row[20] & 0xFFFFu, 32768u) << "before the stroke";
    EXPECT_EQ(row[400] & 0xFFFFu, 32768u) << "after the stroke";
    for (int x = 100; x <= 300; x += 10) EXPECT_GT(int(row[size_t(x)] & 0xFFFFu), 32768 + 64) << x;
}

// Surface Lighting in the program without a window: the window cannot be
// shown, the user is told so, and the lighting the canvas has stays.
TEST_F(ProgramImpasto, SurfaceLightingWithoutAWindowIsToldAndKeepsTheLighting) {
    ASSERT_EQ(Play(kLighting), "");
    ASSERT_NE(doc->impasto, nullptr);
    const std::vector<uint8_t> record = Record(doc);
    alerts.texts.clear();
    (void)shell->handle({"command", "MenuCanvas|Surface_Lighting"});
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("could not be shown"), std::string::npos) << alerts.texts[0];
    EXPECT_EQ(Record(doc), record);
}


std::string StrokeAlong(int y, int x0, int x1) {
    std::ostringstream lines;
    lines << "stroke_start\n";
    for (int i = 0; i <= 40; ++i)
        lines << "pnt x " << x0 + (x1 - x0) * i / 40 << ".0 y " << y << ".0 time " << 100 + i << " prs 1.0\n";
    lines << "stroke_end\n";
    return lines.str();
}

// Watercolour strokes (their layer made by themselves), impasto on a layer
// of its own, then the impasto shown: the watercolour looks as it did (its
// layer's paper pigment is no relief), the impasto stands out with shadows
// that darken its paint but never to black, and depth shows as soon as it
// is painted even where a lighting was made before.
TEST_F(ProgramImpasto, ShownImpastoLightsItsPaintAndLeavesWatercolourAsItWas) {
    Zantiq::Orvella::Color::CurrentColor& colours = Zantiq::Orvella::Color::CurrentColor::instance();
    ASSERT_EQ(Play("variant \"Orvella Brushes\" \"Watercolor\" \"Watercolor Camel Hair\"\n"), "");
    colours.set_color_rgb(0x2A63B5u, true);
    ASSERT_EQ(Play("w.txt", StrokeAlong(60, 40, 300) + StrokeAlong(90, 40, 300)), "");
    ASSERT_EQ(Play("dry_water_color_layer\n"), "");
    const std::vector<uint32_t> watercolour = Composite(doc);
    // A lighting set before any depth, the display left off.
    ASSERT_EQ(Play(kLighting), "");
    ASSERT_NE(doc->impasto, nullptr);
    ASSERT_FALSE(doc->impasto_enabled);
    ASSERT_EQ(Composite(doc), watercolour);

    ASSERT_TRUE(execute_command("MenuLayers|New_Layer", CMDParams()));
    ASSERT_EQ(Play("variant \"Orvella Brushes\" \"Impasto\" \"Thick Impasto\"\n"), "");
    colours.set_color_rgb(0x2A63B5u, true);
    ASSERT_EQ(Play("i.txt", StrokeAlong(200, 40, 300)), "");
    EXPECT_TRUE(doc->impasto_enabled) << "depth shows as it is painted";
    ASSERT_EQ(Play("impasto_toggle visible 1\n"), "");
    const std::vector<uint32_t> shown = Composite(doc);

    const int w = doc->width;
    int changed = 0, black = 0, lit = 0;
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = shown[size_t(y) * w + x] & 0xFFFFFFu;
            if (y < 150 && p != (watercolour[size_t(y) * w + x] & 0xFFFFFFu)) ++changed;
            if (y >= 150 && p != 0xFFFFFFu) ++lit;
            if (y >= 150 && (p >> 16) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 0x20) ++black;
        }
    EXPECT_EQ(changed, 0) << "the watercolour keeps its look";
    EXPECT_GT(lit, 1000) << "the impasto stroke shows";
    EXPECT_EQ(black, 0) << "shadows darken the paint, never to black";
}

} // namespace program_impasto_test
