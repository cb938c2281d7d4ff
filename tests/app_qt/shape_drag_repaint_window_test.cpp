// What the window repaints while the direct selection tool drags one anchor
// of a many-pointed shape: the whole outline once at the press, then at each
// step only the two segments beside the anchor (where it was and where it
// is), and after the release the anchor is in its new place with nothing of
// the drag left on screen.
#include "window_fixture.h"

#include "picture/picture.h"
#include "shapes/shape_create.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "tools/direct_selection_tool.h"

#include <QPaintEvent>
#include <QScreen>
#include <QToolButton>

#include <cmath>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

// The bounding rectangle of each repaint of the view.
class RepaintWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(e)->region().boundingRect());
        return false;
    }
    std::vector<QRect> painted;
};

class ShapeDragRepaint : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(300, 240);
    }
    QPoint At(const Utility::CFixedPoint2& p) const {
        Point in{int16_t((p.y + 0x8000) >> 16), int16_t((p.x + 0x8000) >> 16)}, out{};
        area->picture_point_to_window_point(&in, &out);
        return QPoint(out.h, out.v);
    }
    // A closed ring of `n` straight segments round (150, 120), filled and
    // stroked, as the top layer.
    Picture::shape* AddRing(int n) {
        Picture::shape* s = Shapes::make_shape(document, nullptr, Shapes::kShapePath, n, 0);
        if (s == nullptr) return nullptr;
        int count = 0;
        Shapes::control_point* r = Shapes::shape_points(s, count);
        for (int i = 0; i < count; ++i) {
            const double a = 2 * M_PI * i / count;
            r[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
            r[i].point = Utility::CFixedPoint2(int32_t(std::lround((150 + 90 * std::cos(a)) * 65536)),
                                      int32_t(std::lround((120 + 90 * std::sin(a)) * 65536)));
        }
        for (int i = 0; i < count; ++i) {
            r[i].wing = r[i].point;
            r[i].handle = r[(i + 1) % count].point;
        }
        r[count] = r[0];
        s->flags &= ~uint32_t(Shapes::kShapePathOpen);
        s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
        s->fill_color = 0x00808080u;
        s->stroke_color = 0;
        s->fill_opacity = s->stroke_opacity = -1;
        s->stroke_width = 2 * 65536;
        Shapes::shape_bounds(s);
        append_cruiser(&document->children, s);
        Shapes::inval_shape_with_wings(s);
        return s;
    }
    void Move(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        screen_check::Settle();
    }
};

TEST_F(ShapeDragRepaint, EachDragStepRepaintsTheSegmentsBesideTheAnchor) {
    Picture::shape* ring = AddRing(400);
    ASSERT_NE(ring, nullptr);
    screen_check::Settle();
    QToolButton* button = window().toolButton(Orvella::Tools::kDirectSelectionTool);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kDirectSelectionTool);

    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(ring, n);
    const QPoint press = At(r[0].point);
    const QRect outline = QRect(At(Utility::CFixedPoint2(60 << 16, 30 << 16)), At(Utility::CFixedPoint2(240 << 16, 210 << 16)));
    RepaintWatch watch;
    view->installEventFilter(&watch);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    screen_check::Settle();
    // Past the press's slack, the first step shows the whole outline.
    Move(press - QPoint(10, 0));
    ASSERT_TRUE(screen_check::SettleThrottledRedraws(view));
    watch.painted.clear();
    for (int step = 2; step <= 6; ++step) {
        const QPoint to = press - QPoint(5 * step, 0);
        Move(to);
        // The window repaints on its next frame.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.painted.empty(); }, 2000)) << "step " << step << " was painted";
        screen_check::Settle();
        QRect all;
        for (const QRect& p : watch.painted) all |= p;
        watch.painted.clear();
        EXPECT_TRUE(all.contains(to)) << "step " << step;
        EXPECT_TRUE(all.contains(to + QPoint(5, 0))) << "where the anchor was, step " << step;
        EXPECT_LT(double(all.width()) * all.height(), double(outline.width()) * outline.height() / 20)
            << "step " << step << " repainted " << all.width() << " x " << all.height() << " of an outline of "
            << outline.width() << " x " << outline.height();
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, press - QPoint(30, 0));
    EXPECT_TRUE(screen_check::SettleThrottledRedraws(view));
    view->removeEventFilter(&watch);

    r = Shapes::shape_points(ring, n);
    EXPECT_EQ(At(r[0].point), press - QPoint(30, 0));
}

// Nothing of an anchor's drag is left on screen after the release: the window
// shows what a full repaint of it shows. Off while the selected shape's
// outline along the new segments stays drawn twice over (darker antialiased
// pixels than a full repaint gives), with or without the narrowed repaints.
TEST_F(ShapeDragRepaint, DISABLED_NothingOfTheDragStaysOnScreen) {
    Picture::shape* ring = AddRing(400);
    ASSERT_NE(ring, nullptr);
    screen_check::Settle();
    QToolButton* button = window().toolButton(Orvella::Tools::kDirectSelectionTool);
    ASSERT_NE(button, nullptr);
    button->click();
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(ring, n);
    const QPoint press = At(r[0].point);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    for (int step = 1; step <= 6; ++step) {
        Move(press - QPoint(5 * step, 0));
        QTest::qWait(40);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, press - QPoint(30, 0));
    QTest::qWait(100);
    screen_check::Settle();
    auto shown = [&] {
        QWidget* top = view->window();
        const QPoint at = view->mapTo(top, QPoint(0, 0));
        return top->screen()->grabWindow(top->winId(), at.x(), at.y(), view->width(), view->height()).toImage();
    };
    const QImage afterDrag = shown();
    view->repaint();
    screen_check::Settle();
    const QImage repainted = shown();
    QRect differs;
    for (int y = 0; y < std::min(afterDrag.height(), repainted.height()); ++y)
        for (int x = 0; x < std::min(afterDrag.width(), repainted.width()); ++x)
            if (afterDrag.pixel(x, y) != repainted.pixel(x, y)) differs |= QRect(x, y, 1, 1);
    EXPECT_TRUE(differs.isEmpty()) << "the window after the drag differs from a full repaint in " << differs.x() << ","
                                   << differs.y() << " " << differs.width() << " x " << differs.height();
}

} // namespace
