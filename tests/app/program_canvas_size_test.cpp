// The canvas size, crop and trim lines in the started program without a
// window: each played line changes the document in one undo step that Undo
// takes back, a crop deletes a layer left wholly outside, trim cuts the
// current layer to its content, and a played line is recorded again.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_canvas_size_test {

class ProgramCanvasSize : public app_test::DocumentProgramTest {
protected:
    int Steps() { return countqueue(&doc->undo_queue); }
    int Layers() { return countqueue(&doc->children); }
};

TEST_F(ProgramCanvasSize, PlayedLinesResizeCropAndTrimInOneStepEach) {
    const int width = doc->width, height = doc->height;
    const int steps = Steps();
    ASSERT_EQ(Play("grow.txt", "canvas_size add_top 10 add_left 0 add_bottom 4 add_right -2\n"), "");
    EXPECT_EQ(doc->width, width - 2);
    EXPECT_EQ(doc->height, height + 14);
    EXPECT_EQ(Steps(), steps + 1);

    // A layer wholly in the part a crop cuts away is deleted with the crop.
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    auto* drawn = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(drawn, nullptr);
    const unsigned int red = 0x00FF0000u;
    ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), 30 - drawn->v, 40 - drawn->h, 1, &red));
    // A new layer extends itself: trim leaves it alone.
    const int drawnWidth = drawn->width;
    const int beforeTrim = Steps();
    ASSERT_EQ(Play("trim.txt", "trim\n"), "");
    EXPECT_EQ(drawn->width, drawnWidth);
    EXPECT_EQ(Steps(), beforeTrim);
    // Its pixels pasted in place make a fixed-size layer, which trim cuts.
    for (const char* command : {"MenuSelect|All", "MenuEdit|Copy", "MenuEdit|Paste_In_Place"})
        ASSERT_EQ(shell->handle({"command", command}), "") << command;
    auto* current = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current, drawn);
    const int layerWidth = current->width;
    ASSERT_EQ(Play("trim.txt", "trim\n"), "");
    EXPECT_EQ(current->width, 1);
    EXPECT_EQ(current->height, 1);
    EXPECT_EQ(current->h, 40);
    const int layers = Layers();
    const int beforeCrop = Steps();
    ASSERT_EQ(Play("crop.txt", "crop cut_top 31 cut_left 0 cut_bottom 0 cut_right 0\n"), "");
    EXPECT_EQ(doc->height, height + 14 - 31);
    EXPECT_EQ(Layers(), layers - 1) << "the layer above the new top edge is gone";
    EXPECT_EQ(Steps(), beforeCrop + 1) << "the deletion is part of the crop's step";

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(doc->height, height + 14);
    EXPECT_EQ(Layers(), layers);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(current->width, layerWidth) << "the trim undone";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Lines whose numbers a document cannot take change nothing: a cut past the
// canvas, a growth past a document's largest side.
TEST_F(ProgramCanvasSize, LinesADocumentCannotTakeChangeNothing) {
    const int width = doc->width, height = doc->height;
    const int steps = Steps();
    for (const char* line : {"crop cut_top 0 cut_left 32767 cut_bottom 0 cut_right 0\n",
                             "canvas_size add_top 0 add_left 32767 add_bottom 0 add_right 0\n",
                             "canvas_size add_top -32767 add_left 0 add_bottom 0 add_right 0\n"}) {
        EXPECT_EQ(Play("refused.txt", line), "") << line << ": the script goes on";
        EXPECT_EQ(doc->width, width) << line;
        EXPECT_EQ(doc->height, height) << line;
        EXPECT_EQ(Steps(), steps) << line;
    }
}

} // namespace program_canvas_size_test
