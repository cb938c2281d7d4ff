// The selection adjuster's drags in the program on screen: a press on the
// canvas view goes through the edit area and the current tool's replacement
// check to the path-selection operations the program registers, and each
// drag (move, scale by a corner or a side, skew, drag-select) changes the
// path selection and its rendered mask in one undo step.
#include "masks/adjuster_pick.h"
#include "masks/drawing_mode.h"
#include "masks/frisket.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "picture/tile_store.h"
#include "script/recording.h"
#include "script/session.h"
#include "selection/selection_state.h"
#include "support/session_text.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"
#include "utility/queues.h"

#include "window_fixture.h"

#include <QColorDialog>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <string>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace selection_adjuster_window_test {

using namespace Zantiq::Orvella;

using window_test::CursorWatch;

constexpr short kAdjusterTool = 10;

class AdjusterOnScreen : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        area = screen_check::AreaOf(document);
        ViewAtActualPixelsInFocus();
        if (HasFatalFailure()) return;
        watch = std::make_unique<CursorWatch>();
    }
    void TearDown() override {
        (void)Tools::set_tool(Tools::kBrushToolNumber);
        watch.reset();
        WindowTest::TearDown();
    }
    // The view point over a picture pixel, from the square's top left corner.
    QPoint At(int x, int y) const {
        Point in{int16_t(origin.v + y), int16_t(origin.h + x)}, out{};
        area->picture_point_to_window_point(&in, &out);
        return QPoint(out.h, out.v);
    }
    void DragPicture(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers modifiers = {}) {
        DragOn(view, At(x0, y0), At(x1, y1), modifiers);
        screen_check::Settle();
    }
    uint8_t MaskAt(int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(document, origin.v + y, origin.h + x, 1, &value));
        return value;
    }
    frisket* Only() {
        EXPECT_EQ(countqueue(&document->frisket_queue), 1);
        return emptyqueue(&document->frisket_queue) ? nullptr : frisket::of(document->frisket_queue.next);
    }
    // The path selection's bounds from the square's corner in pixels:
    // left, top, right, bottom.
    std::array<double, 4> Bounds() {
        const frisket* f = Only();
        if (f == nullptr) return {-1e9, -1e9, -1e9, -1e9};
        return {f->bounds[0] / 65536.0 - origin.h, f->bounds[1] / 65536.0 - origin.v,
                f->bounds[2] / 65536.0 - origin.h, f->bounds[3] / 65536.0 - origin.v};
    }
    // Within a pixel of what was wanted (the traced outline lies on pixel edges).
    static void ExpectBounds(const std::array<double, 4>& got, const std::array<double, 4>& want) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1.0) << "bound " << i;
    }
    // A 40 x 40 rectangle in the middle of the view as a selected, rendered
    // path selection; the tests place their points from its corner.
    void SelectSquare(bool trace = true) {
        Point in{int16_t(view->height() / 2), int16_t(view->width() / 2)};
        area->window_point_to_picture_point(&in, &origin);
        origin.h = int16_t(origin.h - 20);
        origin.v = int16_t(origin.v - 20);
        char line[160];
        std::snprintf(line, sizeof line, "rectangle_selection top %d left %d bottom %d right %d\n", origin.v, origin.h,
                      origin.v + 40, origin.h + 40);
        const std::string script = scratch.write("square.txt", std::string("is_orvella_3\nscript_version_number version 15\n") +
                                                                   line + (trace ? "transform_selection\n" : ""));
        ASSERT_EQ(shell->handle({"play", script}), "");
        if (!trace) return;
        ASSERT_NE(Only(), nullptr);
        Only()->flags |= FRI_SELECTED;
        square = Bounds();
        ExpectBounds(square, {0, 0, 40, 40});
        ASSERT_EQ(MaskAt(2, 2), 0);
    }
    // The colour of the document's own pixel, from the square's corner.
    uint32_t PixelAt(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), origin.v + y, origin.h + x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    bool Checked(const std::string& key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        EXPECT_NE(action, nullptr) << key;
        return action != nullptr && action->isChecked();
    }
    void Play(const std::string& lines) {
        const std::string script =
            scratch.write("lines.txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
        ASSERT_EQ(shell->handle({"play", script}), "");
        screen_check::Settle();
    }
    // What the steps record, as script text.
    std::string Recorded(const std::function<void()>& steps) {
        const short storage = script_sessions().session_storage_type;
        script_sessions().session_storage_type = 1; // a recording in memory
        session_channel* channel = start_recording_session(false);
        script_sessions().session_storage_type = storage;
        EXPECT_NE(channel, nullptr);
        if (channel == nullptr) return {};
        steps();
        token_end(channel);
        const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
        const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
        session_dispose(channel);
        return orvella_test::session_to_text(bytes);
    }
    void Undo() {
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        screen_check::Settle();
    }

    std::unique_ptr<CursorWatch> watch;
    Point origin{};
    std::array<double, 4> square{};
    Document::EditArea* area = nullptr;
};

// Each drag changes the path selection and the mask rendered from it, the
// screen shows the document, and one undo step takes it back.
TEST_F(AdjusterOnScreen, DragsMoveScaleAndSkewThePathSelectionInOneUndoStepEach) {
    // Without path selections a press inside the selection moves the mask.
    // (The tool is chosen first: chosen over a pixel selection it would
    // trace it into a path selection.)
    ASSERT_TRUE(Tools::set_tool(kAdjusterTool));
    SelectSquare(false);
    ASSERT_TRUE(emptyqueue(&document->frisket_queue));
    ASSERT_EQ(MaskAt(2, 2), 0);
    int history = countqueue(&document->undo_queue);
    CursorWatch::shown.clear();
    DragPicture(20, 20, 30, 25);
    EXPECT_TRUE(CursorWatch::Showed(Masks::kCursorMove)) << testing::PrintToString(CursorWatch::shown);
    EXPECT_EQ(MaskAt(2, 2), 255);
    EXPECT_EQ(MaskAt(45, 42), 0);
    EXPECT_EQ(countqueue(&document->undo_queue), history + 1);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
    Undo();
    EXPECT_EQ(MaskAt(2, 2), 0);
    EXPECT_EQ(MaskAt(45, 42), 255);
    ASSERT_EQ(shell->handle({"command", "MenuSelect|None"}), "");

    SelectSquare();
    // Hovering over a hot spot shows what a press there would do: scale,
    // or with the command key rotate; elsewhere the move cursor.
    const struct {
        int x, y;
        Qt::KeyboardModifiers modifiers;
        int cursor;
    } hovers[] = {
        {40, 40, {}, Masks::kCursorScaleHotSpot4},
        {40, 40, Qt::ControlModifier, Masks::kCursorRotate},
        {40, 20, Qt::ControlModifier, Masks::kCursorSkewSides},
        {20, 20, {}, Masks::kCursorMove},
    };
    for (const auto& h : hovers) {
        CursorWatch::shown.clear();
        QMouseEvent move(QEvent::MouseMove, QPointF(At(h.x, h.y)), view->mapToGlobal(QPointF(At(h.x, h.y))),
                         Qt::NoButton, Qt::NoButton, h.modifiers);
        QApplication::sendEvent(view, &move);
        screen_check::Settle();
        EXPECT_TRUE(CursorWatch::Showed(h.cursor)) << h.x << ", " << h.y << ": "
                                                   << testing::PrintToString(CursorWatch::shown);
    }
    struct Case {
        const char* what;
        int x0, y0, x1, y1; // from the square's corner
        Qt::KeyboardModifiers modifiers;
        int cursor;                 // shown at the press
        std::array<double, 4> grow; // added to left, top, right, bottom
        int in_x, in_y;             // a pixel the drag brought into the selection
    } const cases[] = {
        {"move", 20, 20, 40, 30, {}, Masks::kCursorMove, {20, 10, 20, 10}, 55, 45},
        // Bottom right corner: scaled about the top left corner.
        {"scale by a corner", 40, 40, 60, 60, {}, Masks::kCursorScaleHotSpot4, {0, 0, 20, 20}, 55, 55},
        // The right side's press lies on the anchor's row: only the width changes.
        {"scale by a side", 40, 20, 70, 20, {}, Masks::kCursorScaleSides, {0, 0, 30, 0}, 65, 20},
        // Bottom middle with the command key: a skew about the top side.
        {"skew", 20, 40, 40, 40, Qt::ControlModifier, Masks::kCursorSkewTopBottom, {0, 0, 20, 0}, 55, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int history = countqueue(&document->undo_queue);
        CursorWatch::shown.clear();
        DragPicture(c.x0, c.y0, c.x1, c.y1, c.modifiers);
        EXPECT_TRUE(CursorWatch::Showed(c.cursor)) << testing::PrintToString(CursorWatch::shown);
        ExpectBounds(Bounds(), {square[0] + c.grow[0], square[1] + c.grow[1], square[2] + c.grow[2],
                                square[3] + c.grow[3]});
        EXPECT_EQ(MaskAt(c.in_x, c.in_y), 0) << "the mask follows the outline";
        EXPECT_EQ(countqueue(&document->undo_queue), history + 1) << "one undo step";
        EXPECT_EQ(screen_check::CanvasMismatch(document), "");
        Undo();
        EXPECT_EQ(Bounds(), square);
        EXPECT_EQ(MaskAt(c.in_x, c.in_y), 255);
        EXPECT_EQ(MaskAt(2, 2), 0);
        ASSERT_NE(Only(), nullptr);
        Only()->flags |= FRI_SELECTED;
    }

    // A press away from every outline drags a rectangle: it deselects, then
    // selects what the rectangle touches.
    CursorWatch::shown.clear();
    DragPicture(90, 90, 80, 80);
    EXPECT_EQ(Only()->flags & FRI_SELECTED, 0) << "an empty rectangle deselects";
    EXPECT_TRUE(CursorWatch::Showed(Masks::kCursorSelect)) << testing::PrintToString(CursorWatch::shown);
    DragPicture(60, 60, 30, 30);
    EXPECT_NE(Only()->flags & FRI_SELECTED, 0) << "dragged up and left over its corner";
    EXPECT_TRUE(Masks::frisket_hotspots_shown());

    // A click without movement changes nothing and opens no undo step.
    history = countqueue(&document->undo_queue);
    DragPicture(20, 20, 20, 20);
    EXPECT_EQ(Bounds(), square);
    EXPECT_EQ(countqueue(&document->undo_queue), history);

    // Shift on the outline picks without moving: it toggles the selection.
    const int edge = int(square[0] + 0.5);
    for (const bool selected : {false, true}) {
        CursorWatch::shown.clear();
        DragPicture(edge, 10, edge, 10, Qt::ShiftModifier); // away from the hot spots
        EXPECT_TRUE(CursorWatch::Showed(Masks::kCursorSelectAdd)) << testing::PrintToString(CursorWatch::shown);
        EXPECT_EQ((Only()->flags & FRI_SELECTED) != 0, selected);
        EXPECT_EQ(Bounds(), square);
    }

    // A recorded rotation plays back to the same outline, point for point.
    const std::string text = Recorded([&] { DragPicture(40, 40, 20, 48, Qt::ControlModifier); });
    ASSERT_NE(text.find("frisket_selection"), std::string::npos) << text;
    const std::array<double, 4> turned = Bounds();
    EXPECT_NE(turned, square);
    Undo();
    EXPECT_EQ(Bounds(), square);
    ASSERT_EQ(shell->handle({"play", scratch.write("turn.txt", text)}), "");
    screen_check::Settle();
    // The line's text keeps points to a hundredth of a pixel.
    const std::array<double, 4> played = Bounds();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(played[i], turned[i], 0.01) << "bound " << i;
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    // The option key drags a copy of the selected path selection.
    Only()->flags |= FRI_SELECTED;
    CursorWatch::shown.clear();
    DragPicture(20, 20, 90, 20, Qt::AltModifier);
    EXPECT_TRUE(CursorWatch::Showed(Masks::kCursorDuplicate)) << testing::PrintToString(CursorWatch::shown);
    EXPECT_EQ(countqueue(&document->frisket_queue), 2);
    EXPECT_EQ(MaskAt(20, 20), 0) << "the original stays";
    EXPECT_EQ(MaskAt(90, 20), 0) << "the copy went with the drag";
}

// The Select menu's drawing modes decide where strokes paint: inside the
// selection, outside it or anywhere; the script line sets them too, and
// Clear Path deletes the selected path selection and paints anywhere again.
TEST_F(AdjusterOnScreen, StrokesObeyTheDrawingModeChosenFromTheMenuOrTheScript) {
    SelectSquare();
    // The traced square leaves the path adjuster current; the strokes are the brush's.
    ASSERT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber));
    const uint32_t paper = PixelAt(20, 20);
    ASSERT_EQ(PixelAt(-20, 20), paper);
    struct Case {
        const char* item;
        bool inside_painted, outside_painted;
    } const cases[] = {
        {"MenuDrawingMode|Inside", true, false},
        {"MenuDrawingMode|Outside", false, true},
        {"MenuDrawingMode|Anywhere", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Menu(c.item);
        EXPECT_TRUE(Checked(c.item));
        DragOn(view, At(-30, 20), At(70, 20), {}, 16);
        screen_check::Settle();
        EXPECT_EQ(PixelAt(20, 20) != paper, c.inside_painted);
        EXPECT_EQ(PixelAt(-20, 20) != paper, c.outside_painted);
        EXPECT_EQ(screen_check::CanvasMismatch(document), "");
        Undo();
        ASSERT_EQ(PixelAt(20, 20), paper);
        ASSERT_EQ(PixelAt(-20, 20), paper);
    }
    const std::string text = Recorded([&] { Menu("MenuDrawingMode|Outside"); });
    EXPECT_NE(text.find("frisket_draw_mode 1\n"), std::string::npos) << text;
    Menu("MenuDrawingMode|Inside");
    Play("frisket_draw_mode 1\n");
    EXPECT_EQ(Masks::get_pencil_value(), Masks::kDrawOutside);
    EXPECT_TRUE(Checked("MenuDrawingMode|Outside"));
    EXPECT_FALSE(Checked("MenuDrawingMode|Inside"));
    Play("frisket_draw_mode 2\nmask_color red 0 green 0 blue 255\n");
    EXPECT_TRUE(Checked("MenuDrawingMode|Inside"));
    EXPECT_EQ(Masks::frisket_color(), 0x0000FFu);
    Play("mask_color red 255 green 0 blue 0\n");

    // Clear Path deletes the selected path selection; with no rendered one
    // left, strokes paint anywhere. Undo brings the path selection back.
    ASSERT_NE(Only(), nullptr);
    Only()->flags |= FRI_SELECTED;
    Menu("MenuSelect|Clear_Path");
    EXPECT_TRUE(emptyqueue(&document->frisket_queue));
    EXPECT_TRUE(Checked("MenuDrawingMode|Anywhere"));
    Undo();
    EXPECT_EQ(countqueue(&document->frisket_queue), 1);

    // Select > Mask Colour opens the colour picker at the mask colour: OK
    // takes the colour picked (and records it), Cancel keeps the colour.
    QColor offered;
    WhenDialogShows([&](QDialog& dialog) {
        auto* picker = qobject_cast<QColorDialog*>(&dialog);
        ASSERT_NE(picker, nullptr);
        offered = picker->currentColor();
        picker->setCurrentColor(QColor(0, 200, 0));
        picker->accept();
    });
    const std::string picked = Recorded([&] { Menu("MenuSelect|Mask_Color"); });
    EXPECT_EQ(offered, QColor(255, 0, 0));
    EXPECT_EQ(Masks::frisket_color(), 0x00C800u);
    EXPECT_NE(picked.find("mask_color red 0 green 200 blue 0\n"), std::string::npos) << picked;
    WhenDialogShows([](QDialog& dialog) { dialog.reject(); });
    Menu("MenuSelect|Mask_Color");
    EXPECT_EQ(Masks::frisket_color(), 0x00C800u);
    Masks::set_mask_color(0xFF0000u, false);
}

} // namespace selection_adjuster_window_test
