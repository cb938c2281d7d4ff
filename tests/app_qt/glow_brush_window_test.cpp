// The Glow brush in the program on screen, chosen as a painter chooses it
// (Window > General, the Plug-in method and its Glow Brush), on white paper
// under a blue colour: a dab lights the paper by the glow formula, lit =
// the pixel lowered by the light's complement times S / (765 - S) at full
// opacity, plus the light, with what a channel cannot take spilling half
// into each other one; a stroke whose dabs overlap lights each pixel once,
// toward that same colour, never past it; a second stroke lights it again;
// a pure blue light leaves white paper white; the screen shows the document.
#include "window_fixture.h"

#include "color/current_color.h"

#include <QComboBox>
#include <QDockWidget>

#include <algorithm>
#include <cstdint>

namespace glow_brush_window_test {
namespace {

using window_test::WindowTest;

// The glow formula at full opacity, for a pixel and a light (0x00RRGGBB).
uint32_t Glowed(uint32_t pixel, uint32_t light) {
    const int r = int(light >> 16 & 0xFF), g = int(light >> 8 & 0xFF), b = int(light & 0xFF);
    const int s = r + g + b, d = 765 - s;
    const double k = d == 0 ? 0.0 : double(s) / double(d);
    const int lightC[3] = {r, g, b};
    int lit[3], over[3];
    for (int c = 0; c < 3; ++c) {
        const int x = int(pixel >> (16 - 8 * c) & 0xFF), by = int((255 - lightC[c]) * k);
        lit[c] = std::max(x - by, 0) + lightC[c];
        over[c] = std::max(lit[c] - 255, 0);
    }
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int spilled = lit[c] + (over[(c + 1) % 3] + over[(c + 2) % 3] + 1) / 2;
        out |= uint32_t(std::clamp(spilled, 0, 255)) << (16 - 8 * c);
    }
    return out;
}

class GlowBrushWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(200, 120);
        if (HasFatalFailure()) return;
        QDockWidget* dock = window().palette("DabTypes");
        ASSERT_NE(dock, nullptr);
        if (dock->isHidden()) Menu("Panel|General");
        auto* methods = dock->findChild<QComboBox*>(QStringLiteral("brush-methods"));
        auto* subMethods = dock->findChild<QComboBox*>(QStringLiteral("brush-submethods"));
        ASSERT_TRUE(methods && subMethods);
        const int plugIn = methods->findText(QStringLiteral("Plug-in"));
        ASSERT_GE(plugIn, 0);
        methods->setCurrentIndex(plugIn);
        Q_EMIT methods->activated(plugIn);
        screen_check::Settle();
        const int glow = subMethods->findText(QStringLiteral("Glow Brush"));
        ASSERT_GE(glow, 0);
        subMethods->setCurrentIndex(glow);
        Q_EMIT subMethods->activated(glow);
        screen_check::Settle();
    }
    void Colour(uint32_t rgb) { Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(rgb, true); }
    void Click(int x, int y) {
        QTest::mouseClick(view, Qt::LeftButton, {}, At(x, y));
        screen_check::Settle();
    }
    void StrokeAlong(int y) {
        DragOn(view, At(20, y), At(180, y), {}, 16);
        screen_check::Settle();
    }
};

TEST_F(GlowBrushWindow, BlueLightsWhitePaperOnceToALightTint) {
    constexpr uint32_t kWhite = 0x00FFFFFFu, kBlue = 0x002A63B5u;
    Colour(kBlue);
    const uint32_t once = Glowed(kWhite, kBlue), twice = Glowed(once, kBlue);
    ASSERT_EQ(once, 0x00CFFFFFu) << "the formula: a light tint";

    // One dab: the formula where it covers fully.
    Click(100, 30);
    EXPECT_EQ(DocumentPixel(100, 30), once);

    // A stroke of many overlapping dabs: each pixel between the paper and
    // the lit colour, the middle of the stroke at it.
    StrokeAlong(70);
    int lit = 0;
    for (int y = 55; y <= 85; ++y)
        for (int x = 30; x <= 170; ++x) {
            const uint32_t p = DocumentPixel(x, y);
            ASSERT_GE(p >> 16 & 0xFF, once >> 16 & 0xFF) << "(" << x << ", " << y << ") " << std::hex << p;
            ASSERT_EQ(p & 0xFFFFu, 0xFFFFu) << "(" << x << ", " << y << ") " << std::hex << p;
            lit += p == once ? 1 : 0;
        }
    EXPECT_GT(lit, 100) << "the stroke's middle takes the lit colour";
    EXPECT_EQ(DocumentPixel(100, 70), once);
    EXPECT_EQ(Mismatch(), "");

    // A second stroke lights the stroke once more.
    StrokeAlong(70);
    EXPECT_EQ(DocumentPixel(100, 70), twice);

    // Pure blue: white stays white.
    Colour(0x000000FFu);
    StrokeAlong(100);
    for (int x = 30; x <= 170; x += 10) EXPECT_EQ(DocumentPixel(x, 100), kWhite) << x;
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace glow_brush_window_test
