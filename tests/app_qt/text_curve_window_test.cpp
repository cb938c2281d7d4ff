// A text layer's curve in the window: with the shape pointer the curve of the
// current text layer is drawn over the picture, its end dragged in the view
// reshapes the text, the drawn curve follows at every zoom, and the screen
// shows the document (the curve's marks aside) after the drag and its undo.
#include "window_fixture.h"

#include "document/doc_event.h"
#include "document/zoom.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "shapekernel/text_curve.h"
#include "text/text_object.h"
#include "text/text_placement.h"

#include <cmath>
#include "tools/direct_selection_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

constexpr uint32_t kCurveBlue = 0x0000FFu;

class TextCurveWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(400, 300);
    }
    // The current text layer on the default arch from (60, 150) to (260, 150).
    Picture::text_cruiser* AddTextOnCurve() {
        const int at[2] = {60 * 65536, 150 * 65536};
        Picture::text_cruiser* t = Text::new_text(at, document, nullptr);
        if (t == nullptr) return nullptr;
        t->text->SetPointSize(24.0f);
        t->text->SetPosition(Point{150, 60});
        t->text->ChangeText(TKvoStringUTF8("Over the arch"));
        if (!t->text->SetCurveMode(3)) return nullptr;
        t->text->UpdateFloaterBounds();
        insqueue(document->children.prev, &t->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(document, t, true, true);
        t->selected = true;
        screen_check::Settle();
        return t;
    }
    // The view's window image at a point once its held-back redraws are done.
    uint32_t Shown(QPoint p) {
        auto* shown = screen_check::AreaOf(document)->view();
        screen_check::SettleThrottledRedraws(shown);
        if (shown->pendingDelayedRects() > 0) shown->displayDelayedRects();
        if (shown->pendingSynchronousRects() > 0) shown->displayDelayedSynchronousRects();
        screen_check::Settle();
        return shown->windowImage().pixel(p) & 0xFFFFFFu;
    }
};

TEST_F(TextCurveWindow, ThePointerDrawsAndDragsTheTextsCurve) {
    Picture::text_cruiser* t = AddTextOnCurve();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kDirectSelectionTool));
    screen_check::Settle();
    EXPECT_EQ(Shown(At(260, 150)), kCurveBlue) << "the arch's end is marked";
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    DragOn(view, At(260, 150), At(280, 190));
    screen_check::Settle();
    const ShapeKernel::DTCurve& curve = t->text->curve.DisplayCurve();
    ASSERT_EQ(curve.pieces.size(), 1u);
    EXPECT_FLOAT_EQ(curve.pieces[0].end.x, 280.0f);
    EXPECT_FLOAT_EQ(curve.pieces[0].end.y, 190.0f);
    EXPECT_EQ(Shown(At(280, 190)), kCurveBlue) << "the mark follows the end";
    EXPECT_NE(Shown(At(260, 150)), kCurveBlue) << "and leaves where it was";
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_FLOAT_EQ(t->text->curve.DisplayCurve().pieces[0].end.x, 260.0f);
    EXPECT_EQ(Shown(At(260, 150)), kCurveBlue);
    EXPECT_NE(Shown(At(280, 190)), kCurveBlue) << "the undone end's mark goes";
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    // Zoomed in, the marks stand where the curve is in the window: a point
    // of its path inside the view is marked.
    // The arch's end comes to the window centre, so the view shows the path
    // whatever room the bars leave it.
    const Orvella::Document::DocPoint end{260, 150};
    Orvella::Document::zoom_window(0x20000, area, false, &end, false);
    ASSERT_EQ(document->zoom, 0x20000);
    screen_check::Settle();
    const QRect picture = area->pictureWindowRect().adjusted(4, 4, -4, -4);
    bool seen = false;
    for (const Utility::Vector2D& p : t->text->curve.Sampling().points) {
        int in[2] = {int(std::lround(double(p.x) * 65536.0)), int(std::lround(double(p.y) * 65536.0))};
        Point out{};
        area->picture_fixed_to_window_point(in, &out);
        if (!picture.contains(out.h, out.v)) continue;
        // The line is smoothed at this zoom: blue over what lies under it,
        // at the point or a pixel beside it.
        uint32_t at = 0xFFFFFFu;
        auto blue = [](uint32_t c) { return (c >> 16) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) >= 0xC0; };
        for (int dy = -1; dy <= 1 && !blue(at); ++dy)
            for (int dx = -1; dx <= 1 && !blue(at); ++dx) at = Shown(QPoint(out.h + dx, out.v + dy));
        EXPECT_TRUE(blue(at)) << screen_check::Hex(at) << " about (" << p.x << ", " << p.y << ")";
        seen = true;
        break;
    }
    EXPECT_TRUE(seen) << "some of the path shows";
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    // A tool that shows no control points shows no curve.
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
    Orvella::Document::zoom_window(0x10000, area, false, nullptr, false);
    screen_check::Settle();
    EXPECT_NE(Shown(At(260, 150)), kCurveBlue);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

// A played curve line moves and reshapes the text: where it stood is
// redrawn too, so the screen shows the document afterwards.
TEST_F(TextCurveWindow, APlayedCurveLineLeavesNothingBehindOnScreen) {
    Picture::text_cruiser* t = AddTextOnCurve();
    ASSERT_NE(t, nullptr);
    screen_check::Settle();
    ASSERT_EQ(screen_check::CanvasMismatch(document), "");
    ASSERT_EQ(PlayLines("curve.txt",
                        "text_curve_change origin x 120.00 y 40.00 n_beziers 1 angle  0.00 centering  0.00\n"
                        " control_point_1 x 40.00 y 60.00 control_point_2 x 120.00 y 60.00 end_point x 160.00 y  "
                        "0.00 bezier_type 0\n"),
              "");
    EXPECT_FLOAT_EQ(t->text->curve.Start().y, 40.0f);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

} // namespace
