// The perspective grid tool in the program on screen: with the perspective
// grid on, the tool chosen from the toolbox drags the grid's vanishing point
// in the view, and the view shows the document under the grid.
#include "window_fixture.h"

#include "document/grid.h"
#include "picture/guide_overlay.h"
#include "tools/perspective_grid_tool.h"

#include <QToolButton>

namespace Picture = Zantiq::Orvella::Picture;

namespace perspective_grid_tool_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class PerspectiveGridToolWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(200, 150);
        saved = Picture::global_grid_read();
        savedTracing = Picture::grid_tracing;
    }
    void TearDown() override {
        set_perspective_grid_on(false);
        Picture::global_grid_data() = saved;
        Picture::grid_tracing = savedTracing;
        WindowTest::TearDown();
    }
    Picture::grid_record saved;
    bool savedTracing = false;
};

TEST_F(PerspectiveGridToolWindow, TheVanishingPointIsDraggedInTheView) {
    set_perspective_grid_on(true);
    ASSERT_TRUE(get_perspective_grid_on());
    (void)set_grid_vanish(Point{40, 60});
    (void)set_grid_edges(Point{120, 150});
    document->Invalidate();
    QToolButton* button = window().toolButton(Orvella::Tools::kPerspectiveGridToolNumber);
    ASSERT_NE(button, nullptr) << "the toolbox has the perspective grid tool";
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kPerspectiveGridToolNumber);
    screen_check::Settle();

    DragOn(view, At(60, 40), At(100, 30));
    screen_check::Settle();
    EXPECT_EQ(Picture::global_grid_read().vanish.h, 100);
    EXPECT_EQ(Picture::global_grid_read().vanish.v, 30);
    EXPECT_EQ(Picture::global_grid_read().edges.h, 150) << "the edge point stays";
    // The horizon dragged down to the pointer's height.
    DragOn(view, At(20, 30), At(20, 70));
    EXPECT_EQ(Picture::global_grid_read().vanish.v, 70);
    EXPECT_EQ(Picture::global_grid_read().vanish.h, 100);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace perspective_grid_tool_window_test
