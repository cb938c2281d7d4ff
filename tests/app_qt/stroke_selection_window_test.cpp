// Select > Stroke Selection in the program on screen: the Select menu offers
// it, and it paints the current brush along the selection's outline.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <cstdint>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace stroke_selection_window_test {
namespace {

using window_test::WindowTest;

class StrokeSelectionWindow : public WindowTest {
protected:
    // Pixels other than the paper colour in a band of rows.
    int PaintedInRows(int top, int bottom, int left, int right) {
        std::vector<uint32_t> row(size_t(document->width));
        int painted = 0;
        for (int y = top; y < bottom; ++y) {
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, document->width, row.data()));
            for (int x = left; x < right; ++x)
                if ((row[size_t(x)] & 0xFFFFFFu) != (document->paper_color & 0xFFFFFFu)) ++painted;
        }
        return painted;
    }
};

TEST_F(StrokeSelectionWindow, TheSelectMenuStrokesTheSelectionOutline) {
    NewDocumentInView(200, 150);
    if (HasFatalFailure()) return;
    ASSERT_EQ(PlayLines("select.txt", "rectangle_selection top 30 left 40 bottom 110 right 160\n"), "");
    ASSERT_EQ(PaintedInRows(0, 150, 0, 200), 0);
    Menu("MenuSelect|Stroke_Selection");
    screen_check::Settle();
    EXPECT_GT(PaintedInRows(26, 34, 60, 140), 0) << "along the top side";
    EXPECT_EQ(PaintedInRows(50, 90, 60, 140), 0) << "not inside";
}

} // namespace
} // namespace stroke_selection_window_test
