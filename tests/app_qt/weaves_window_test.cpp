// The weaves panel in the started program: Window > Weaves shows it with the
// shipped weaves listed and the current weave's picture; a click on a row
// makes that weave current, its picture follows, and Effects > Fill with the
// weave chosen in its window paints its cloth into the document.
#include "window_fixture.h"
#include "fill_window_answers.h"

#include "content/types/typed_libraries.h"
#include "content/types/weaving.h"
#include "picture/tile_store.h"
#include "selection/paint_bucket.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>

#include <string>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

// What fills paint with is set outside the document and would outlast a test, so this fixture puts
// it back to colour after each one.
class WeavesWindow : public WindowTest {
protected:
    void TearDown() override {
        Selection::external_set_fill_with(Selection::kFillWithColour);
        WindowTest::TearDown();
    }
    // Takes the first label that holds a picture and returns it as an image of its own, which
    // later changes of the label don't touch. With no such label the image is null, and callers
    // test for that.
    QImage Preview(QDockWidget* panel) {
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label->pixmap().toImage();
        return QImage();
    }
    // Reads a row of one pixel, with y passed before x, and masks off the top byte to leave
    // 0xRRGGBB.
    uint32_t PixelAt(int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &v));
        return v & 0x00FFFFFFu;
    }
};

TEST_F(WeavesWindow, ThePanelChoosesTheWeaveThatFillPaints) {
    NewDocumentInView(48, 48);
    QDockWidget* panel = window().palette("Weaves");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "the panel starts closed";
    Menu("Panel|Weaves");
    screen_check::Settle();
    ASSERT_TRUE(panel->isVisible());

    QListWidget* list = panel->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The row is found by its text, so the test does not depend on the list's order; -1 stands for
    // not found.
    int plain = -1;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == "Plain Weave") plain = row;
    ASSERT_GE(plain, 0) << "the shipped weaves are listed";
    EXPECT_GE(list->count(), 5);
    const QImage before = Preview(panel);
    ASSERT_FALSE(before.isNull()) << "the current weave's picture shows";

    // Item rectangles are in viewport coordinates and the viewport receives the mouse events, so
    // the click goes there and not to the list itself.
    const QRect rect = list->visualItemRect(list->item(plain));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    screen_check::Settle();
    // The threading text tells that the click changed the current weave itself, before its picture
    // is looked at.
    ASSERT_EQ(Content::weaving::instance()->threading_text, "12 -> 400");
    const QImage after = Preview(panel);
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after.pixel(0, 0) & 0xFFFFFFu, 0x0000FFu) << "the plain weave's blue warp";
    EXPECT_EQ(after.pixel(3, 0) & 0xFFFFFFu, 0xFFFFFFu) << "its white weft";

    // The paint bucket's bar chooses the weave as what fills fill with.
    QDockWidget* bar = window().palette("PaintBucket");
    ASSERT_NE(bar, nullptr);
    auto* fillWith = bar->findChild<QComboBox*>(QStringLiteral("Paint Bucket Fill With"));
    ASSERT_NE(fillWith, nullptr);
    const int weave = fillWith->findText(QStringLiteral("Weave"));
    ASSERT_GE(weave, 0);
    fillWith->setCurrentIndex(weave);
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithWeave);
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    Menu("MenuEffects|Fill");
    screen_check::Settle();
    // Menu has already returned while the Fill window is still open, so the test can answer it
    // from here.
    QDialog* fill = fill_window::Shown(window());
    ASSERT_NE(fill, nullptr) << "the Fill window beside the document";
    fill_window::Choose(*fill, 3);
    fill_window::Close(*fill, QStringLiteral("OK"));
    // Threads are three pixels wide, so the cloth is a chequer of 3 by 3 cells and this area
    // covers nine of them. Pixel (4,1) lies in cell 1,0, an odd sum, and is white; pixel (4,4)
    // lies in cell 1,1, an even sum, and is blue.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(PixelAt(x, y), ((x / 3 + y / 3) % 2 == 0) ? 0x0000FFu : 0xFFFFFFu) << x << "," << y;
}

} // namespace
