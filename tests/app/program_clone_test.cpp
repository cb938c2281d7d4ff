// File > Clone, File > Quick Clone and their script lines in the started
// program: each makes a new untitled document holding the flattened image
// with the source embedded as its clone source, a cloner's stroke in the
// clone paints the source's pixels back, and a "clone_open" line naming a
// file outside the folders scripts may read opens nothing.
#include "app/shell.h"
#include "autopaint/clone_documents.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "script/replay_paths.h"
#include "program_fixture.h"
#include "support/current_brush.h"

#include <gtest/gtest.h>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_clone_test {

namespace AP = Zantiq::Orvella::AutoPaint;

class ProgramClone : public app_test::DocumentProgramTest {
protected:
    static uint32_t Pixel(Picture::canvas* c, int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    static size_t Documents() { return Zantiq::Orvella::Document::open_documents().size(); }
    static std::string Stroke(int y) {
        std::string s = "stroke_start\n";
        for (int i = 0; i < 20; ++i)
            s += "pnt x " + std::to_string(20 + 5 * i) + ".0 y " + std::to_string(y) + ".0 time " +
                 std::to_string(100 + i) + " prs 1.0\n";
        return s + "stroke_end\n";
    }
};

TEST_F(ProgramClone, TheCloneLineAndMenuMakeACloneThatACloningStrokePaintsBack) {
    ASSERT_EQ(Play("red.txt", "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n"), "");
    const size_t before = Documents();
    ASSERT_EQ(Play("clone.txt", "clone\n"), "");
    Picture::canvas* clone = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(clone, doc);
    EXPECT_EQ(Documents(), before + 1);
    EXPECT_EQ(clone->width, doc->width);
    EXPECT_EQ(clone->height, doc->height);
    EXPECT_EQ(Pixel(clone, 3, 3), 0x00C80A14u) << "the flattened image";
    EXPECT_EQ(clone->clone_images.size(), 1u) << "the source embedded";
    EXPECT_EQ(Picture::clone_source, clone->clone_picture);
    EXPECT_EQ(std::string(clone->name.GetUTF8()).rfind("Untitled", 0), 0u) << clone->name.GetUTF8();

    // Painted over, then a cloner's stroke brings the source back.
    ASSERT_EQ(Play("white.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"), "");
    ASSERT_EQ(Pixel(clone, 60, 50), 0x00FFFFFFu);
    ASSERT_EQ(Play("stroke.txt", "variant \"Orvella Brushes\" \"Cloners\" \"Straight Cloner\"\nclone_type 0\n" +
                                     Stroke(50)),
              "");
    EXPECT_EQ(Pixel(clone, 60, 50), 0x00C80A14u) << "the stroke cloned the source's red";
    EXPECT_EQ(Pixel(clone, 60, clone->height - 3), 0x00FFFFFFu) << "away from the stroke";

    // A one-point clone: the stroke's first dab places the awaited destination.
    ASSERT_EQ(Play("offset.txt", "clone_type 1\nclone_src_add X 2 Y 3\n" + Stroke(40)), "");
    const Brush::clone_control_state& cs = *engine().clone_control;
    EXPECT_EQ(cs.clone_awaiting, 0);
    EXPECT_EQ(cs.clone_dest_h[0], 20);
    EXPECT_EQ(cs.clone_dest_v[0], 40);
    EXPECT_EQ(cs.clone_delta_h, -18);
    EXPECT_EQ(cs.clone_delta_v, -37);

    // The menu and the quick clone line each make one more clone.
    ASSERT_EQ(shell->handle({"command", "MenuFile|Clone"}), "");
    EXPECT_EQ(Documents(), before + 2);
    ASSERT_EQ(Play("quick.txt", "quick_clone clear_image 1 tracing_paper 1 switch_brush 1 clone_color 1\n"), "");
    EXPECT_EQ(Documents(), before + 3);
    Picture::canvas* quick = Picture::canvas::GetCanvasMainBuffer();
    EXPECT_EQ(Pixel(quick, 60, 50), 0x00C80A14u) << "the replayed quick clone is not cleared";
    // The quick clone closes the cloned document when the preferences say so.
    const bool closes = (AP::quick_clone_options() & AP::kQuickCloneCloseSource) != 0;
    ASSERT_EQ(shell->handle({"command", "MenuFile|Quick_Clone"}), "");
    EXPECT_EQ(Documents(), before + (closes ? 3 : 4));
    EXPECT_NE(Picture::canvas::GetCanvasMainBuffer(), quick);
}

// Each shipped cloner brings the source back along a stroke's middle line,
// not a sparse spray of it; the soft one fades towards its edge.
TEST_F(ProgramClone, EveryShippedClonerPaintsTheSourceBackAlongTheStroke) {
    ASSERT_EQ(Play("red.txt", "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n"), "");
    ASSERT_EQ(Play("clone.txt", "clone\n"), "");
    Picture::canvas* clone = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(clone, doc);
    const struct {
        const char* variant;
        int y;
    } cases[] = {{"Straight Cloner", 30}, {"Soft Cloner", 70}};
    ASSERT_EQ(Play("white.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        ASSERT_EQ(Play("stroke.txt", std::string("variant \"Orvella Brushes\" \"Cloners\" \"") + c.variant +
                                         "\"\nclone_type 0\n" + Stroke(c.y)),
                  "");
        // Along the middle line, the source's green (10) instead of the paper's.
        int cloned = 0;
        for (int x = 30; x < 110; ++x) cloned += (Pixel(clone, x, c.y) >> 8 & 0xFF) < 40;
        EXPECT_EQ(cloned, 80) << "every pixel of the middle line shows the source";
    }
    // The soft cloner's edge: a band of partly cloned pixels across the stroke.
    int partly = 0;
    for (int y = 70; y < 90; ++y) {
        const uint32_t green = Pixel(clone, 60, y) >> 8 & 0xFF;
        partly += green > 40 && green < 230;
    }
    EXPECT_GE(partly, 3) << "the soft cloner fades towards its edge";
}

TEST_F(ProgramClone, ClonesInWindowsOfTheirOwnCloseWithTheProgram) {
    ASSERT_EQ(Play("quick.txt", "quick_clone clear_image 1 tracing_paper 0 switch_brush 1 clone_color 1\n"), "");
    ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), doc);
    ASSERT_NE(Zantiq::Orvella::Document::EditArea::GetCurrent(), nullptr);
    shell.reset();
    EXPECT_EQ(Documents(), 0u);
    EXPECT_EQ(Zantiq::Orvella::Document::EditArea::GetCurrent(), nullptr)
        << "no view of a closed document stays current for the next start";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
}

TEST_F(ProgramClone, ACloneOpenLineOpensOnlyInsideTheScriptFolders) {
    const std::string allowed = scratch.folder("pictures"), elsewhere = scratch.folder("elsewhere");
    const std::string inside = allowed + "/source.png", outside = elsewhere + "/outside.png";
    ASSERT_EQ(shell->handle({"save", inside}), "");
    ASSERT_EQ(shell->handle({"save", outside}), "");
    Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({allowed});
    const auto line = [](const std::string& path) {
        return "clone_open \"" + pathname_to_script_encoded_path(path) + "\"\n";
    };
    const size_t before = Documents();
    (void)Play("outside.txt", line(outside));
    EXPECT_EQ(Documents(), before) << "a file outside the chosen folders is not opened";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
    (void)Play("inside.txt", line(inside));
    Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, doc) << "the file opened as the current document";
    EXPECT_EQ(std::string(opened->name.GetUTF8()).find("source"), 0u) << opened->name.GetUTF8();
    EXPECT_EQ(Picture::clone_source, doc) << "the document that was current is the clone source";
}

} // namespace program_clone_test
