// Liquid-ink layers in the started program without a window: Layers > New
// Liquid Ink Layer makes one current and Undo takes it back; the script line
// does the same and refuses anything after its keyword; a stroke of a
// shipped liquid-ink variant makes its own layer and paints ink into it,
// Smooth Ink as one band along the whole drag, Ink Resist taking ink away
// and keeping it off, the same on one thread as on four.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "wet/liquid_ink_layer.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_liquid_ink_test {

class ProgramLiquidInk : public app_test::DocumentProgramTest {
protected:
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    std::vector<liquid_ink_layer*> InkLayers() {
        std::vector<liquid_ink_layer*> found;
        for (Utility::queue* q = doc->children.next; q != &doc->children; q = q->next)
            if (liquid_ink_layer* l = as_liquid_ink_layer(Picture::cruiser::FromLink(q))) found.push_back(l);
        return found;
    }
};

TEST_F(ProgramLiquidInk, MenuItemMakesACurrentLayerThatUndoTakesBack) {
    const int steps = countqueue(&doc->undo_queue);
    ASSERT_EQ(Command("MenuLayers|New_Liquid_Ink_Layer"), "");
    const std::vector<liquid_ink_layer*> made = InkLayers();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(doc->selected_cruiser, made[0]);
    EXPECT_EQ(countqueue(&doc->undo_queue), steps + 1);
    EXPECT_FALSE(made[0]->name.IsEmpty()) << "named as new liquid-ink layers are";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(InkLayers().empty());
}

TEST_F(ProgramLiquidInk, ConvertToDefaultLayerCommitsTheInkAsAnImageLayer) {
    ASSERT_EQ(Command("MenuLayers|New_Liquid_Ink_Layer"), "");
    liquid_ink_layer* l = InkLayers().at(0);
    const uint32_t one = std::bit_cast<uint32_t>(1.0f), red = 0x00CC0000u;
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x) {
            ASSERT_TRUE(tile_store::put_row(l->ink_height(), y - l->v, x - l->h, 1, &one));
            ASSERT_TRUE(tile_store::put_row(l->ink_colour(), y - l->v, x - l->h, 1, &red));
        }
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    ASSERT_EQ(Command("MenuLayers|Convert_To_Default_Layer"), "");
    EXPECT_TRUE(InkLayers().empty());
    auto* plain = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, Picture::kCruiserImage);
    uint32_t p = 0;
    ASSERT_TRUE(tile_store::get_row(plain->pixel_db.get(), 11 - plain->v, 11 - plain->h, 1, &p));
    EXPECT_EQ(p, red) << "opaque ink";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(InkLayers().size(), 1u) << "undo gives the ink layer back";
}

TEST_F(ProgramLiquidInk, ScriptLineMakesTheLayerAndRefusesTrailingWords) {
    EXPECT_NE(Play("bad.txt", "create_new_liquid_ink_layer now\n"), "");
    EXPECT_TRUE(InkLayers().empty()) << "a line that does not parse plays nothing";
    ASSERT_EQ(Play("create_new_liquid_ink_layer\n"), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    EXPECT_EQ(doc->selected_cruiser, InkLayers()[0]);
}

// Wherever the height field rises above the threshold the layer's image
// shows the ink.
TEST_F(ProgramLiquidInk, AnInkStrokeMakesItsLayerAndPaintsIntoIt) {
    std::ostringstream lines;
    lines << "variant \"Orvella Brushes\" \"Liquid Ink\" \"Smooth Ink\"\nstroke_start\n";
    for (int i = 0; i < 60; ++i)
        lines << "pnt x " << 40 + 4 * i << ".0 y " << 80 + i << ".0 time " << 100 + i << " prs 0.8\n";
    lines << "stroke_end\n";
    const std::string script =
        scratch.write("ink.txt", "is_orvella_3\nscript_version_number version 1\n" + lines.str());
    ASSERT_EQ(shell->handle({"play", script}), "");
    const std::vector<liquid_ink_layer*> made = InkLayers();
    ASSERT_EQ(made.size(), 1u) << "the stroke made its layer";
    liquid_ink_layer* l = made[0];
    EXPECT_EQ(doc->selected_cruiser, l);
    int raised = 0, shown = 0;
    std::vector<uint32_t> heights(size_t(l->width)), pixels(size_t(l->width));
    for (int y = 0; y < l->height; ++y) {
        ASSERT_TRUE(tile_store::get_row(l->ink_height(), y, 0, l->width, heights.data()));
        ASSERT_TRUE(tile_store::get_row(l->image(), y, 0, l->width, pixels.data()));
        for (int x = 0; x < l->width; ++x)
            if (std::bit_cast<float>(heights[size_t(x)]) > l->threshold) {
                ++raised;
                shown += (pixels[size_t(x)] >> 24) < 255;
            }
    }
    EXPECT_GT(raised, 0) << "the stroke raised the ink";
    EXPECT_EQ(shown, raised) << "every raised point shows";
    // The canvas under the layer is left as it was.
    for (uint32_t p : Read(doc)) ASSERT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
    // A second stroke paints into the same layer.
    ASSERT_EQ(shell->handle({"play", script}), "");
    EXPECT_EQ(InkLayers().size(), 1u);
}

// A stroke of a shipped ink variant along a line from (x0, y0) to (x1, y1),
// as script lines, one point every 4 pixels.
std::string InkStroke(const char* variant, int x0, int y0, int x1, int y1, int time) {
    std::ostringstream lines;
    lines << "variant \"Orvella Brushes\" \"Liquid Ink\" \"" << variant << "\"\nstroke_start\n";
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4;
    for (int i = 0; i <= steps; ++i)
        lines << "pnt x " << x0 + (x1 - x0) * i / steps << ".0 y " << y0 + (y1 - y0) * i / steps << ".0 time "
              << time + i << " prs 0.8\n";
    lines << "stroke_end\n";
    return lines.str();
}

// The ink a layer shows, per canvas pixel: its image's cover is over half.
struct ShownInk {
    explicit ShownInk(liquid_ink_layer* l) : layer(l) {
        rows.resize(size_t(l->height));
        for (int y = 0; y < l->height; ++y) {
            rows[size_t(y)].resize(size_t(l->width));
            EXPECT_TRUE(tile_store::get_row(l->image(), y, 0, l->width, rows[size_t(y)].data()));
        }
    }
    bool at(int x, int y) const {
        x -= layer->h, y -= layer->v;
        if (x < 0 || y < 0 || x >= layer->width || y >= layer->height) return false;
        return (rows[size_t(y)][size_t(x)] >> 24) < 128;
    }
    int count(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y);
        return n;
    }
    liquid_ink_layer* layer;
    std::vector<std::vector<uint32_t>> rows;
};

// A 320-pixel drag of Smooth Ink lays one continuous band of ink along the
// whole drag, about as wide as the brush (radius 6), and nothing away from it.
TEST_F(ProgramLiquidInk, SmoothInkPaintsAContinuousStrokeAlongTheWholeDrag) {
    ASSERT_EQ(Play("smooth.txt", InkStroke("Smooth Ink", 40, 100, 360, 100, 100)), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    const ShownInk ink(InkLayers()[0]);
    for (int x = 40; x < 360; x += 10) {
        SCOPED_TRACE(x);
        EXPECT_GE(ink.count(x, 88, x + 10, 113), 10 * 10) << "each 10-pixel column holds a band of ink";
        for (int c = x; c < x + 10; ++c) EXPECT_TRUE(ink.at(c, 100) && ink.at(c, 97) && ink.at(c, 103)) << c;
    }
    EXPECT_EQ(ink.count(0, 0, 640, 85) + ink.count(0, 116, 640, 480), 0) << "no ink away from the drag";
    EXPECT_EQ(ink.count(0, 0, 30, 480) + ink.count(370, 0, 640, 480), 0) << "none beyond its ends";
}

// Ink Resist lays no ink of its own; drawn across ink it takes the ink away,
// and ink drawn across it later does not take where it went.
TEST_F(ProgramLiquidInk, InkResistRemovesAndBlocksInk) {
    ASSERT_EQ(Play("resist.txt", InkStroke("Ink Resist", 100, 40, 100, 160, 100)), "");
    ASSERT_EQ(InkLayers().size(), 1u) << "the resist stroke made its layer";
    EXPECT_EQ(ShownInk(InkLayers()[0]).count(0, 0, 640, 480), 0) << "resist alone shows nothing";
    ASSERT_EQ(Play("ink.txt", InkStroke("Smooth Ink", 40, 100, 360, 100, 200) +
                                  InkStroke("Ink Resist", 250, 40, 250, 160, 300)),
              "");
    ASSERT_EQ(InkLayers().size(), 1u);
    const ShownInk ink(InkLayers()[0]);
    for (int x : {60, 150, 200, 300, 340}) EXPECT_TRUE(ink.at(x, 100)) << "ink away from the resist stays " << x;
    for (int x = 98; x <= 102; ++x) EXPECT_FALSE(ink.at(x, 100)) << "the earlier resist blocked the ink " << x;
    for (int x = 248; x <= 252; ++x) EXPECT_FALSE(ink.at(x, 100)) << "the later resist took the ink away " << x;
    // Across the band (about 6 x 14 pixels of ink without the resist) at
    // most a speck stays where the ink lies thickest.
    EXPECT_LE(ink.count(97, 88, 103, 113), 2) << "across the whole band";
    EXPECT_LE(ink.count(247, 88, 253, 113), 2) << "across the whole band";
    EXPECT_GE(ink.count(60, 88, 66, 113), 6 * 10) << "the same width of the band without resist";
}

// Undo takes a stroke's ink back whole, height, colour and image, leaving the
// stroke before it; redo brings it again.
TEST_F(ProgramLiquidInk, UndoTakesAnInkStrokeBackWhole) {
    ASSERT_EQ(Play("first.txt", InkStroke("Smooth Ink", 40, 100, 360, 100, 100)), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    liquid_ink_layer* l = InkLayers()[0];
    const auto fields = [&] {
        std::vector<uint32_t> all;
        for (RIP::IPictureDatabase* db : {l->ink_height(), l->ink_colour(), l->image()}) {
            std::vector<uint32_t> row(size_t(l->width));
            for (int y = 0; y < l->height; ++y) {
                EXPECT_TRUE(tile_store::get_row(db, y, 0, l->width, row.data()));
                all.insert(all.end(), row.begin(), row.end());
            }
        }
        return all;
    };
    const std::vector<uint32_t> before = fields();
    ASSERT_EQ(Play("second.txt", InkStroke("Smooth Ink", 200, 40, 200, 300, 200)), "");
    const std::vector<uint32_t> after = fields();
    ASSERT_NE(after, before);
    EXPECT_TRUE(ShownInk(l).at(200, 250)) << "the second stroke shows";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    EXPECT_TRUE(fields() == before) << "undo left some of the second stroke's ink";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_TRUE(fields() == after) << "redo did not bring the ink back whole";
}

// The same ink strokes played on one thread and on four give the same height
// field and the same image, bit for bit.
TEST_F(ProgramLiquidInk, InkStrokesRepeatBitForBitOnOneAndFourThreads) {
    const std::string strokes = InkStroke("Smooth Ink", 30, 60, 330, 140, 100) +
                                InkStroke("Smooth Ink", 50, 150, 300, 70, 200) +
                                InkStroke("Ink Resist", 180, 40, 190, 170, 300);
    const int saved = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> fields;
    for (int threads : {1, 4, 1}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        const std::string made = Play("new.txt",
                                      "new_3 \"Ink\" width 400 height 200 resolution   72.00000 width_unit 1 "
                                      "height_unit 1 resolution_unit 1 paper_color red 255 green 255 blue 255 "
                                      "movie 0 frames 1\n");
        ASSERT_EQ(made, "");
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(Play("strokes.txt", strokes), "");
        ASSERT_EQ(InkLayers().size(), 1u);
        liquid_ink_layer* l = InkLayers()[0];
        std::vector<uint32_t> all;
        for (RIP::IPictureDatabase* db : {l->ink_height(), l->ink_colour(), l->image()}) {
            std::vector<uint32_t> row(size_t(l->width));
            for (int y = 0; y < l->height; ++y) {
                ASSERT_TRUE(tile_store::get_row(db, y, 0, l->width, row.data()));
                all.insert(all.end(), row.begin(), row.end());
            }
        }
        fields.push_back(std::move(all));
    }
    omp_set_num_threads(saved);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_GT(ShownInk(InkLayers()[0]).count(0, 0, 400, 200), 2000) << "the strokes painted";
    EXPECT_TRUE(fields[0] == fields[1]) << "four threads painted different ink";
    EXPECT_TRUE(fields[0] == fields[2]) << "a second run painted different ink";
}

// The lines that make a liquid-ink or a watercolour layer place it as the
// menu item and the brush that recorded them do: right above the current
// layer, under the layers above it.
TEST_F(ProgramLiquidInk, WetLayerLinesPlaceTheirLayerAboveTheCurrentLayer) {
    for (const char* line : {"create_new_liquid_ink_layer\n", "create_new_water_color_layer\n"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
        Picture::cruiser* bottom = doc->selected_cruiser;
        ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
        Picture::cruiser* top = doc->selected_cruiser;
        ASSERT_EQ(Play("select.txt", "item_selection_path all_cpts size 6\n  string_data  (0#)~~\n"), "");
        ASSERT_EQ(doc->selected_cruiser, bottom);
        ASSERT_EQ(Play("wet.txt", line), "");
        Picture::cruiser* made = doc->selected_cruiser;
        ASSERT_NE(made, bottom);
        EXPECT_EQ(Picture::cruiser::FromLink(bottom->link.next), made) << "made right above the current layer";
        EXPECT_EQ(Picture::cruiser::FromLink(made->link.next), top) << "the layer above stays on top";
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Command("MenuEdit|Undo"), "");
    }
}

// The commit is recorded as the line that plays it: a recording of Convert
// To Default Layer, played on the ink layer again, gives the same image layer.
TEST_F(ProgramLiquidInk, ConvertToDefaultLayerIsRecordedAndItsLinePlaysTheSameCommit) {
    ASSERT_EQ(Play("ink.txt", InkStroke("Smooth Ink", 40, 100, 360, 100, 100)), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        ASSERT_EQ(Command("MenuLayers|Convert_To_Default_Layer"), "");
        recorded = recording.text();
    }
    ASSERT_TRUE(InkLayers().empty());
    auto* first = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(first, nullptr);
    const std::vector<uint32_t> committed = Read(first);
    const size_t at = recorded.find("commit_to_floater current\n");
    ASSERT_NE(at, std::string::npos) << recorded;
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    ASSERT_EQ(Play("commit.txt", recorded.substr(at)), "");
    EXPECT_TRUE(InkLayers().empty()) << "the played line committed the ink layer";
    auto* plain = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, Picture::kCruiserImage);
    EXPECT_TRUE(Read(plain) == committed) << "the played commit holds the pixels the recorded one did";
}

// The current wet layer's commit (Convert To Default Layer; the commit a
// brush of another medium asks for, whatever else is selected) is recorded
// as "commit_to_floater current", which plays on the current layer alone
// however many layers are selected; the line without the word (Commit
// Plug-in Layer's, and older scripts') still commits every selected layer.
TEST_F(ProgramLiquidInk, TheCurrentLayersCommitReplaysOnItAloneAmongSelectedLayers) {
    ASSERT_EQ(Play("ink.txt", InkStroke("Smooth Ink", 40, 60, 360, 60, 100)), "");
    ASSERT_EQ(Play("second.txt", "create_new_liquid_ink_layer\n" + InkStroke("Smooth Ink", 40, 140, 360, 140, 200)), "");
    ASSERT_EQ(InkLayers().size(), 2u);
    Picture::cruiser* current = doc->selected_cruiser;
    ASSERT_EQ(current, InkLayers()[1]);
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        ASSERT_EQ(Command("MenuLayers|Convert_To_Default_Layer"), "");
        recorded = recording.text();
    }
    ASSERT_EQ(InkLayers().size(), 1u);
    const size_t at = recorded.find("commit_to_floater");
    ASSERT_NE(at, std::string::npos) << recorded;
    const std::string line = recorded.substr(at, recorded.find('\n', at) + 1 - at);
    EXPECT_EQ(line, "commit_to_floater current\n");

    // Played with both ink layers selected, the current one current.
    const auto undoAndSelectBoth = [&] {
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        ASSERT_EQ(InkLayers().size(), 2u);
        ASSERT_EQ(Command("MenuLayers|Select_All_Layers"), "");
        for (liquid_ink_layer* l : InkLayers()) ASSERT_TRUE(l->selected);
        ASSERT_EQ(doc->selected_cruiser, current);
    };
    ASSERT_NO_FATAL_FAILURE(undoAndSelectBoth());
    ASSERT_EQ(Play("commit.txt", line), "");
    ASSERT_EQ(InkLayers().size(), 1u) << "the played line committed more than the current layer";
    EXPECT_NE(InkLayers()[0], current);

    ASSERT_NO_FATAL_FAILURE(undoAndSelectBoth());
    ASSERT_EQ(Play("all.txt", "commit_to_floater\n"), "");
    EXPECT_TRUE(InkLayers().empty()) << "the line without the word commits every selected layer";
}

// A played stroke of a brush of another medium on a liquid-ink layer cannot
// ask to commit the layer: it is refused with an alert saying why, and the
// ink, the layer and the canvas are left as they were.
TEST_F(ProgramLiquidInk, APlayedPlainStrokeOnAnInkLayerIsRefusedAndLosesNothing) {
    ASSERT_EQ(Play("ink.txt", InkStroke("Smooth Ink", 40, 100, 360, 100, 100)), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    liquid_ink_layer* l = InkLayers()[0];
    const auto fields = [&] {
        std::vector<uint32_t> all;
        for (RIP::IPictureDatabase* db : {l->ink_height(), l->ink_colour(), l->image()}) {
            std::vector<uint32_t> row(size_t(l->width));
            for (int y = 0; y < l->height; ++y) {
                EXPECT_TRUE(tile_store::get_row(db, y, 0, l->width, row.data()));
                all.insert(all.end(), row.begin(), row.end());
            }
        }
        return all;
    };
    const std::vector<uint32_t> ink = fields(), canvasBefore = Read(doc);
    alerts.texts.clear();
    std::ostringstream lines;
    lines << "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\nstroke_start\n";
    for (int i = 0; i < 30; ++i) lines << "pnt x " << 60 + 8 * i << ".0 y 100.0 time " << 300 + i << " prs 1.0\n";
    lines << "stroke_end\n";
    (void)Play("round.txt", lines.str());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("only liquid ink brushes"), std::string::npos) << alerts.texts[0];
    ASSERT_EQ(InkLayers().size(), 1u);
    EXPECT_EQ(doc->selected_cruiser, l);
    EXPECT_TRUE(fields() == ink) << "the ink is as it was";
    EXPECT_TRUE(Read(doc) == canvasBefore) << "the canvas is as it was";
}

// New ink settings that the layer cannot be drawn with (a plane lost: its
// memory) keep the layer's last image and tell the user, rather than
// passing in silence.
TEST_F(ProgramLiquidInk, InkSettingsThatCannotBeDrawnAreTold) {
    ASSERT_EQ(Command("MenuLayers|New_Liquid_Ink_Layer"), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    liquid_ink_layer* l = InkLayers()[0];
    alerts.texts.clear();
    ASSERT_EQ(Play("options.txt", "liquid_ink_options threshold 0.30000 amount 0.50000\n"), "");
    EXPECT_TRUE(alerts.texts.empty()) << "a layer with its planes draws";
    l->wet_db.release();
    ASSERT_EQ(Play("options.txt", "liquid_ink_options threshold 0.40000 amount 0.50000\n"), "");
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_FLOAT_EQ(l->threshold, 0.4f) << "the settings are kept";
}

} // namespace program_liquid_ink_test
