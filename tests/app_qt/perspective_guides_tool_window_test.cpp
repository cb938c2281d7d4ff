// The perspective guides tool in the program on screen: chosen from the
// toolbox, it brings its property bar; a vanishing point dragged in the view
// moves in the document's guides, the bar shows where it went as a fraction
// of the canvas, and after every step the view shows the document with the
// guides drawn where the record has them.
#include "window_fixture.h"

#include "picture/guide_overlay.h"
#include "picture/guide_settings.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guides_tool.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace perspective_guides_tool_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class PerspectiveGuidesToolWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(200, 150);
    }
    void TearDown() override {
        Orvella::Transform::PerspectiveGuideDataSources::getInstance().enabled.setValue(false, nullptr);
        WindowTest::TearDown();
    }
    // Two vanishing points on the horizon y = 50, each with a control point.
    void TwoPoints() {
        auto& s = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
        s.enabled.setValue(true, nullptr);
        s.primaryVisible.setValue(true, nullptr);
        s.horizonVisible.setValue(true, nullptr);
        s.primaryOpacity.setValue(1.0f, nullptr);
        s.numPoints.setValue(2, nullptr);
        const float at[2][4] = {{0.1f, 1.0f / 3, 0.3f, 0.6f}, {0.9f, 1.0f / 3, 0.7f, 0.6f}};
        for (int i = 0; i < 2; ++i) {
            Orvella::Transform::VanishingPointSources& p = s.points[size_t(i)];
            p.enable.setValue(true, nullptr);
            p.numControlPoints.setValue(1, nullptr);
            p.x.setValue(at[i][0], nullptr);
            p.y.setValue(at[i][1], nullptr);
            p.cp1x.setValue(at[i][2], nullptr);
            p.cp1y.setValue(at[i][3], nullptr);
        }
    }
    // Where the view differs from the document with the guides drawn over
    // it as the record has them; empty when it does not.
    std::string GuidesMismatch() {
        screen_check::Settle();
        auto* shown_view = area->view();
        if (shown_view->pendingDelayedRects() > 0) shown_view->displayDelayedRects();
        if (shown_view->pendingSynchronousRects() > 0) shown_view->displayDelayedSynchronousRects();
        screen_check::Settle();
        const QImage shown = shown_view->windowImage();
        const QRect picture = area->pictureWindowRect() & QRect(QPoint(0, 0), shown.size());
        if (picture.isEmpty()) return "no picture shows";
        const std::vector<uint32_t> composite = screen_check::Composite(document);
        const int w = picture.width(), h = picture.height();
        std::vector<uint32_t> want(size_t(w) * size_t(h), 0);
        std::vector<bool> inside(want.size(), false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Point in{int16_t(picture.top() + y), int16_t(picture.left() + x)}, out{};
                area->window_point_to_picture_point(&in, &out);
                if (out.h < 0 || out.v < 0 || out.h >= document->width || out.v >= document->height) continue;
                inside[size_t(y) * size_t(w) + size_t(x)] = true;
                want[size_t(y) * size_t(w) + size_t(x)] =
                    composite[size_t(out.v) * size_t(document->width) + size_t(out.h)] & 0xFFFFFFu;
            }
        const Rect span{int16_t(picture.top()), int16_t(picture.left()), int16_t(picture.bottom() + 1),
                        int16_t(picture.right() + 1)};
        render_grid(*document, want.data(), span);
        int differ = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t got = shown.pixel(picture.left() + x, picture.top() + y) & 0xFFFFFFu;
                const uint32_t expected = want[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu;
                if (!inside[size_t(y) * size_t(w) + size_t(x)] || got == expected) continue;
                if (differ++ == 0)
                    first = "view (" + std::to_string(picture.left() + x) + ", " + std::to_string(picture.top() + y) +
                            ") shows " + std::to_string(got) + " where the guides over the document give " +
                            std::to_string(expected);
            }
        return differ == 0 ? std::string() : first + " (" + std::to_string(differ) + " pixels differ)";
    }
    int GuideMarks() {
        const QImage shown = area->view()->windowImage();
        const QRect picture = area->pictureWindowRect() & shown.rect();
        int marked = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++marked;
        return marked;
    }
};

TEST_F(PerspectiveGuidesToolWindow, AVanishingPointDraggedInTheViewMovesAndTheBarShowsIt) {
    TwoPoints();
    const Picture::PerspectiveGuidesData& g = document->perspective_guides;
    ASSERT_TRUE(g.in_use);
    ASSERT_EQ(g.num_points, 2);
    ASSERT_EQ(std::lround(g.points[0].position.x / 65536.0), 20);

    QToolButton* button = window().toolButton(Orvella::Transform::kPerspectiveGuidesToolNumber);
    ASSERT_NE(button, nullptr) << "the toolbox has the perspective guides tool";
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Transform::kPerspectiveGuidesToolNumber);
    screen_check::Settle();
    QDockWidget* bar = window().palette("PerspectiveGuides");
    ASSERT_NE(bar, nullptr) << "the tool has its property bar";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(GuideMarks(), 200) << "the guides are drawn";
    EXPECT_EQ(GuidesMismatch(), "");

    // Point 0 from (20, 50) to (100, 20), through twelve steps.
    DragOn(view, At(20, 50), At(100, 20));
    EXPECT_NEAR(g.points[0].position.x / 65536.0, 100.0, 0.01);
    EXPECT_NEAR(g.points[0].position.y / 65536.0, 20.0, 0.01);
    EXPECT_NEAR(g.points[1].position.x / 65536.0, 180.0, 0.01) << "the other point stays";
    auto& s = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
    EXPECT_NEAR(s.points[0].x.getValue(), 0.5f, 1e-4);
    // The bar's first X field is the first point's.
    const QList<QLineEdit*> fields = bar->findChildren<QLineEdit*>();
    ASSERT_GE(fields.size(), 2);
    EXPECT_NEAR(fields[0]->text().toDouble(), 0.5, 1e-3) << fields[0]->text().toStdString();
    EXPECT_NEAR(fields[1]->text().toDouble(), 20.0 / 150.0, 1e-3) << fields[1]->text().toStdString();
    EXPECT_EQ(GuidesMismatch(), "") << "the guides are drawn where they went";

    // While a drag goes on the view follows every step.
    QTest::mousePress(view, Qt::LeftButton, {}, At(180, 50));
    for (const QPoint p : {At(175, 60), At(170, 70)}) {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
    }
    EXPECT_NEAR(g.points[1].position.y / 65536.0, 70.0, 0.01);
    EXPECT_EQ(GuidesMismatch(), "") << "in the middle of the drag";
    QTest::mouseRelease(view, Qt::LeftButton, {}, At(170, 70));

    // A drag away from every point, control point, handle and the horizon
    // starts nothing.
    const int32_t before = g.points[1].position.y;
    DragOn(view, At(190, 140), At(150, 120));
    EXPECT_EQ(g.points[1].position.y, before);

    // The bar's switch hides the guides: the view shows the bare document.
    QCheckBox* primary = nullptr;
    for (QCheckBox* box : bar->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Primary")) primary = box;
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(primary->isChecked());
    primary->click();
    EXPECT_FALSE(g.primary_visible);
    EXPECT_EQ(GuidesMismatch(), "");

    // Another tool: the guides stay, drawn as they are without the tool.
    window().toolButton(Orvella::Tools::kBrushToolNumber)->click();
    EXPECT_EQ(GuidesMismatch(), "");
}

} // namespace
} // namespace perspective_guides_tool_window_test
