// The mirror painting and kaleidoscope tools in the started program's
// window: chosen from the toolbox, each brings its property bar, whose
// switches and sliders change the document's planes or segments; a drag on
// the centre handle moves the planes; a brush stroke painted afterwards is
// repeated in every image; the Symmetry menu and the bar's reset follow;
// the screen shows the document (the planes aside) after every step.
#include "window_fixture.h"

#include "picture/guide_settings.h"
#include "transform/mirror_kaleidoscope_tools.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QSlider>
#include <QToolButton>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace T = Zantiq::Orvella::Transform;

class SymmetryToolsWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(160, 120);
    }
    template <class W> W* Control(QDockWidget* bar, const QString& text) {
        for (W* w : bar->findChildren<W*>()) {
            if constexpr (std::is_same_v<W, QSlider>) {
                if (w->toolTip() == text) return w;
            } else {
                if (w->text() == text) return w;
            }
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    // Marked (not white) pixels in each quarter round the document's middle.
    std::vector<int> Quarters() {
        const std::vector<uint32_t> pixels = DocumentPixels();
        std::vector<int> n(4, 0);
        for (int y = 0; y < document->height; ++y)
            for (int x = 0; x < document->width; ++x)
                if ((pixels[size_t(y) * size_t(document->width) + size_t(x)] & 0xFFFFFFu) != 0xFFFFFFu)
                    ++n[size_t((x >= document->width / 2 ? 1 : 0) + (y >= document->height / 2 ? 2 : 0))];
        return n;
    }
    std::string Shown() {
        screen_check::Settle();
        return Mismatch();
    }
    Picture::CSymmetryData& Sym() { return document->symmetry; }
};

TEST_F(SymmetryToolsWindow, TheMirrorToolsBarSwitchesPlanesAndAStrokeIsMirrored) {
    QDockWidget* bar = window().palette("MirrorPainting");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden()) << "the brush is current";
    QToolButton* button = window().toolButton(T::kMirrorPaintingToolNumber);
    ASSERT_NE(button, nullptr) << "the toolbox has the mirror painting tool";
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), T::kMirrorPaintingToolNumber);
    screen_check::Settle();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(window().dockWidgetArea(bar), Qt::TopDockWidgetArea);
    EXPECT_TRUE(Sym().symmetricalPainting);
    EXPECT_EQ(Sym().planeCount, 1);
    QCheckBox* painting = Control<QCheckBox>(bar, QStringLiteral("Symmetrical Painting"));
    QCheckBox* horizontal = Control<QCheckBox>(bar, QStringLiteral("Horizontal Plane"));
    QCheckBox* planes = Control<QCheckBox>(bar, QStringLiteral("Show Planes"));
    ASSERT_TRUE(painting && horizontal && planes);
    EXPECT_TRUE(painting->isChecked());
    EXPECT_FALSE(horizontal->isChecked());
    EXPECT_EQ(Shown(), "");

    horizontal->setChecked(true);
    EXPECT_TRUE(Sym().horizontalPlane);
    EXPECT_EQ(Sym().planeCount, 2);
    EXPECT_EQ(Shown(), "");

    // The centre handle dragged, then back to the middle.
    DragOn(view, At(80, 60), At(40, 30));
    EXPECT_NEAR(Sym().centre_h, 40, 1);
    EXPECT_NEAR(Sym().centre_v, 30, 1);
    EXPECT_EQ(Shown(), "");
    DragOn(view, At(40, 30), At(80, 60));
    EXPECT_NEAR(Sym().centre_h, 80, 1);
    EXPECT_NEAR(Sym().centre_v, 60, 1);

    // A brush stroke in the upper left quarter: the planes stay on and every
    // quarter gets its image.
    window().toolButton(Orvella::Tools::kBrushToolNumber)->click();
    EXPECT_TRUE(bar->isHidden());
    DragOn(view, At(20, 20), At(60, 40), {}, 16);
    const std::vector<int> quarters = Quarters();
    EXPECT_GT(quarters[0], 50);
    for (int q : {1, 2, 3}) EXPECT_NEAR(quarters[size_t(q)], quarters[0], quarters[0] / 5 + 5) << q;
    EXPECT_EQ(Shown(), "");

    // The menu hides the planes and the bar's reset turns painting off.
    Menu("MenuSymmetry|SHMirrors");
    EXPECT_FALSE(Sym().planesVisibility);
    EXPECT_EQ(Shown(), "");
    button->click();
    EXPECT_FALSE(planes->isChecked()) << "the bar shows the document's planes hidden";
    Button(QStringLiteral("Reset Symmetry"));
    EXPECT_FALSE(Sym().symmetricalPainting);
    EXPECT_FALSE(painting->isChecked());
    EXPECT_FALSE(horizontal->isChecked());
    EXPECT_TRUE(planes->isChecked());
    EXPECT_EQ(Shown(), "");
}

TEST_F(SymmetryToolsWindow, TheKaleidoscopeBarChoosesSegmentsAndTheMenuSwitchesPainting) {
    QDockWidget* bar = window().palette("Kaleidoscope");
    ASSERT_NE(bar, nullptr);
    QToolButton* button = window().toolButton(T::kKaleidoscopeToolNumber);
    ASSERT_NE(button, nullptr) << "the toolbox has the kaleidoscope tool";
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), T::kKaleidoscopeToolNumber);
    screen_check::Settle();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(Sym().paintingMode, 1);
    EXPECT_EQ(Sym().planeCount, 3);
    QSlider* segments = Control<QSlider>(bar, QStringLiteral("Segments"));
    QCheckBox* painting = Control<QCheckBox>(bar, QStringLiteral("Symmetrical Painting"));
    ASSERT_TRUE(segments && painting);
    EXPECT_EQ(segments->value(), 3);
    EXPECT_EQ(segments->maximum(), 12);
    segments->setValue(8);
    EXPECT_EQ(Sym().segmentNumber, 8);
    EXPECT_EQ(Sym().planeCount, 8);
    EXPECT_EQ(Shown(), "");

    // Kaleidoscope Mode with its own tool switches painting; the bar follows.
    Menu("MenuSymmetry|KaleidoscopeMode");
    EXPECT_FALSE(Sym().symmetricalPainting);
    EXPECT_FALSE(painting->isChecked());
    EXPECT_EQ(Shown(), "");
    painting->setChecked(true);
    EXPECT_TRUE(Sym().symmetricalPainting);

    // A stroke painted with the brush turns round the centre into every
    // quarter.
    window().toolButton(Orvella::Tools::kBrushToolNumber)->click();
    DragOn(view, At(30, 25), At(60, 45), {}, 16);
    const std::vector<int> quarters = Quarters();
    for (int q : {0, 1, 2, 3}) EXPECT_GT(quarters[size_t(q)], 30) << q;
    EXPECT_EQ(Shown(), "");

    // Mirror Mode from the menu with the kaleidoscope tool current hands
    // over to the mirror painting tool.
    button->click();
    Menu("MenuSymmetry|MirrorMode");
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), T::kMirrorPaintingToolNumber);
    EXPECT_EQ(Sym().paintingMode, 0);
    EXPECT_FALSE(window().palette("MirrorPainting")->isHidden());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(Shown(), "");
}

} // namespace
