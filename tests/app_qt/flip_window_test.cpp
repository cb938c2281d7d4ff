// The flips in the program on screen: the Effects > Orientation and Canvas
// menu items are enabled with a document, and after each flip (and its
// undo) the canvas on screen and the layers panel show the document.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace flip_window_test {
namespace {

using window_test::WindowTest;

class FlipWindow : public WindowTest {
protected:
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
};

TEST_F(FlipWindow, TheScreenShowsTheDocumentAfterEachFlip) {
    NewDocumentInView(120, 90);
    // A red block near the top left corner and a blue layer pixel.
    const unsigned int red = 0x00FF0000u, blue = 0x000000FFu;
    std::vector<unsigned int> row(10, red);
    for (int y = 4; y < 12; ++y) ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 6, 10, row.data()));
    document->Invalidate();
    Menu("MenuLayers|New_Layer");
    auto* l = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), 30 - l->v, 20 - l->h, 1, &blue));
    document->Invalidate();
    for (const char* key : {"MenuOrientation|Flip_Horizontal", "MenuOrientation|Flip_Vertical",
                            "MenuCanvas|Flip_Horizontal", "MenuCanvas|Flip_Vertical", "MenuCanvas|Rotate_180"})
        EXPECT_TRUE(enabled(key)) << key;

    const int steps = countqueue(&document->undo_queue);
    Menu("MenuCanvas|Flip_Horizontal");
    EXPECT_EQ(Pixel(120 - 7, 5), red);
    EXPECT_EQ(countqueue(&document->undo_queue), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "after the document flip";
    Menu("MenuCanvas|Rotate_180");
    EXPECT_EQ(Pixel(6, 90 - 5), red);
    EXPECT_EQ(Mismatch(), "") << "after the turn";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixel(120 - 7, 5), red);
    EXPECT_EQ(Mismatch(), "") << "after undoing the turn";
    // With no layer current, Flip Vertical mirrors the canvas.
    Registered<Picture::ILayersModel>::get().set_floating_picture(document, nullptr, true, false);
    ASSERT_EQ(document->selected_cruiser, nullptr);
    Menu("MenuOrientation|Flip_Vertical");
    EXPECT_EQ(Pixel(120 - 7, 90 - 5), red);
    EXPECT_EQ(Mismatch(), "") << "after the canvas flip";
}

} // namespace
} // namespace flip_window_test
