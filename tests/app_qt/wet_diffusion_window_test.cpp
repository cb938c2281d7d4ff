// Diffusing digital watercolour in the program on screen: Layers > Diffuse
// Digital Watercolor shows the busy cursor while it runs and the canvas then
// shows the spread paint, on the canvas and on a layer moved away from the
// canvas's corner.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/quickdraw.h"

#include <sstream>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace wet_diffusion_window_test {
namespace {

using window_test::CursorWatch;
using window_test::WindowTest;

class WetDiffusionWindow : public WindowTest {
protected:
    // A played wet stroke along the row y, the diffusion then set to six passes.
    void WetStroke(int y) {
        std::ostringstream lines;
        lines << "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Soft Wash\"\n"
                 "start_random 11 11\nstroke_start\n";
        for (int x = 30, t = 100; x <= 210; x += 4, ++t)
            lines << "pnt x " << x << ".0 y " << y << ".0 time " << t << " prs 0.8\n";
        lines << "stroke_end\npost_diffuse_slider 6.0\n";
        ASSERT_EQ(PlayLines("wet.txt", lines.str()), "");
        screen_check::Settle();
        ASSERT_EQ(Mismatch(), "") << "before the diffusion";
    }
    void Diffuse() {
        CursorWatch cursors;
        Menu("MenuLayers|Diffuse_Digital_WC");
        EXPECT_TRUE(CursorWatch::Showed(4)) << "the busy cursor";
        screen_check::Settle();
    }
};

TEST_F(WetDiffusionWindow, TheCanvasShowsTheDiffusedPaint) {
    NewDocumentInView(240, 160);
    WetStroke(80);
    Diffuse();
    EXPECT_EQ(Mismatch(), "");
}

TEST_F(WetDiffusionWindow, AMovedLayerShowsItsDiffusedPaintWhereItLies) {
    NewDocumentInView(240, 160);
    Menu("MenuLayers|New_Layer");
    auto* l = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(l, nullptr);
    l->h = 30;
    l->v = 20;
    OffsetRect(&l->bounds, short(30 - l->bounds.left), short(20 - l->bounds.top));
    document->Invalidate();
    WetStroke(70);
    Diffuse();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace wet_diffusion_window_test
