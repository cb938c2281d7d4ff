// The grid in the program on screen: Canvas > Grid > Show Grid shows the grid
// over the current document and takes it away again, and the menu item says
// which it will do.
#include "window_fixture.h"

#include "document/grid.h"
#include "picture/guide_overlay.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace grid_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using window_test::WindowTest;

class GridWindow : public WindowTest {
protected:
    QString Caption() {
        window().refreshCommandStates();
        QAction* action = window().action("MenuGrid|Show_Grid");
        return action ? action->text() : QString();
    }
    // Pixels of the canvas that differ from the white document.
    int MarkedPixels() {
        screen_check::Settle();
        const QImage shown = area->view()->windowImage();
        const QRect picture = area->pictureWindowRect() & shown.rect();
        int marked = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++marked;
        return marked;
    }
};

TEST_F(GridWindow, ShowGridShowsTheGridAndHidesItAgain) {
    NewDocumentInView(300, 200);
    ASSERT_FALSE(Picture::grid_tracing);
    EXPECT_EQ(MarkedPixels(), 0);
    EXPECT_TRUE(Caption().startsWith(QStringLiteral("Show"))) << Caption().toStdString();
    Menu("MenuGrid|Show_Grid");
    EXPECT_TRUE(Picture::grid_tracing) << "the grid is shown";
    EXPECT_GT(MarkedPixels(), 0) << "its lines are on the canvas";
    EXPECT_TRUE(Caption().startsWith(QStringLiteral("Hide"))) << Caption().toStdString();
    Menu("MenuGrid|Show_Grid");
    EXPECT_FALSE(Picture::grid_tracing);
    EXPECT_EQ(MarkedPixels(), 0);
}

} // namespace
} // namespace grid_window_test
