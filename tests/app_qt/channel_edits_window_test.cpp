// Select > Auto Select in the program's window, its dialog confirmed: the
// new selection is the painted stroke and the screen equals the document.
#include "window_fixture.h"

#include "masks/channel_list.h"
#include "picture/tile_store.h"
#include "selection/selection_state.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace channel_edits_window_test {

class ChannelEditsWindow : public window_test::WindowTest {};

TEST_F(ChannelEditsWindow, AutoSelectShowsTheNewSelection) {
    NewDocumentInView(160, 120);
    Stroke({-40, 0}, {40, 0});
    screen_check::Settle();
    // A pixel the stroke painted darker than the paper.
    int row = -1, column = -1;
    for (int y = 0; y < document->height && row < 0; ++y)
        for (int x = 0; x < document->width; ++x) {
            unsigned int px = 0;
            ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &px));
            if ((px & 0x00FFFFFFu) != 0x00FFFFFFu) {
                row = y;
                column = x;
                break;
            }
        }
    ASSERT_GE(row, 0) << "the stroke painted";
    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuSelect|Auto_Select");
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(Zantiq::Orvella::Selection::is_selection(document));
    unsigned int painted = 0, paper = 0;
    ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), row, column, 1, &painted));
    ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), 5, 5, 1, &paper));
    EXPECT_EQ(paper >> 24, 255u) << "white paper is not selected by its luminance";
    EXPECT_LT(painted >> 24, 255u) << "the stroke is";
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace channel_edits_window_test
