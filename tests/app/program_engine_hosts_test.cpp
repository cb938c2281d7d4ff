// What the brush engine asks of the started program while it paints: the
// origin of the layer an airbrush paints into, the installed paper's grain
// under diffusing watercolour, the redraw and busy cursor of a diffusion,
// and the straight-line strokes of the brush tool; and what a plug-in
// module the program loads asks of it through the art suites. The paper a
// diffusion or a plug-in reads lies at the current document's origin,
// whichever picture of another document a stroke painted last.
#include "../commands/quiet_palette_object.h"
#include "brush/engine/engine_context.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/types/paper.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "plugins/host/art_material_suite.h"
#include "plugins/host/plugin_registry.h"
#include "program_fixture.h"
#include "tools/navigation_tools.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_engine_hosts_test {

namespace Tools = Zantiq::Orvella::Tools;

// A slider of the brush panels as the palette dispatcher reads it.
class SettledSlider : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    int fixed = 0;
};

// A check box of the brush panels as the palette dispatcher reads it.
class CheckBox : public orvella_test::QuietPaletteObject<> {
public:
    bool HasBool() override { return true; }
    bool GetBool() override { return on; }
    bool on = false;
};

class ProgramEngineHosts : public app_test::DocumentProgramTest {
protected:
    // A white document of 240 x 160 in front.
    void NewDocument() {
        ASSERT_EQ(Play("new.txt",
                       "new_3 \"Hosts\" width 240 height 160 resolution   72.00000 width_unit 1 "
                       "height_unit 1 resolution_unit 1 paper_color red 255 green 255 blue 255 "
                       "movie 0 frames 1\n"),
                  "");
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, nullptr);
    }
    // A new layer, its corner moved to (dh, dv) of the canvas.
    Picture::layer* NewOffsetLayer(short dh, short dv) {
        EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        if (l == nullptr) return nullptr;
        l->h = dh;
        l->v = dv;
        OffsetRect(&l->bounds, short(dh - l->bounds.left), short(dv - l->bounds.top));
        return l;
    }
    // A played stroke of a shipped variant along the row y, from x0 to x1,
    // a point every four pixels.
    // The settings lines play after the variant is chosen (no category: the
    // current variant); a tilt (0 the pen
    // upright, 1 flat) goes with every point.
    std::string StraightStroke(const std::string& category, const std::string& variant, int y, int x0, int x1,
                               const std::string& settings = "", const char* tilt = nullptr) {
        std::ostringstream lines;
        if (!category.empty())
            lines << "variant \"Orvella Brushes\" \"" << category << "\" \"" << variant << "\"\n";
        lines << settings << "start_random 11 11\nstroke_start\n";
        for (int x = x0, t = 100; x <= x1; x += 4, ++t) {
            lines << "pnt x " << x << ".0 y " << y << ".0 time " << t << " prs 0.8";
            if (tilt) lines << " tlt " << tilt << " brg 0.0";
            lines << "\n";
        }
        lines << "stroke_end\n";
        return Play("stroke.txt", lines.str());
    }
    // A control of the brush panels reporting a 16.16 value to its function.
    static void Report(const char* function, int fixed) {
        SettledSlider control;
        control.fixed = fixed;
        function_dispatcher(function, &control, 0, 0);
    }
    // The rows of column x holding anything but white.
    int PaintedRows(const std::vector<uint32_t>& pixels, int x) const {
        int rows = 0;
        for (int y = 0; y < doc->height; ++y)
            rows += (pixels[size_t(y) * size_t(doc->width) + size_t(x)] & 0x00FFFFFFu) != 0x00FFFFFFu;
        return rows;
    }
    // What shows: the document's composite, layers included.
    std::vector<uint32_t> Composite() {
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
                doc, y, 0, doc->width, out.data() + size_t(y) * doc->width));
        return out;
    }
    // The wet paint of the canvas's wet plane, row by row; empty without one.
    std::vector<uint32_t> WetPlane() {
        if (!doc->wet_db.valid()) return {};
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(tile_store::get_row(doc->wet_db.get(), y, 0, doc->width, out.data() + size_t(y) * doc->width));
        return out;
    }
    // The Diffuse command on the paper named, what the wet plane then holds.
    std::vector<uint32_t> DiffusedOn(const std::string& paper) {
        EXPECT_EQ(Play("paper.txt", "texture \"Orvella Papers\" \"" + paper + "\"\n"), "");
        EXPECT_EQ(shell->handle({"command", "MenuLayers|Diffuse_Digital_WC"}), "");
        return WetPlane();
    }
    // The first and last columns of a composite holding anything but white.
    std::pair<int, int> PaintedColumns(const std::vector<uint32_t>& pixels) const {
        int first = doc->width, last = -1;
        for (int y = 0; y < doc->height; ++y)
            for (int x = 0; x < doc->width; ++x)
                if ((pixels[size_t(y) * size_t(doc->width) + size_t(x)] & 0x00FFFFFFu) != 0x00FFFFFFu) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
};

// An airbrush on a layer moved away from the canvas's corner sprays inside
// the selection where the selection shows on the canvas, not where it would
// lie had the layer its corner at the canvas's.
TEST_F(ProgramEngineHosts, AnAirbrushOnAnOffsetLayerKeepsToTheSelectionOnTheCanvas) {
    NewDocument();
    ASSERT_NE(NewOffsetLayer(40, 20), nullptr);
    ASSERT_EQ(Play("rect.txt", "rectangle_selection top 40 left 60 bottom 120 right 150\n"), "");
    // Canvas columns 20 to 236, that is layer columns -20 to 196.
    ASSERT_EQ(StraightStroke("Soft Airbrushes", "Broad Airbrush", 80, 20, 236), "");
    const auto [first, last] = PaintedColumns(Composite());
    ASSERT_LE(first, last) << "the airbrush painted nothing";
    EXPECT_GE(first, 60);
    EXPECT_LT(last, 150);
    // Paint reaches close to both edges of the selection.
    EXPECT_LT(first, 80);
    EXPECT_GE(last, 130);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Wet digital watercolour spreads along the grain of the paper the user
// installed: the same wet stroke diffused on two papers spreads two ways,
// and on the same paper the same way each time.
TEST_F(ProgramEngineHosts, DiffusionFollowsTheInstalledPapersGrain) {
    NewDocument();
    ASSERT_EQ(StraightStroke("Digital Watercolor", "Soft Wash", 80, 30, 210), "");
    ASSERT_EQ(Play("diffusion.txt", "post_diffuse_slider 6.0\n"), "");
    const std::vector<uint32_t> wet = WetPlane();
    ASSERT_FALSE(wet.empty()) << "the stroke laid no wet paint";
    const std::vector<uint32_t> laid = DiffusedOn("Laid Lines");
    ASSERT_NE(laid, wet) << "the diffusion moved no paint";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(WetPlane(), wet);
    const std::vector<uint32_t> cotton = DiffusedOn("Cotton Weave");
    EXPECT_NE(cotton, laid);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(DiffusedOn("Laid Lines"), laid);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The Diffuse command and a plug-in's paper read the grain where the current
// document's strokes lay it: a stroke painted meanwhile on a layer of another
// document (its corner 50 by 40 pixels into that document), whether that
// document stays open, loses the layer or is closed (the layer freed), moves
// neither, and a program that never painted there diffuses the same.
TEST_F(ProgramEngineHosts, DiffusionAndPluginPaperLieAtTheDocumentsOriginAfterAStrokeOnALayerElsewhere) {
    const XqzRect area{10, 20, 70, 220};
    const int width = area.right - area.left, height = area.bottom - area.top;
    auto pluginPaper = [&] {
        std::vector<uint8_t> grain(size_t(width) * size_t(height), 0xAB);
        AM1Data request{area, grain.data()};
        EXPECT_EQ(Zantiq::Orvella::Plugins::Host::art_material_suite_functions().GetPaper(&request), kXqzNoError);
        return grain;
    };
    // A wet stroke on the paper the strokes are painted on.
    auto wetStroke = [&] {
        EXPECT_EQ(Play("paper.txt", "texture \"Orvella Papers\" \"Cotton Weave\"\n"), "");
        return StraightStroke("Digital Watercolor", "Soft Wash", 80, 30, 210);
    };

    NewDocument();
    ASSERT_EQ(wetStroke(), "");
    ASSERT_EQ(Play("diffusion.txt", "post_diffuse_slider 6.0\n"), "");
    const std::vector<uint32_t> afresh = DiffusedOn("Laid Lines");
    ASSERT_FALSE(afresh.empty());
    const std::vector<uint8_t> paperAfresh = pluginPaper();
    std::vector<uint8_t> documentGrain(size_t(width) * size_t(height));
    for (int v = area.top; v < area.bottom; ++v)
        Zantiq::Orvella::Content::Paper::GetDocumentGrain(short(v), area.left, short(width),
                                                           documentGrain.data() + size_t(v - area.top) * size_t(width), true);
    ASSERT_NE(paperAfresh, std::vector<uint8_t>(paperAfresh.size(), paperAfresh.front())) << "a paper without grain";

    enum class Then { StaysOpen, LosesTheLayer, Closes };
    for (const Then then : {Then::StaysOpen, Then::LosesTheLayer, Then::Closes}) {
        SCOPED_TRACE(then == Then::StaysOpen ? "stays open" : then == Then::LosesTheLayer ? "loses the layer" : "closes");
        NewDocument();
        Picture::canvas* const current = doc;
        ASSERT_EQ(wetStroke(), "");
        ASSERT_EQ(Play("diffusion.txt", "post_diffuse_slider 6.0\n"), "");
        NewDocument();
        Picture::canvas* const elsewhere = doc;
        ASSERT_NE(NewOffsetLayer(50, 40), nullptr);
        ASSERT_EQ(StraightStroke("", "", 30, 10, 150), "");
        ASSERT_EQ(Picture::main_drawing_picture, elsewhere->selected_cruiser) << "the layer is the picture drawn last";
        if (then == Then::LosesTheLayer) ASSERT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer"}), "");
        if (then == Then::Closes) {
            elsewhere->changes = false;
            ASSERT_EQ(shell->handle({"command", "MenuFile|Close"}), "");
            ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr) << "the document closed";
        }
        Zantiq::Orvella::Document::goto_buffer(current);
        doc = current;
        EXPECT_EQ(DiffusedOn("Laid Lines"), afresh);
        EXPECT_EQ(pluginPaper(), paperAfresh);
        EXPECT_EQ(pluginPaper(), documentGrain);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A hard-media brush squeezes its dab as the pen tilts: a variant squeezed
// to a quarter at one end of the tilt paints a narrow line there and the
// full one at the other. The squeeze is set as its control sets it.
TEST_F(ProgramEngineHosts, AHardMediaBrushSqueezesItsDabAsThePenTilts) {
    std::vector<int> widths;
    for (const char* tilt : {"0.0", "1.0"}) {
        SCOPED_TRACE(tilt);
        NewDocument();
        ASSERT_EQ(Play("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"
                                    "max_size_slider 20.00000\n"),
                  "");
        Report("Set VMin Squeeze", 16384);    // 0.25 with the pen upright
        Report("Set HMSqueeze Step", 131072); // squeeze steps of 2
        ASSERT_EQ(StraightStroke("", "", 80, 30, 210, "build\n", tilt), "");
        widths.push_back(PaintedRows(Composite(), 120));
        ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    }
    const int upright = widths[0], flat = widths[1];
    EXPECT_GT(std::min(upright, flat), 0);
    EXPECT_GE(std::max(upright, flat), 2 * std::min(upright, flat)) << upright << " against " << flat;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The "Use Clone Color" check box: while clone colour is in effect for the
// brush tool the colour controls are disabled and the cloning controls
// enabled; with a tool that does not paint with the brush current the colour
// controls stay enabled; without clone colour or a cloning method the
// cloning controls are disabled again.
TEST_F(ProgramEngineHosts, TheCloneColourCheckBoxFollowsTheCurrentToolAndMethod) {
    NewDocument();
    ASSERT_EQ(Play("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"), "");
    Zantiq::Orvella::Commands::DispatchCache& cache = *Zantiq::Orvella::Commands::DispatchCache::instance();
    const auto click = [](bool on) {
        CheckBox box;
        box.on = on;
        function_dispatcher("Toggle Use Clone Color 2", &box, 0, 0);
    };
    const auto enabled = [&](short category) {
        EXPECT_TRUE(cache.hasEnableValue(category)) << category;
        return cache.getEnableValue(category);
    };
    constexpr short kCurrentColour = 137, kBackgroundColour = 4, kCloneLocation = 99;
    struct Step {
        const char* what;
        short tool;
        bool on;
        bool colourControls, cloneControls;
    };
    const Step steps[] = {
        {"on with the brush", Tools::kBrushToolNumber, true, false, true},
        {"off with the brush", Tools::kBrushToolNumber, false, true, false},
        {"on with the magnifier", Tools::kMagnifierToolNumber, true, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(Tools::set_tool(step.tool));
        click(step.on);
        EXPECT_EQ(active_brush().bdef.clone_sample != 0, step.on);
        EXPECT_EQ(enabled(kCurrentColour), step.colourControls);
        EXPECT_EQ(enabled(kBackgroundColour), step.colourControls);
        EXPECT_EQ(enabled(kCloneLocation), step.cloneControls);
    }
    ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The art sample, loaded into the started program, recolours and closes the
// document's played shape and adds a blue triangle that the document then
// shows; Edit > Undo takes the plug-in's work back in one step.
TEST_F(ProgramEngineHosts, APluginModuleEditsTheDocumentsShapesInOneUndoStep) {
    namespace Host = Zantiq::Orvella::Plugins::Host;
    NewDocument();
    ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 100 left 100 bottom 140 right 200 flags 0\n"), "");
    auto* rectangle = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(doc->children.prev));
    ASSERT_NE(rectangle, nullptr);
    const uint32_t colour = rectangle->fill_color;
    Host::before_install_plugins();
    ASSERT_EQ(Host::load_plugin_folders({ORVELLA_TEST_ART_PLUGIN_FOLDER}), 1);
    ASSERT_EQ(Host::registry().plugin_output_previews.size(), 1u);
    XqzPluginMessage message{};
    EXPECT_EQ(Host::invoke_AIplugin_with_PCP(Host::registry().plugin_output_previews[0], &message), kXqzNoError);
    Host::before_install_plugins();

    EXPECT_EQ(rectangle->fill_color & 0xFFFFFFu, 0xFF0000u);
    auto* triangle = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(doc->children.prev));
    ASSERT_NE(triangle, rectangle);
    ASSERT_NE(triangle, nullptr);
    EXPECT_STREQ(triangle->name.GetUTF8(), "Triangle");
    EXPECT_TRUE(bool(doc->changes));
    // Inside the triangle the document shows its blue; outside, the paper.
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    layers.composite_start();
    uint32_t inside = 0, outside = 0;
    ASSERT_TRUE(layers.pb_get_composited(doc, 35, 50, 1, &inside));
    ASSERT_TRUE(layers.pb_get_composited(doc, 60, 10, 1, &outside));
    EXPECT_EQ(inside & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(outside & 0xFFFFFFu, 0xFFFFFFu);

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Picture::cruiser::FromLink(doc->children.prev), rectangle) << "the triangle went";
    EXPECT_EQ(rectangle->fill_color, colour);
    layers.composite_start();
    ASSERT_TRUE(layers.pb_get_composited(doc, 35, 50, 1, &inside));
    EXPECT_EQ(inside & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace program_engine_hosts_test
