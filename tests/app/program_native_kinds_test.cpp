// Every kind of layer and paint the native format holds, made by the started
// program from its script lines, saved and opened again: wet digital
// watercolour on the canvas and on an image layer, a wet watercolour layer,
// liquid ink, impasto depth, a layer mask, text, a shape and a group. The
// reopened document shows the same pixels and holds the same kinds of layer
// in the same tree, with the same masks and the same paint still wet. The
// same holds for a sketchbook page, which the book keeps in the native
// format; and for a movie, whose frames hold the canvas's pixels: paint still
// wet is dried into the frame it was painted on, not carried to the next.
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "script/replay_paths.h"
#include "sketchbook/sketchbook.h"
#include "brush/media/digital_wet.h"
#include "color/color_area.h"
#include "app/file_commands.h"
#include "masks/layer_mask.h"
#include "wet/water_color_layer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_native_kinds_test {

namespace Orvella = Zantiq::Orvella;

std::string Stroke(int x0, int y0, int dx, int n, const char* pressure) {
    std::ostringstream s;
    s << "stroke_start\n";
    for (int i = 0; i < n; ++i)
        s << "pnt x " << x0 + dx * i << ".0 y " << y0 + i << ".0 time " << 100 + i << " prs " << pressure << "\n";
    s << "stroke_end\n";
    return s.str();
}

const char* const kRedLayer = "create_floater x 0 y 0 width 300 height 200\n"
                              "color red 255 green 0 blue 0\n"
                              "fill with 0\n";

struct Kind {
    const char* name;
    std::string lines;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"wet digital watercolour on the canvas",
         "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Soft Wash\"\n" + Stroke(40, 60, 4, 30, "0.8")},
        {"wet digital watercolour on an image layer",
         "create_floater x 0 y 0 width 300 height 200\n"
         "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Soft Wash\"\n" +
             Stroke(40, 60, 4, 30, "0.8")},
        {"wet watercolour layer", "create_new_water_color_layer\n"
                                  "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" +
                                      Stroke(60, 100, 5, 30, "1.0") + "diffuse_water_color_layer\n"},
        {"liquid ink", "variant \"Orvella Brushes\" \"Liquid Ink\" \"Smooth Ink\"\n" + Stroke(40, 120, 4, 40, "0.8")},
        {"impasto depth", "impasto_toggle visible 1\nvariant \"Orvella Brushes\" \"Impasto\" \"Thick Impasto\"\n" +
                              Stroke(40, 100, 5, 40, "1.0")},
        {"layer mask", std::string(kRedLayer) +
                           "new_layer_mask\ncolor red 0 green 0 blue 0\n"
                           "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n" +
                           Stroke(60, 80, 5, 30, "1.0")},
        {"text", "text_create x 40 y 80\ntext_char start 0 end 0 ch 79\ntext_char start 1 end 1 ch 107\n"},
        {"shape", "make_shape type 101 top 30 left 50 bottom 80 right 110 flags 0\n"},
        {"group", std::string(kRedLayer) + "floating_group_items\n"},
    };
    return kinds;
}

bool Wet(const Picture::picture* p) { return p->digital_wet != nullptr && !p->digital_wet->AllDry(); }

// The mask's values over the canvas, as a short fingerprint.
std::string MaskOf(const Picture::cruiser* item, const Picture::canvas* c) {
    if (item->mask == nullptr) return "";
    std::vector<uint8_t> row(size_t(c->width));
    uint64_t sum = 0, held = 0;
    for (int y = 0; y < c->height; ++y) {
        EXPECT_TRUE(layer_mask_row(item->mask, y, 0, c->width, row.data()));
        for (int x = 0; x < c->width; ++x) {
            sum += uint64_t(row[size_t(x)]) * uint64_t(y * c->width + x + 1);
            held += row[size_t(x)] != 0;
        }
    }
    return " mask " + std::to_string(held) + "/" + std::to_string(sum);
}

// The tree of layers with each one's kind, mask and wet state.
void Describe(const Utility::queue* list, const Picture::canvas* c, int depth, std::string& out) {
    for (const Utility::queue* q = list->next; q != list; q = q->next) {
        const Picture::cruiser* item = Picture::cruiser::FromLink(const_cast<Utility::queue*>(q));
        out += std::string(size_t(depth) * 2, ' ') + "kind " + std::to_string(item->kind);
        if (const auto* p = dynamic_cast<const Picture::picture*>(item)) {
            if (Wet(p)) out += " wet";
            if (p->depth_db.valid()) out += " depth";
        }
        // A watercolour layer's water still flows.
        if (const auto* w = dynamic_cast<const water_color_layer*>(item); w != nullptr && w->dry == 0) out += " wet";
        out += MaskOf(item, c) + "\n";
        if (item->kind == Picture::kCruiserGroup)
            Describe(&static_cast<const Picture::cruiser_group*>(item)->children, c, depth + 1, out);
    }
}

struct Seen {
    std::vector<uint32_t> composite;
    std::string tree;
};

Seen SeenOf(Picture::canvas* c) {
    Seen s{app_test::CompositeOf(c), std::string("canvas") + (Wet(c) ? " wet" : "") +
                                         (c->depth_db.valid() ? " depth" : "") + "\n"};
    Describe(&c->children, c, 1, s.tree);
    return s;
}

// The colours of pixels, without their mask byte.
std::vector<uint32_t> Colours(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
}

size_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class ProgramNativeKinds : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The colour lines belong to the colour area, which the started
        // window registers.
        Orvella::Color::RegisterColorArea();
    }
    // What the kind's lines painted shows: something changed from the blank
    // document, and the wet kinds are still wet.
    void ExpectPainted(const Kind& k, const Seen& made, const std::vector<uint32_t>& blank) {
        EXPECT_GT(Changed(made.composite, blank), 100u) << "the lines paint something";
        if (std::string(k.name).find("wet") != std::string::npos)
            EXPECT_NE(made.tree.find("wet"), std::string::npos) << made.tree;
    }
    static void ExpectSame(const Seen& before, const Seen& after) {
        EXPECT_EQ(after.tree, before.tree);
        EXPECT_EQ(Changed(after.composite, before.composite), 0u) << "pixels differ after reopening";
    }
};

TEST_F(ProgramNativeKinds, EveryKindOfPaintSavesAndReopensAsItWas) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(Orvella::App::NewHeadlessDocument(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        const std::vector<uint32_t> blank = app_test::CompositeOf(doc);
        ASSERT_EQ(Play(k.lines), "");
        const Seen before = SeenOf(doc);
        ExpectPainted(k, before, blank);

        const std::string path = scratch.path() + "/kind.rif";
        ASSERT_EQ(shell->handleRemote({"save", path}), "");
        EXPECT_FALSE(bool(doc->changes));
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        ASSERT_EQ(shell->handle({"open", path}), "");
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, nullptr);
        ExpectSame(before, SeenOf(opened));
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramNativeKinds, EveryKindOfPaintOnASketchbookPageReopensAsItWas) {
    const std::string books = scratch.folder("books");
    Orvella::Script::ReplayPaths().SetAllowedRoots({books});
    Orvella::Sketchbook::Sketchbook& book = Orvella::Sketchbook::Sketchbook::getInstance();
    int page = 0;
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const std::string path = books + "/book" + std::to_string(page++) + ".sketchpad";
        const std::string open = "sketchbook_open \"" + pathname_to_script_encoded_path(path) + "\"\n";
        ASSERT_EQ(Play(open), "");
        ASSERT_NE(book.currentCanvas, nullptr);
        const std::vector<uint32_t> blank = app_test::CompositeOf(book.currentCanvas);
        ASSERT_EQ(Play(k.lines + "sketchbook_save\n"), "");
        const Seen before = SeenOf(book.currentCanvas);
        ExpectPainted(k, before, blank);
        book.finalize();
        book.finalizeIO();
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());

        ASSERT_EQ(Play(open), "");
        ASSERT_NE(book.currentCanvas, nullptr);
        ExpectSame(before, SeenOf(book.currentCanvas));
        book.finalize();
        book.finalizeIO();
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    }
    Orvella::Script::ReplayPaths().UseDefaultRoots();
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The movie's save panel names its frame stack file.
struct MoviePanel : Orvella::App::IFilePanels {
    std::string chooseFileToSave(const std::string&) override { return saveAs; }
    std::string chooseFileToOpen(const std::string&) override { return saveAs; }
    void tell(const std::string& message) override { told.push_back(message); }
    std::string saveAs;
    std::vector<std::string> told;
};

TEST_F(ProgramNativeKinds, AMoviesFrameKeepsEveryKindOfPaintOnTheCanvas) {
    MoviePanel panel;
    panel.saveAs = scratch.folder("movies") + "/walk.frm";
    Orvella::App::FilePanels::set(&panel);
    // A frame holds the canvas's pixels: paint on the canvas, wet or dry.
    const Kind dry = {"dry paint", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n" + Stroke(40, 60, 4, 30, "1.0")};
    for (const Kind& k : {Kinds()[0], dry}) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(Play("new_3 \"Walk\" width 200 height 150 resolution   72.00000 width_unit 1 height_unit 1 "
                       "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 1 frames 2\n"),
                  "");
        Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(movie, nullptr);
        ASSERT_NE(movie->frame_stack, nullptr);
        const std::vector<uint32_t> blank = app_test::CompositeOf(movie);
        ASSERT_EQ(Play(k.lines), "");
        const std::vector<uint32_t> painted = app_test::CompositeOf(movie);
        ASSERT_GT(Changed(painted, blank), 100u);
        ASSERT_EQ(shell->handle({"command", "MenuOther|Next_FrameNode"}), "");
        EXPECT_EQ(Changed(Colours(app_test::CompositeOf(movie)), Colours(blank)), 0u) << "the next frame is blank";
        ASSERT_EQ(shell->handle({"command", "MenuOther|First_FrameNode"}), "");
        EXPECT_EQ(Changed(app_test::CompositeOf(movie), painted), 0u) << "the first frame shows its paint again";
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        ASSERT_EQ(shell->handle({"open", panel.saveAs}), "");
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened->frame_stack, nullptr);
        EXPECT_EQ(Changed(app_test::CompositeOf(opened), painted), 0u) << "the reopened movie shows the paint";
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        std::remove(panel.saveAs.c_str());
    }
    Orvella::App::FilePanels::set(nullptr);
    EXPECT_TRUE(panel.told.empty()) << panel.told.front();
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_native_kinds_test
