// The clone marker in the program on screen: with a cloner chosen and a
// source point option-clicked, a stroke held down shows a crosshair in the
// source's window where the brush samples, and the release takes it away.
#include "window_fixture.h"

#include "brush/engine/clone_mapping.h"
#include "brushlib/current_variant.h"
#include "picture/canvas.h"
#include "tools/cloner_tool.h"
#include "tools/brush_substitution.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace clone_marker_window_test {
namespace {

using window_test::WindowTest;
namespace Tools = Zantiq::Orvella::Tools;

class CloneMarkerWindow : public WindowTest {
protected:
    void TearDown() override {
        *engine().clone_control = Brush::clone_control_state{};
        Picture::clone_source = nullptr;
        Tools::clone_markers() = Tools::CloneMarkers{};
        // The option-click switched to the brush's substitute and back.
        Tools::BrushSubstitution::finalize();
        WindowTest::TearDown();
    }
    uint32_t ShownAt(QPoint at) const { return view->grab().toImage().pixel(at) & 0xFFFFFFu; }
};

TEST_F(CloneMarkerWindow, AHeldCloningStrokeShowsWhereItSamplesUntilReleased) {
    NewDocumentInView(160, 120);
    if (HasFatalFailure()) return;
    // Paint to clone from along the top.
    DragOn(view, At(20, 20), At(140, 20));
    ASSERT_TRUE(Zantiq::Orvella::BrushLib::goto_brush_by_key(L"Cloners", L"Straight Cloner"));
    ASSERT_EQ(engine().clone_control->clone_type, 1) << "the cloner's own clone type";
    view->setFocus();
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, At(40, 20));
    ASSERT_EQ(Picture::clone_source, document);
    ASSERT_EQ(engine().clone_control->clone_awaiting, 1);

    // Held down: the first dab places the destination, each further one
    // samples 60 pixels up.
    const Tools::CloneMarkers& m = Tools::clone_markers();
    QTest::mousePress(view, Qt::LeftButton, {}, At(40, 80));
    for (int x = 45; x <= 70; x += 5) {
        const QPoint p = At(x, 80);
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
        QTest::qWait(20);
    }
    QTest::qWait(50);
    screen_check::Settle();
    ASSERT_TRUE(m.markerOnScreen);
    EXPECT_EQ(m.markerArea, area);
    EXPECT_EQ(m.lastMarkerPicture.v, 20);
    EXPECT_GT(m.lastMarkerPicture.h, 40);
    EXPECT_LE(m.lastMarkerPicture.h, 70);
    const QPoint arm(m.lastMarker.h + 5, m.lastMarker.v);
    const uint32_t held = ShownAt(arm);

    QTest::mouseRelease(view, Qt::LeftButton, {}, At(70, 80));
    screen_check::Settle();
    EXPECT_FALSE(m.markerOnScreen);
    EXPECT_NE(ShownAt(arm), held) << "the crosshair's arm showed over the painted source";
    EXPECT_EQ(Mismatch(), "") << "the view shows the document again";
}

} // namespace
} // namespace clone_marker_window_test
