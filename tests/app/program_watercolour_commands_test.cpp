// The watercolour layer's and the digital watercolour's commands in the
// started program without a window: the Layers menu's New Watercolor Layer,
// Dry Watercolor Layer, Wet Entire Watercolor Layer, Lift Canvas to
// Watercolor Layer, Dry Digital Watercolor and Diffuse Digital Watercolor and
// their script lines, each taken back by Undo; and the lines that find
// nothing to work on.
#include "app/shell.h"
#include "app/chosen_brush_door.h"
#include "commands/command_table.h"
#include "commands/palette_dispatch.h"
#include "platform/services/app_services.h"
#include "brush/engine/engine_context.h"
#include "brush/media/digital_wet.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "wet/water_color_layer.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_watercolour_commands_test {

uint32_t Dye(uint32_t r, uint32_t g, uint32_t b) { return r << 20 | g << 10 | b; }

class ProgramWatercolour : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        mSaved = active_brush().bdef;
        // A classic watercolour brush: drying and wetting act on the layer's
        // own planes (a lattice brush finishes the lattice instead).
        active_brush().bdef.pen_type = 22;
        active_brush().bdef.dab_type = 0;
        active_brush().bdef.wetness = 1.0f;
    }
    void TearDown() override {
        active_brush().bdef = mSaved;
        DocumentProgramTest::TearDown();
    }
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    water_color_layer* Current() { return as_water_color_layer(doc->selected_cruiser); }

    // One cell of a layer plane at canvas (x, y).
    static uint32_t Cell(water_color_layer* l, RIP::IPictureDatabase* db, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(db, y - l->v, x - l->h, 1, &v));
        return v;
    }
    static void SetCell(water_color_layer* l, RIP::IPictureDatabase* db, int x, int y, uint32_t v) {
        ASSERT_TRUE(tile_store::put_row(db, y - l->v, x - l->h, 1, &v));
    }
    static uint32_t WaterBits(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    }
    // Settled pigment at (10, 10); pigment suspended in water at (11, 10),
    // as strokes leave them.
    static void Paint(water_color_layer* l) {
        SetCell(l, l->paper_dye(), 10, 10, Dye(300, 0, 0));
        SetCell(l, l->sus_dye(), 11, 10, Dye(0, 400, 0));
        SetCell(l, l->water(), 11, 10, WaterBits(0.5f));
        l->dry = 0;
    }
    struct Cells {
        uint32_t paper[2], sus[2], water[2];
        bool operator==(const Cells&) const = default;
    };
    static Cells Look(water_color_layer* l) {
        Cells c{};
        for (int i = 0; i < 2; ++i) {
            c.paper[i] = Cell(l, l->paper_dye(), 10 + i, 10);
            c.sus[i] = Cell(l, l->sus_dye(), 10 + i, 10);
            c.water[i] = Cell(l, l->water(), 10 + i, 10);
        }
        return c;
    }
    uint32_t CanvasAt(int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &v));
        return v;
    }

    // The document as its layers composite, row by row.
    std::vector<uint32_t> Composite() {
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height));
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        layers.composite_start();
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(layers.pb_get_composited(doc, y, 0, doc->width, out.data() + size_t(y) * size_t(doc->width)));
        for (uint32_t& p : out) p &= 0x00FFFFFFu;
        return out;
    }
    uint32_t CanvasWord(size_t i) {
        return CanvasAt(int(i % size_t(doc->width)), int(i / size_t(doc->width))) & 0x00FFFFFFu;
    }
    static int Lightness(uint32_t rgb) { return int((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3; }

    BrushDef::BrushDefinition mSaved;
};

TEST_F(ProgramWatercolour, MenuDriesAndWetsTheLayerEachUndoneByUndo) {
    ASSERT_EQ(Command("MenuLayers|New_Watercolor_Layer"), "");
    water_color_layer* l = Current();
    ASSERT_NE(l, nullptr) << "the new layer is current";
    Paint(l);
    const Cells painted = Look(l);
    const int steps = Steps();

    // The menu item dries the layer into the canvas: the settled and the
    // suspended pigment both show there, in one step.
    ASSERT_EQ(Command("MenuLayers|Dry_Watercolor_Layer"), "");
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(doc->children.next, &doc->children) << "the layer is gone into the canvas";
    EXPECT_NE(CanvasAt(10, 10) & 0x00FFFFFFu, 0x00FFFFFFu) << "the settled pigment";
    EXPECT_NE(CanvasAt(11, 10) & 0x00FFFFFFu, 0x00FFFFFFu) << "the suspended pigment, settled";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(w_to_utf8(undo_entry_name(doc->get_latest_commited_undo())), "Dry Watercolour Layer");
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    l = Current();
    ASSERT_NE(l, nullptr) << "undo gives the wet layer back";
    EXPECT_TRUE(Look(l) == painted);
    EXPECT_EQ(CanvasAt(11, 10) & 0x00FFFFFFu, 0x00FFFFFFu);

    // The drying alone (its script line) keeps the layer.
    ASSERT_EQ(Play("dry.txt", "dry_water_color_layer\n"), "");
    EXPECT_EQ(l->dry, 1);
    const Cells dried = Look(l);
    EXPECT_EQ(dried.paper[0], Dye(300, 0, 0)) << "settled pigment is kept";
    EXPECT_EQ(dried.paper[1], Dye(0, 400, 0)) << "the suspended pigment settles";
    EXPECT_EQ(dried.sus[1], 0u);
    EXPECT_EQ(dried.water[1], 0u);
    uint32_t shown = 0;
    ASSERT_TRUE(tile_store::get_row(l->image(), 10 - l->v, 11 - l->h, 1, &shown));
    EXPECT_NE(shown & 0x00FFFFFFu, 0x00FFFFFFu) << "the image shows the dried pigment";
    EXPECT_EQ(Steps(), steps + 1);

    ASSERT_EQ(Command("MenuLayers|Wet_Entire_WC_Layer"), "");
    EXPECT_EQ(l->dry, 0);
    const Cells wet = Look(l);
    EXPECT_EQ(wet.sus[0], Dye(300, 0, 0)) << "the paper pigment is lifted";
    EXPECT_EQ(wet.sus[1], Dye(0, 400, 0));
    EXPECT_EQ(wet.paper[0], 0u);
    EXPECT_NE(wet.water[0], 0u) << "pigmented pixels are wet";
    EXPECT_EQ(Steps(), steps + 2);

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(Look(l) == dried);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(Look(l) == painted);
}

// Layers > Dry Watercolor Layer after a lattice wash that is still wet: the
// paint settles as it shows, nowhere lighter, and the layer dries into the
// canvas, all in one undo step that gives the wet layer back.
TEST_F(ProgramWatercolour, DryingAWetWashSettlesItIntoTheCanvasInOneStep) {
    active_brush().bdef = mSaved;
    // Two strokes of the shipped lattice wash, the first flowing longer.
    const auto stroke = [](int y, int time) {
        std::string s = "stroke_start\n";
        for (int i = 0; i < 16; ++i)
            s += "pnt x " + std::to_string(40 + 12 * i) + ".0 y " + std::to_string(y + (i % 5) * 3) + ".0 time " +
                 std::to_string(time + i) + " prs 1.0\n";
        return s + "stroke_end\n";
    };
    std::string wash = "is_orvella_3\nscript_version_number version 1\ncreate_new_water_color_layer\n"
                       "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Lattice Wash\"\n" +
                       stroke(60, 100);
    for (int i = 0; i < 8; ++i) wash += "diffuse_water_color_layer\n";
    wash += stroke(140, 300) + "diffuse_water_color_layer\n";
    ASSERT_EQ(shell->handle({"play", scratch.write("wash.txt", wash)}), "");
    water_color_layer* l = Current();
    ASSERT_NE(l, nullptr);
    const std::vector<uint32_t> wet = Composite();
    const int steps = Steps();

    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        ASSERT_EQ(Command("MenuLayers|Dry_Watercolor_Layer"), "");
        recorded = recording.text();
    }
    EXPECT_EQ(recorded, "dry_water_color_layer\ndrop_command\n");
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    EXPECT_EQ(doc->children.next, &doc->children) << "the layer dried into the canvas";
    const std::vector<uint32_t> dried = Composite();
    ASSERT_EQ(dried.size(), wet.size());
    int lighter = 0, darker = 0, painted = 0;
    for (size_t i = 0; i < wet.size(); ++i) {
        if (Lightness(wet[i]) < 250) ++painted;
        if (Lightness(dried[i]) > Lightness(wet[i]) + 3) ++lighter;
        if (Lightness(dried[i]) < Lightness(wet[i]) - 3) ++darker;
    }
    ASSERT_GT(painted, 1000) << "the wash shows";
    EXPECT_EQ(lighter, 0) << "no part of the wash lightens as it dries";
    EXPECT_EQ(darker, 0) << "the wash dries as it showed";
    for (size_t i = 0; i < wet.size(); ++i)
        if (Lightness(wet[i]) < 250) {
            EXPECT_LT(Lightness(CanvasWord(i)), 250) << "the canvas holds the paint";
            break;
        }

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_NE(Current(), nullptr) << "undo gives the layer back";
    EXPECT_EQ(Composite(), wet);
    EXPECT_EQ(Steps(), steps);

    // The recorded lines played do the same.
    ASSERT_EQ(Play("recorded.txt", recorded), "");
    EXPECT_EQ(doc->children.next, &doc->children);
    EXPECT_EQ(Composite(), dried);
}

TEST_F(ProgramWatercolour, ScriptLinesMakeDryWetAndDiffuseTheLayer) {
    ASSERT_EQ(Play("make.txt", "create_new_water_color_layer\n"), "");
    water_color_layer* l = Current();
    ASSERT_NE(l, nullptr);
    Paint(l);
    const Cells painted = Look(l);
    ASSERT_EQ(Play("dry.txt", "dry_water_color_layer\n"), "");
    EXPECT_EQ(l->dry, 1);
    EXPECT_EQ(Look(l).paper[1], Dye(0, 400, 0));
    // A dry layer is not diffused: it only forgets its simulation.
    l->flow_type = kFlowClassic;
    ASSERT_EQ(Play("diffuse.txt", "diffuse_water_color_layer\n"), "");
    EXPECT_EQ(l->flow_type, kFlowNone);
    ASSERT_EQ(Play("wet.txt", "wet_entire_water_color_layer\n"), "");
    EXPECT_EQ(l->dry, 0);
    EXPECT_EQ(Look(l).sus[0], Dye(300, 0, 0));
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(Look(l) == painted);
    // Anything after a keyword is refused and changes nothing.
    const int steps = Steps();
    EXPECT_NE(Play("extra.txt", "dry_water_color_layer now\n"), "");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramWatercolour, LiftingTheCanvasMovesItIntoANewLayerUndoneInOneStep) {
    const uint32_t red = 0x00FF0000u;
    ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), 20, 30, 1, &red));
    const uint32_t before = CanvasAt(30, 20);
    ASSERT_EQ(Command("MenuLayers|Lift_Canvas_To_WC_Layer"), "");
    water_color_layer* l = Current();
    ASSERT_NE(l, nullptr) << "a watercolour layer is made to take the canvas";
    const int16_t* atab = water_color_layer::atab;
    ASSERT_NE(atab, nullptr);
    EXPECT_EQ(Cell(l, l->paper_dye(), 30, 20), Dye(uint32_t(atab[255]), uint32_t(atab[0]), uint32_t(atab[0])));
    EXPECT_EQ(CanvasAt(30, 20) & 0x00FFFFFFu, 0x00FFFFFFu) << "the canvas is left white";
    EXPECT_EQ(CanvasAt(30, 20) >> 24, before >> 24) << "its transparency byte is kept";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(CanvasAt(30, 20), before);
    EXPECT_EQ(Cell(l, l->paper_dye(), 30, 20), 0u) << "the layer gives the pigment back";

    // The script line loads into the current watercolour layer.
    ASSERT_EQ(Play("load.txt", "load_background_into_water_color_layer\n"), "");
    EXPECT_EQ(Current(), l);
    EXPECT_EQ(Cell(l, l->paper_dye(), 30, 20), Dye(uint32_t(atab[255]), uint32_t(atab[0]), uint32_t(atab[0])));
}

// A stroke of a digital watercolour variant on the canvas.
std::string Wash() {
    std::string stroke = "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Soft Wash\"\nstroke_start\n";
    for (int i = 0; i < 30; ++i)
        stroke += "pnt x " + std::to_string(40 + 4 * i) + ".0 y " + std::to_string(60 + i) + ".0 time " +
                  std::to_string(100 + i) + " prs 0.8\n";
    return stroke + "stroke_end\n";
}

TEST_F(ProgramWatercolour, DigitalWatercolourDriesAndDiffusesUndoneByUndo) {
    const std::vector<uint32_t> blank = Read(doc);
    ASSERT_EQ(Play("wash.txt", Wash()), "");
    ASSERT_NE(doc->digital_wet, nullptr) << "the wash leaves wet paint on the canvas";
    ASSERT_FALSE(doc->digital_wet->AllDry());

    const int steps = Steps();
    ASSERT_EQ(Command("MenuLayers|Diffuse_Digital_WC"), "");
    EXPECT_GE(Steps(), steps + 1);
    const int diffused = Steps();
    const std::vector<uint32_t> wet = Read(doc);
    ASSERT_EQ(Command("MenuLayers|Dry_Digital_Watercolor"), "");
    EXPECT_TRUE(doc->digital_wet->AllDry());
    EXPECT_EQ(Steps(), diffused + 1);
    EXPECT_NE(Read(doc), blank) << "the dried paint is in the canvas";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(Read(doc), wet);

    // The script lines: "diffuse" and "dry" on the wet paint.
    doc->digital_wet->is_dry = false;
    EXPECT_EQ(Play("diffuse.txt", "diffuse\n"), "");
    EXPECT_EQ(Play("dry.txt", "dry\n"), "");
    EXPECT_TRUE(doc->digital_wet->AllDry());
}

// An operation that needs dry paint asks through the program's media state;
// agreed, the paint is dried into the canvas and its wet state goes.
TEST_F(ProgramWatercolour, OperationsNeedingDryPaintAskFirst) {
    ASSERT_EQ(Play("wash.txt", Wash()), "");
    ASSERT_NE(doc->digital_wet, nullptr);
    alerts.texts.clear();
    bool ask = true;
    Registered<Picture::IMediaState>::get().dry_digital_wet_dialog(doc, ask, false);
    EXPECT_TRUE(ask) << "the first button agrees";
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("must be dried first"), std::string::npos) << alerts.texts[0];
    EXPECT_EQ(doc->digital_wet, nullptr);
}

// With no wet paint the digital watercolour's lines say so, change nothing
// and leave no undo step; the menu items are disabled.
TEST_F(ProgramWatercolour, DigitalWatercolourLinesWithoutWetPaintFailAndSaySo) {
    ASSERT_EQ(doc->digital_wet, nullptr);
    const std::vector<uint32_t> before = Read(doc);
    const int steps = Steps();
    for (const char* line : {"dry\n", "diffuse\n"}) {
        SCOPED_TRACE(line);
        alerts.texts.clear();
        (void)Play("nothing.txt", line);
        ASSERT_FALSE(alerts.texts.empty()) << "the line is refused with a message";
        EXPECT_NE(alerts.texts.front().find("no wet digital watercolour"), std::string::npos) << alerts.texts.front();
    }
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    for (const char* key : {"MenuLayers|Dry_Digital_Watercolor", "MenuLayers|Diffuse_Digital_WC"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(Command(key), "") << "the item is disabled";
        EXPECT_EQ(Steps(), steps);
    }
}

// The commands the program's callers run get the shell's brush session (a
// watercolour command reads the brush to choose what to dry): a socket
// request, the application services, a palette's dispatch, and the command
// host the menus and buttons ask.
std::vector<CMDParams> gHandedRuns;
TEST_F(ProgramWatercolour, TheShellsCallersHandItsBrushSession) {
    namespace App = Zantiq::Orvella::App;
    const char* const key = "MenuLayers|Dry_Watercolor_Layer";
    UIITEM_DATA* row = Zantiq::Orvella::Commands::CommandTable::instance().find(key, true);
    ASSERT_NE(row, nullptr);
    const UIITEM_DATA own = *row;
    ASSERT_TRUE(attach_command(key, [](const CMDParams& p) { gHandedRuns.push_back(p); },
                               [](CMDUpdateParams&) { return true; }));
    struct Case {
        const char* caller;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"request", [&] { EXPECT_EQ(Command(key), ""); }},
        {"services", [&] { EXPECT_TRUE(_AppServices()->execute_command(key, "")); }},
        {"palette", [&] { function_dispatcher(key, nullptr, 0, 0); }},
        {"host", [&] { EXPECT_TRUE(execute_command(std::string(key), CMDParams(0, 0, key, "", key,
                                                                            Zantiq::Orvella::Commands::CommandHost().BrushToHand()))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        gHandedRuns.clear();
        c.run();
        ASSERT_EQ(gHandedRuns.size(), 1u);
        EXPECT_EQ(gHandedRuns[0].brush, &App::brush_session());
    }
    ASSERT_TRUE(attach_command(key, own.handler, own.update));
}

} // namespace program_watercolour_commands_test
