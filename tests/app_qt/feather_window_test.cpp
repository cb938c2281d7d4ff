// Select > Feather in the program on screen: a rectangle dragged with the
// selection tool, feathered through the dialog, then Edit > Clear takes all
// the paint out of the selection's inside and fades it across the edge.
#include "window_fixture.h"

#include "picture/picture.h"
#include "picture/tile_store.h"
#include "selection/selection_state.h"
#include "tools/selection_tools.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace feather_window_test {

namespace Tools = Zantiq::Orvella::Tools;

class FeatherWindow : public window_test::WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The painted picture's pixel at a document point: the canvas's colour,
    // or the selected layer's colour with its transparency byte (255 clear).
    uint32_t Pixel(int x, int y) {
        unsigned int px = 0;
        auto* layer = dynamic_cast<Picture::picture*>(document->selected_cruiser);
        if (GetParam() && layer != nullptr) {
            EXPECT_TRUE(tile_store::get_row(layer->pixel_db.get(), y - layer->v, x - layer->h, 1, &px));
            return px;
        }
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &px));
        return px & 0x00FFFFFFu;
    }
};

TEST_P(FeatherWindow, ClearAfterFeatherEmptiesTheInside) {
    NewDocumentInView(200, 160);
    if (GetParam()) Menu("MenuLayers|New_Layer");
    const std::string fill = scratch.write("fill.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                       "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n");
    ASSERT_EQ(shell->handle({"play", fill}), "");
    const uint32_t painted = Pixel(100, 80), cleared = GetParam() ? 0xFF000000u : 0x00FFFFFFu;
    ASSERT_EQ(painted & 0x00FFFFFFu, 0x00C80A14u);
    QToolButton* button = window().toolButton(Tools::kRectSelectionToolNumber);
    ASSERT_NE(button, nullptr);
    button->click();
    DragOn(view, At(50, 40), At(150, 120));
    ASSERT_TRUE(Zantiq::Orvella::Selection::is_selection(document));
    WhenDialogShows([](QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText(QStringLiteral("10"));
        Q_EMIT field->editingFinished();
        dialog.accept();
    });
    Menu("MenuSelect|Feather");
    EXPECT_EQ(dialogsShown, 1);
    Menu("MenuEdit|Clear");
    EXPECT_EQ(Pixel(100, 80), cleared) << "the middle of the selection is cleared whole";
    EXPECT_EQ(Pixel(10, 10), painted) << "far outside keeps its paint";
    const uint32_t edge = Pixel(50, 80);
    EXPECT_NE(edge, cleared);
    EXPECT_NE(edge, painted) << "the edge fades";
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

INSTANTIATE_TEST_SUITE_P(CanvasAndLayer, FeatherWindow, ::testing::Bool());

} // namespace feather_window_test
