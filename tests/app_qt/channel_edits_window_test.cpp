// The channel edits in the program's window: Select > Auto Select with its
// dialog confirmed, and Channels > New and Invert, each leaving the screen
// equal to the document.
#include "window_fixture.h"

#include "masks/channel_list.h"
#include "picture/tile_store.h"
#include "selection/selection_state.h"

#include <vector>

namespace channel_edits_window_test {

class ChannelEditsWindow : public window_test::WindowTest {};

TEST_F(ChannelEditsWindow, AutoSelectAndInvertShowWhatTheDocumentHolds) {
    NewDocumentInView(160, 120);
    // The left half red, the right half white.
    std::vector<unsigned int> row(size_t(document->width), 0x00FFFFFFu);
    std::fill(row.begin(), row.begin() + document->width / 2, 0x00FF0000u);
    for (int y = 0; y < document->height; ++y)
        ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, document->width, row.data()));
    document->Invalidate();
    screen_check::Settle();

    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuSelect|Auto_Select");
    EXPECT_EQ(dialogsShown, 1);
    unsigned int px = 0;
    ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), 60, 10, 1, &px));
    EXPECT_EQ(px >> 24, 76u) << "selected by the luminance of red";
    EXPECT_TRUE(selection::is_selection(document));
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    Menu("MenuMasksPal|New");
    ASSERT_NE(document->current_mask, nullptr);
    Menu("MenuMasksPal|Invert");
    uint8_t value = 0;
    ASSERT_TRUE(get_mask_span_packed(document->current_mask->mask, 60, 10, 1, &value));
    EXPECT_EQ(value, 255);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace channel_edits_window_test
