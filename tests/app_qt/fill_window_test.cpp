// Effects > Fill in the program on screen: the item fills the document (or
// the selected rectangle) with the current colour in one undo step, and the
// canvas on screen shows what the document holds after the fill and its undo.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace fill_window_test {
namespace {

using window_test::WindowTest;

class FillWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    std::string Play(const std::string& lines) {
        const std::string path = scratch.write("lines.txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    int Steps() { return countqueue(&document->undo_queue); }
};

TEST_F(FillWindow, TheScreenShowsTheFilledDocument) {
    // A red fill of a selected rectangle, then the menu's fill of it.
    ASSERT_EQ(Play("rectangle_selection top 4 left 8 bottom 12 right 20\n"
                   "edit_fill apreture_type 0 amount 1 red1 255 green1 0 blue1 0\n"),
              "");
    EXPECT_EQ(Pixel(10, 6), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the filled rectangle";
    const int steps = Steps();
    Menu("MenuEffects|Fill");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the menu's fill";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixel(10, 6), 0xFF0000u);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the undone fill";
}

} // namespace
} // namespace fill_window_test
